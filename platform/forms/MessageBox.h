// SPDX-License-Identifier: MIT
#pragma once
// The message box: caption, text, an icon or none, one OK button, centred on the screen, modal.

#include <string>

enum class TMsgBoxIcon { None, Stop };

// What a test sees of an open message box.
struct TMessageBoxInfo {
    std::string Caption;
    std::string Text;
    TMsgBoxIcon Icon = TMsgBoxIcon::None;
};

void MessageBox(const std::string& Text, const std::string& Caption, TMsgBoxIcon Icon);
