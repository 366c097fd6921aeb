// SPDX-License-Identifier: MIT
#pragma once
// The three linked file-system controls: drive box, directory list and file list.

#include "platform/filectrl/DirList.h"
#include "platform/filectrl/DriveCombo.h"
#include "platform/filectrl/FileList.h"

// Lets stored designs name the three classes.
void RegisterFileControls();
