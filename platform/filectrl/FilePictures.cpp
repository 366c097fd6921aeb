// SPDX-License-Identifier: MIT
#include "platform/filectrl/FilePictures.h"

#include "platform/os/Masks.h"

#include <QPainter>

#include <array>

namespace {

// Paints the drive and folder pictures with QPainter and hands them out from a cache that fills on
// demand. FilePicture looks up a slot and, while that is still null, lets Draw choose the painting
// routine; the routines start from a transparent Blank pixmap. The cache holds QPixmaps, so the
// first call must come after the application object exists. DisplayName stands apart: it turns a
// file name's bytes into text and shares no state with the pictures.
constexpr int DriveWidth = 16, DriveHeight = 14;   // pixels
constexpr int FolderWidth = 16, FolderHeight = 14; // pixels

const QColor Ink(0, 0, 0);
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Folder(255, 220, 80);
const QColor FolderShade(200, 160, 40);

// The fill is needed because a new QPixmap of a given size has undefined contents.
QPixmap Blank(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap DrawFloppy() {
    QPixmap pm = Blank(DriveWidth, DriveHeight);
    QPainter p(&pm);
    p.setPen(Ink);
    p.setBrush(QColor(40, 40, 120));
    // An outline one pixel wide makes drawRect cover one pixel more each way: here columns 1 to 14
    // and rows 0 to 13, the full height.
    p.drawRect(1, 0, 13, 13);
    p.setBrush(Silver);
    p.drawRect(4, 0, 7, 4); // shutter
    p.fillRect(8, 1, 2, 2, Ink);
    p.setBrush(Qt::white);
    p.drawRect(3, 7, 9, 6); // label
    p.setPen(Grey);
    p.drawLine(5, 9, 10, 9);
    p.drawLine(5, 11, 10, 11);
    return pm;
}

// Leaves the painter with a white pen and the brush `face`, so a caller sets its own before
// drawing on.
void DrawBox(QPainter& p, const QColor& face) {
    p.setPen(Ink);
    p.setBrush(face);
    p.drawRect(0, 5, 15, 7);
    p.setPen(Qt::white);
    p.drawLine(1, 6, 14, 6);
}

QPixmap DrawHardDisk() {
    QPixmap pm = Blank(DriveWidth, DriveHeight);
    QPainter p(&pm);
    DrawBox(p, Silver);
    p.fillRect(12, 9, 2, 2, QColor(0, 180, 0)); // lamp
    p.setPen(Grey);
    p.drawLine(2, 10, 8, 10);
    return pm;
}

QPixmap DrawNetwork() {
    QPixmap pm = Blank(DriveWidth, DriveHeight);
    QPainter p(&pm);
    p.setPen(Ink);
    p.setBrush(Silver);
    p.drawRect(0, 1, 15, 6);
    p.fillRect(12, 4, 2, 2, QColor(0, 180, 0));
    // The cable to the network below.
    p.drawLine(7, 8, 7, 11);
    p.drawLine(1, 12, 14, 12);
    p.fillRect(1, 11, 2, 3, Ink);
    p.fillRect(13, 11, 2, 3, Ink);
    return pm;
}

QPixmap DrawCDRom() {
    QPixmap pm = Blank(DriveWidth, DriveHeight);
    QPainter p(&pm);
    DrawBox(p, Silver);
    // Switched on only after the box is drawn, so that just the round disc gets smoothed edges.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Grey);
    p.setBrush(QColor(220, 230, 255));
    p.drawEllipse(QPointF(8, 5), 5.5, 5.5); // the disc on the tray
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 5), 1.5, 1.5);
    return pm;
}

QPixmap DrawRamDisk() {
    QPixmap pm = Blank(DriveWidth, DriveHeight);
    QPainter p(&pm);
    p.setPen(Ink);
    p.setBrush(QColor(0, 110, 60));
    p.drawRect(0, 3, 15, 7);
    for (int x = 2; x < 14; x += 4)
        p.fillRect(x, 5, 3, 3, Ink); // memory chips
    p.setPen(QColor(210, 170, 0));
    for (int x = 1; x < 15; x += 2)
        p.drawLine(x, 11, x, 12); // contacts
    return pm;
}

// `current` counts only together with `open`; a closed folder ignores it.
QPixmap DrawFolder(bool open, bool current) {
    QPixmap pm = Blank(FolderWidth, FolderHeight);
    QPainter p(&pm);
    p.setPen(Ink);
    p.setBrush(FolderShade);
    p.drawRect(0, 2, 13, 10); // back
    p.drawRect(1, 1, 5, 1);   // tab
    if (open) {
        p.setBrush(current ? QColor(255, 240, 150) : Folder);
        p.drawPolygon(QPolygon({QPoint(0, 12), QPoint(3, 5), QPoint(15, 5), QPoint(12, 12)}));
        if (current)
            p.fillRect(5, 7, 5, 3, QColor(0, 0, 160)); // the folder shown
    } else {
        p.setBrush(Folder);
        p.drawRect(0, 4, 13, 8);
        p.setPen(Qt::white);
        p.drawLine(1, 5, 12, 5);
    }
    return pm;
}

QPixmap Draw(TFilePicture which) {
    switch (which) {
    case TFilePicture::Floppy:
        return DrawFloppy();
    case TFilePicture::HardDisk:
        return DrawHardDisk();
    case TFilePicture::Network:
        return DrawNetwork();
    case TFilePicture::CDRom:
        return DrawCDRom();
    case TFilePicture::RamDisk:
        return DrawRamDisk();
    case TFilePicture::OpenFolder:
        return DrawFolder(true, false);
    case TFilePicture::CurrentFolder:
        return DrawFolder(true, true);
    case TFilePicture::ClosedFolder:
        return DrawFolder(false, false);
    }
    return Blank(1, 1);
}

} // namespace

const QPixmap& FilePicture(TFilePicture which) {
    // One slot per TFilePicture value, indexed by its number. A ninth value needs a larger array,
    // or at() throws. The array never moves its elements, so returned references stay good.
    static std::array<QPixmap, 8> pictures;
    QPixmap& pm = pictures.at(static_cast<size_t>(which));
    if (pm.isNull())
        pm = Draw(which);
    return pm;
}

QString DisplayName(const std::string& name) {
    QString text;
    // Enough for any name: no UTF-8 sequence takes more UTF-16 units than it has bytes.
    text.reserve(static_cast<qsizetype>(name.size()));
    size_t pos = 0;
    while (pos < name.size()) {
        char32_t c = NextNameChar(name, pos);
        // Values from 0x110000 lie above the last Unicode code point. Byte 0xE9 arrives as
        // 0x1100E9 and becomes U+00E9.
        if (c >= 0x110000)
            c -= 0x110000; // a stray byte: its Latin-1 character
        const char32_t one[1] = {c};
        text += QString::fromUcs4(one, 1);
    }
    return text;
}
