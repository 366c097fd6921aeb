// SPDX-License-Identifier: MIT
#include "platform/filectrl/FileCtrl.h"

#include "platform/forms/Design.h"

// Enters each file control in the component class table under the exact name of its type.
void RegisterFileControls() {
    RegisterComponentClass<TDriveComboBox>("TDriveComboBox");
    RegisterComponentClass<TDirectoryListBox>("TDirectoryListBox");
    RegisterComponentClass<TFileListBox>("TFileListBox");
}
