// SPDX-License-Identifier: MIT
#include "Glyphs.h"

#include <QImage>
#include <QPixmap>

#include <cmath>

// Renders an icon at ratio 1 and at the device ratio, and returns the first fault found as text.
// Both pictures are converted to one format so that their pixel values compare directly. Sizes are
// checked before pixels, because the loop derives its coordinates in the 1x picture from them.
std::string GlyphFault(const QIcon& Icon, const QSize& Size, double Ratio, bool Drawn) {
    const QImage one =
        Icon.pixmap(Size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage device =
        Icon.pixmap(Size, Ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (one.size() != Size)
        return "the 1x picture is " + std::to_string(one.width()) + " x " +
               std::to_string(one.height());
    const QSize wanted(int(std::lround(Size.width() * Ratio)),
                       int(std::lround(Size.height() * Ratio)));
    if (device.size() != wanted)
        return "the picture at " + std::to_string(Ratio) + " is " + std::to_string(device.width()) +
               " x " + std::to_string(device.height()) + ", not " + std::to_string(wanted.width()) +
               " x " + std::to_string(wanted.height());
    int same = 0;
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x) {
            // Finds the source pixel under the device pixel's centre in whole numbers. For 16 wide
            // at 1.5, wanted is 24, so x = 0, 1, 2 give 16/48, 48/48, 80/48, that is 0, 1, 1.
            const int sx = int((2 * x + 1) * Size.width() / (2 * wanted.width()));
            const int sy = int((2 * y + 1) * Size.height() / (2 * wanted.height()));
            if (device.pixel(x, y) == one.pixel(sx, sy))
                ++same;
            else if (!Drawn)
                return "device pixel " + std::to_string(x) + "," + std::to_string(y) +
                       " is not the picture's pixel " + std::to_string(sx) + "," +
                       std::to_string(sy);
        }
    // A single differing pixel is enough for a drawn glyph to pass.
    if (Drawn && same == device.width() * device.height())
        return "the drawn glyph is the 1x picture enlarged";
    return {};
}
