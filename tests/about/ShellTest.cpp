// SPDX-License-Identifier: MIT
// The desktop opener behind the links, run against a stand-in xdg-open put first on PATH.

#include "platform/forms/Shell.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// ms; long enough for any stand-in that exits at once, however busy the machine.
constexpr int kPatient = 20000;

// A folder holding an xdg-open script; PATH points there alone while the object lives.
class TFakeXdgOpen {
  public:
    TFakeXdgOpen() : FOldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", FBin.Path().c_str(), 1);
    }
    ~TFakeXdgOpen() { setenv("PATH", FOldPath.c_str(), 1); }
    TFakeXdgOpen(const TFakeXdgOpen&) = delete;
    TFakeXdgOpen& operator=(const TFakeXdgOpen&) = delete;

    // The script records how many arguments it got and the first, then runs Tail.
    void Install(const std::string& tail) const {
        const std::string script = FBin.Write(
            "xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s' \"$#\" > '" + Out("argc") +
                            "'\nprintf '%s' \"$1\" > '" + Out("arg") + "'\n" + tail + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::string Out(const std::string& name) const { return FOut.Path() + "/" + name; }
    bool Ran() const { return std::filesystem::exists(Out("argc")); }

  private:
    std::string FOldPath;
    TTempDir FBin, FOut;
};

TEST(DesktopOpen, ExitStatusOfXdgOpenDecidesSuccess) {
    struct {
        const char* tail;
        bool succeeds;
    } const cases[] = {
        {"exit 0", true},  {"exit 1", false}, {"exit 2", false},
        {"exit 3", false}, {"exit 4", false}, {"kill -9 $$", false},
    };
    for (const auto& c : cases) {
        TFakeXdgOpen fake;
        fake.Install(c.tail);
        const int result = DesktopOpen("mailto:rz@zrv.example", kPatient);
        EXPECT_EQ(ShellSucceeded(result), c.succeeds) << c.tail << ": " << result;
        EXPECT_TRUE(fake.Ran()) << c.tail;
    }
}

TEST(DesktopOpen, TargetArrivesAsOneArgumentUntouchedByAnyShell) {
    TFakeXdgOpen fake;
    fake.Install("exit 0");
    const std::string target =
        "mailto:a b@zrv.example?subject=$(touch " + fake.Out("pwned") + ")&body=`id`;'\"*|>x";
    EXPECT_TRUE(ShellSucceeded(DesktopOpen(target, kPatient)));
    EXPECT_EQ(ReadFileBytes(fake.Out("argc")), "1");
    EXPECT_EQ(ReadFileBytes(fake.Out("arg")), target);
    EXPECT_FALSE(std::filesystem::exists(fake.Out("pwned")));
}

TEST(DesktopOpen, NothingToRunOrNothingToOpenFails) {
    {
        TFakeXdgOpen noXdgOpen; // PATH holds no xdg-open at all
        EXPECT_LE(DesktopOpen("mailto:rz@zrv.example", kPatient), ShellErrorLimit);
    }
    TFakeXdgOpen fake;
    fake.Install("exit 0");
    EXPECT_LE(DesktopOpen(""), ShellErrorLimit);
    EXPECT_FALSE(fake.Ran());
}

TEST(DesktopOpen, AnOpenerStillRunningAtTheLimitHasFoundItsHandler) {
    TFakeXdgOpen fake;
    // Where xdg-open runs the mail program itself, it stays until the program ends.
    fake.Install("sleep 2\ntouch '" + fake.Out("ended") + "' 2>/dev/null");
    EXPECT_TRUE(ShellSucceeded(DesktopOpen("mailto:rz@zrv.example", 100)));
    EXPECT_FALSE(std::filesystem::exists(fake.Out("ended"))) << "waited for the handler";
}

TEST(ShellOpen, GoesToTheStandInWhileOneIsInPlace) {
    TFakeXdgOpen fake;
    fake.Install("exit 4");
    std::string seen;
    SetShellOpener([&](const std::string& t) {
        seen = t;
        return 33;
    });
    EXPECT_EQ(ShellOpen("mailto:rz@zrv.example"), 33);
    EXPECT_EQ(seen, "mailto:rz@zrv.example");
    EXPECT_FALSE(fake.Ran());
    SetShellOpener(nullptr);
    EXPECT_FALSE(ShellSucceeded(ShellOpen("mailto:rz@zrv.example")));
    EXPECT_TRUE(fake.Ran());
}

} // namespace
