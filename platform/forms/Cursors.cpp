// SPDX-License-Identifier: MIT
#include "platform/forms/Cursors.h"

#include "platform/controls/CrispIcon.h"
#include "platform/forms/QtBridge.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>
#include <map>
#include <utility>

namespace {

struct TResourceCursor {
    TCursor Cursor;
    const char* Picture; // set bits are black
    const char* Mask;    // set bits are drawn (black or white), the rest is transparent
};

// The pointing hand of the link labels: 32 x 32, monochrome.
const TResourceCursor kResourceCursors[] = {
    {crHandPoint, ":/resources/handpoint.xbm", ":/resources/handpoint_mask.xbm"},
};

// A pointer's pictures at their own size (32 x 32 for a screen of 1 device pixel per pixel).
struct TPointerPictures {
    QImage Picture;
    QImage Mask;
    QPoint HotSpot;
};

std::map<TCursor, TPointerPictures>& Loaded() {
    static std::map<TCursor, TPointerPictures> loaded;
    return loaded;
}

// The system's pointers grow with the screen's resolution (24 pixels at 96 dots per inch,
// 48 at 192): the program's grow alike, by the primary screen's device pixel ratio.
double PointerScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// The hot spot an XBM file names (its "_x_hot" and "_y_hot" lines), else the top left.
QPoint HotSpot(const QString& resource) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.read(4096));
    const QRegularExpression x(QStringLiteral("_x_hot\\s+(\\d+)"));
    const QRegularExpression y(QStringLiteral("_y_hot\\s+(\\d+)"));
    const auto mx = x.match(text), my = y.match(text);
    return {mx.hasMatch() ? mx.captured(1).toInt() : 0, my.hasMatch() ? my.captured(1).toInt() : 0};
}

} // namespace

QCursor ScaledPointer(const QImage& Picture, const QImage& Mask, const QPoint& HotSpot,
                      double Ratio) {
    const QSize device(int(std::lround(Picture.width() * Ratio)),
                       int(std::lround(Picture.height() * Ratio)));
    // Whole pixels, black and white stay black and white.
    QBitmap picture = QBitmap::fromImage(
        NearestScaled(Picture, device).convertToFormat(QImage::Format_Mono), Qt::ThresholdDither);
    QBitmap mask = QBitmap::fromImage(
        NearestScaled(Mask, device).convertToFormat(QImage::Format_Mono), Qt::ThresholdDither);
    picture.setDevicePixelRatio(Ratio);
    mask.setDevicePixelRatio(Ratio);
    // The hot spot is given in the pointer's own pixels; Qt scales it with the pictures.
    return QCursor(picture, mask, HotSpot.x(), HotSpot.y());
}

QCursor ToQCursor(TCursor c) {
    if (auto it = Loaded().find(c); it != Loaded().end()) {
        static std::map<std::pair<TCursor, double>, QCursor> made;
        const double ratio = PointerScale();
        auto m = made.find({c, ratio});
        if (m == made.end())
            m = made.emplace(std::make_pair(c, ratio),
                             ScaledPointer(it->second.Picture, it->second.Mask, it->second.HotSpot,
                                           ratio))
                    .first;
        return m->second;
    }
    return QCursor(ToQtCursor(c));
}

void LoadResourceCursors() {
    for (const TResourceCursor& r : kResourceCursors) {
        if (Loaded().count(r.Cursor))
            continue;
        const QBitmap picture(QString::fromLatin1(r.Picture));
        const QBitmap mask(QString::fromLatin1(r.Mask));
        if (picture.isNull() || mask.isNull() || picture.size() != mask.size())
            continue;
        Loaded()[r.Cursor] =
            TPointerPictures{picture.toImage().convertToFormat(QImage::Format_ARGB32),
                             mask.toImage().convertToFormat(QImage::Format_ARGB32),
                             HotSpot(QString::fromLatin1(r.Picture))};
    }
}
