// SPDX-License-Identifier: MIT
#pragma once
// Layer internal: the small pictures of the drive box and the directory list, drawn once
// and kept for the run.

#include <QPixmap>
#include <QString>

#include <string>

enum class TFilePicture {
    Floppy,
    HardDisk,
    Network,
    CDRom,
    RamDisk,
    OpenFolder,
    CurrentFolder,
    ClosedFolder,
};

const QPixmap& FilePicture(TFilePicture which);

// A file name for display: valid UTF-8 runs decoded, each stray byte shown as the Latin-1
// character of the same code, so every name reads and no two names look alike.
QString DisplayName(const std::string& name);
