// SPDX-License-Identifier: MIT
#pragma once
// Layer-internal conversions between the layer's value types and Qt's.

#include "platform/rtl/Types.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>

#include <string>

QColor ToQColor(TColor c);
QFont ToQFont(const TFont& f);
Qt::CursorShape ToQtCursor(TCursor c);
// File names and texts are byte strings; shown as UTF-8 where valid, Latin-1 otherwise.
QString ToQString(const std::string& s);
std::string FromQString(const QString& s);
// Strips "&" accelerators for display; "&&" stands for "&".
QString AcceleratorText(const std::string& caption);
// The layer's key code (VK_RETURN, VK_ESCAPE...) for a Qt key; other keys keep Qt's code.
int ToVirtualKey(int qtKey);
// The accelerator character of a caption (0 for none), lower case.
char AcceleratorChar(const std::string& caption);
