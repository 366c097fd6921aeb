// SPDX-License-Identifier: MIT
#pragma once
// Icons for buttons drawn at the screen's own resolution: a picture is enlarged by whole
// pixels (each device pixel takes the picture's pixel under its centre), never smoothed, and
// a drawn glyph is drawn afresh at the device's size.

#include <QIcon>
#include <QImage>
#include <QSize>

#include <functional>

class QPainter;

// A picture of one size, with its own disabled look or, without one, the style's greyed
// form of it.
QIcon CrispIcon(const QImage& Normal, const QImage& Disabled = QImage());
// A glyph drawn by Draw onto a painter whose coordinates are Size pixels across.
QIcon DrawnIcon(const QSize& Size, std::function<void(QPainter&)> Draw);
// The picture enlarged or reduced to Device pixels by the nearest rule.
QImage NearestScaled(const QImage& Picture, const QSize& Device);
