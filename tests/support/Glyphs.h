// SPDX-License-Identifier: MIT
#pragma once
// Checks on a button's icon at a screen's device pixel ratio.

#include <QIcon>
#include <QSize>

#include <string>

// What is wrong with the icon at the ratio, empty when nothing: a picture of Size pixels
// comes as Size x Ratio device pixels, each the 1x picture's pixel under its centre (whole
// pixels at 2 and 3, never smoothed); with Drawn, drawn afresh at the device size instead,
// so that it is no copy of the 1x picture enlarged.
std::string GlyphFault(const QIcon& Icon, const QSize& Size, double Ratio, bool Drawn = false);
