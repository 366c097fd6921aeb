// SPDX-License-Identifier: MIT
#pragma once
// Paths in the program's form: "x:\a\b", "x:" (that drive's current folder), "x:a" and "a\b"
// (relative), "\a" (from the current drive's root). "/" is taken as "\" too.

#include <string>
#include <string_view>
#include <vector>

using TFolderParts = std::vector<std::string>; // folder names below a drive's root

struct TSplitPath {
    char Drive = 0;       // lower-case letter, 0 when the path names none
    bool Rooted = false;  // starts at the drive's root
    bool Network = false; // "\\server\share...": no drive letter to map it to
    TFolderParts Parts;   // as written, "." and ".." included
};

TSplitPath SplitDosPath(std::string_view path);

// Applies `parts` to `base`: "." stays, ".." goes up and stops at the root.
TFolderParts ApplyParts(TFolderParts base, const TFolderParts& parts);

// "X:\a\b"; "X:\" for the root.
std::string DosPathText(char drive, const TFolderParts& parts);

// root/a/b
std::string NativeJoin(const std::string& root, const TFolderParts& parts);
