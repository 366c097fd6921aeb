// SPDX-License-Identifier: MIT
#include "platform/forms/Cursors.h"

#include "platform/forms/QtBridge.h"

#include <QBitmap>
#include <QFile>
#include <QRegularExpression>

#include <map>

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

std::map<TCursor, QCursor>& Loaded() {
    static std::map<TCursor, QCursor> loaded;
    return loaded;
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

QCursor ToQCursor(TCursor c) {
    if (auto it = Loaded().find(c); it != Loaded().end())
        return it->second;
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
        const QPoint hot = HotSpot(QString::fromLatin1(r.Picture));
        Loaded()[r.Cursor] = QCursor(picture, mask, hot.x(), hot.y());
    }
}
