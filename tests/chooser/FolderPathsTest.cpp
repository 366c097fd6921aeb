// SPDX-License-Identifier: MIT
// Splitting and joining the paths the directory list shows, including the network form the
// list must also take apart.

#include "platform/filectrl/FolderPaths.h"

#include <gtest/gtest.h>

namespace {

struct TSplitCase {
    const char* path;
    const char* root;
    std::vector<std::string> parts;
};

TEST(FolderPaths, SplitKeepsDriveOrServerAndShareInTheRoot) {
    const TSplitCase cases[] = {
        {"C:\\", "C:\\", {}},
        {"C:\\foto", "C:\\", {"foto"}},
        {"D:\\a\\b c\\d", "D:\\", {"a", "b c", "d"}},
        {"\\\\nas\\foto", "\\\\nas\\foto\\", {}},
        {"\\\\nas\\foto\\2024\\estate", "\\\\nas\\foto\\", {"2024", "estate"}},
    };
    for (const TSplitCase& c : cases) {
        const TFolderPath split = SplitFolder(c.path);
        EXPECT_EQ(split.Root, c.root) << c.path;
        EXPECT_EQ(split.Parts, c.parts) << c.path;
    }
}

TEST(FolderPaths, JoinPutsOneBackslashBetween) {
    EXPECT_EQ(JoinFolder("C:\\", "foto"), "C:\\foto");
    EXPECT_EQ(JoinFolder("C:\\foto", "estate"), "C:\\foto\\estate");
    EXPECT_EQ(JoinFolder("\\\\nas\\foto\\", "2024"), "\\\\nas\\foto\\2024");
}

} // namespace
