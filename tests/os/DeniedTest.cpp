// SPDX-License-Identifier: MIT
#include "TempDrives.h"

#include "platform/os/OsUtils.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int CannotDropRoot = 77;

class Denied : public TempDrivesTest {
  protected:
    void SetUp() override {
        TempDrivesTest::SetUp();
        InstallStandardDrives();
        MakeDir("c/locked");
        MakeDir("c/unreadable");
        MakeFile("c/unreadable/uno.jpg");
        ASSERT_EQ(chmod(Native("c/locked").c_str(), 0), 0);
        ASSERT_EQ(chmod(Native("c/unreadable").c_str(), 0311), 0);
        ASSERT_EQ(chmod(FBase.c_str(), 0755), 0); // mkdtemp made it the owner's only
    }
};

// Root passes every mode bit, so the checks run in a child that gave root up. Exit status:
// one bit per failed check, or CannotDropRoot.
int RunAsOrdinaryUser(TFileSystem& fs) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        return CannotDropRoot;
    int failed = 0;
    if (fs.SetCurrentDirectory("C:\\locked") != oeAccessDenied)
        failed |= 1;
    if (fs.CurrentDirectory() != "C:\\")
        failed |= 2;
    if (fs.SetCurrentDirectory("C:\\unreadable") != oeSuccess)
        failed |= 4; // entering needs no right to read
    TSearchRec rec;
    if (FindFirst("*.jpg", 0, rec) != oeAccessDenied)
        failed |= 8;
    uint32_t attributes = 0;
    if (fs.FileAttributes("C:\\locked\\x.jpg", attributes) != oeAccessDenied)
        failed |= 16;
    return failed;
}

TEST_F(Denied, FoldersWithoutRightsAreRefusedWithAccessDenied) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(RunAsOrdinaryUser(*FFs));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == CannotDropRoot)
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of the checks that failed";
}

} // namespace
