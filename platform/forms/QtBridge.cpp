// SPDX-License-Identifier: MIT
#include "platform/forms/QtBridge.h"

#include <QStringConverter>
#include <cctype>

// Converts the layer's colours, fonts, cursors, key codes and byte strings to and from Qt's,
// keeping no state between calls. Two of the functions split the work on accelerators: one gives
// the caption to show, the other the character to match, and both take a doubled ampersand as a
// literal one.
QColor ToQColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QFont ToQFont(const TFont& f) {
    QFont q;
    // The designed face is rarely installed here; fall back to a plain sans face.
    q.setFamilies({QString::fromStdString(f.Name), "Liberation Sans", "DejaVu Sans", "Sans Serif"});
    q.setStyleHint(QFont::SansSerif);
    // A negative height is the pixel size itself (-11 gives 11); a positive one is scaled by 13/16
    // and rounded (16 gives 13). Zero falls to 11 below.
    const int px = f.Height < 0 ? -f.Height : (f.Height * 13 + 8) / 16;
    q.setPixelSize(px > 0 ? px : 11);
    q.setBold(f.Style & fsBold);
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    return q;
}

Qt::CursorShape ToQtCursor(TCursor c) {
    switch (c) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHourGlass: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

QString ToQString(const std::string& s) {
    // Stateless, so a sequence cut off at the end counts as an error instead of waiting for more
    // input.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    if (decoder.hasError())
        return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    return out;
}

std::string FromQString(const QString& s) { return s.toStdString(); }

QString AcceleratorText(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // An ampersand that ends the caption has nothing to mark and is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return ToQString(out);
}

char AcceleratorChar(const std::string& caption) {
    // Stops one short, so a final ampersand yields 0. "R&&D &Open" gives 'o'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        }
    }
    return 0;
}

int ToVirtualKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_F4: return VK_F4;
    default: return qtKey;
    }
}
