// SPDX-License-Identifier: MIT
// The program's own pointers on screens of 1 to 3 device pixels per pixel: enlarged by whole
// pixels, as the system's pointers grow, and still black, white and transparent.

#include "platform/forms/Cursors.h"
#include "support/Harness.h"

#include <QBitmap>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A 5 x 3 two-colour picture: set picture bits black, unset mask bits transparent.
QImage Pattern(const char* const (&rows)[3]) {
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

TEST(Pointer, EnlargedByWholePixelsWithTheScreen) {
    const QImage picture = Pattern({"#.#..", ".#.#.", "##..#"});
    const QImage mask = Pattern({"###..", "#####", "..###"});
    THarness harness; // the application a cursor needs
    for (const int ratio : {1, 2, 3}) {
        SCOPED_TRACE(ratio);
        const QCursor cursor = ScaledPointer(picture, mask, QPoint(2, 1), ratio);
        const QImage bits = cursor.bitmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage shown = cursor.mask().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(bits.size(), QSize(5 * ratio, 3 * ratio));
        ASSERT_EQ(shown.size(), QSize(5 * ratio, 3 * ratio));
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x) {
                EXPECT_EQ(bits.pixel(x, y), picture.pixel(x / ratio, y / ratio)) << x << "," << y;
                EXPECT_EQ(shown.pixel(x, y), mask.pixel(x / ratio, y / ratio)) << x << "," << y;
            }
        // The hot spot stays on the same pixel of the picture (counted in its own pixels).
        EXPECT_EQ(cursor.hotSpot(), QPoint(2, 1));
        EXPECT_EQ(cursor.bitmap().devicePixelRatio(), ratio);
    }
}

} // namespace
