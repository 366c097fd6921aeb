// SPDX-License-Identifier: MIT
#pragma once
// Folder paths as the file-system controls compare, split and join them ("C:\a\b").

#include <string>
#include <vector>

struct TFolderPath {
    std::string Root;               // "C:\" or "\\server\share\"
    std::vector<std::string> Parts; // folder names below the root
};

TFolderPath SplitFolder(const std::string& path);
// `name` below `folder`, with one backslash between them.
std::string JoinFolder(const std::string& folder, const std::string& name);
// Whether two full paths name the same folder: ignoring case, unless the volume `a` lies on
// tells that it is case-sensitive.
bool SameFolder(const std::string& a, const std::string& b);
