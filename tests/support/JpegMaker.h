// SPDX-License-Identifier: MIT
#pragma once
// Small JPEG files made on the spot for tests: a gradient of the given size.

#include <string>

std::string MakeJpeg(int width, int height, bool gray = false, int quality = 75);
