// SPDX-License-Identifier: MIT
#include "TempDrives.h"
#include "../support/DeepFolders.h"

#include "platform/os/OsUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Checks that the layer's current folder, written with a drive letter, and the working directory
// of the process move together. The fixture builds a small tree for c: and d: and installs the
// standard drives; each test then changes folder through FFs or ChDir and compares what the layer
// reports with what the system reports. ReadBareName opens a name with no folder part through the
// standard library, so it finds the file only when the process itself has moved. Each drive
// remembers its last folder, so the order of changes within a test decides what later relative
// paths mean.
std::string ReadBareName(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CurrentDirectory : public TempDrivesTest {
  protected:
    void SetUp() override {
        TempDrivesTest::SetUp();
        // Listed parents come before their children, so no folder is asked for ahead of the one
        // that holds it.
        for (const char* dir :
             {"c/a", "c/a/b", "c/a/b/c", "c/x", "c/Foto", "d/fotos", "d/fotos/2024", "d/sub"})
            MakeDir(dir);
        // A plain file where a folder is expected, for the paths that end at it or try to go
        // through it.
        MakeFile("c/file.txt");
        InstallStandardDrives();
    }
    // The process's working directory must always be the folder the layer reports.
    void ExpectProcessAt(const std::string& rel) { EXPECT_EQ(ProcessCwd(), RealPath(Native(rel))); }
};

TEST_F(CurrentDirectory, StartsOnTheDriveWhoseRootHoldsTheProcessFolder) {
    EXPECT_EQ(FFs->CurrentDirectory(), "C:\\");
    // The move bypasses the layer, so only a newly installed one can take this folder as its
    // starting point.
    ASSERT_EQ(chdir(Native("d/fotos/2024").c_str()), 0);
    // d: nested inside c: as well: the longer root wins.
    TDriveTable drives;
    // The process folder fits both drives: c: would call it C:\d\fotos\2024, d: calls it
    // D:\fotos\2024.
    drives.Set('c', {.Root = FBase});
    drives.Set('d', {.Root = Native("d")});
    EXPECT_EQ(Install(std::move(drives)).CurrentDirectory(), "D:\\fotos\\2024");
}

TEST_F(CurrentDirectory, OutsideEveryDriveStartsAtTheFirstDrivesRoot) {
    ASSERT_EQ(chdir("/"), 0);
    TDriveTable drives;
    // r: comes first by letter but holds no medium, so the start falls to s:, the first drive that
    // can be entered.
    drives.Set('r', {.Root = Native("r"), .Kind = TDriveKind::Removable, .HasMedium = false});
    drives.Set('s', {.Root = Native("d")});
    EXPECT_EQ(Install(std::move(drives)).CurrentDirectory(), "S:\\");
    // Installing also moved the process, from / to the root of s:, or the two would disagree from
    // the start.
    ExpectProcessAt("d");
}

struct ChangeCase {
    const char* path;
    const char* expected; // current directory after changing from C:\a\b
    const char* native;   // where the process must be
};

TEST_F(CurrentDirectory, PathsResolveAgainstTheCurrentFolder) {
    const ChangeCase cases[] = {
        {"c", "C:\\a\\b\\c", "c/a/b/c"},
        {"c\\", "C:\\a\\b\\c", "c/a/b/c"},
        {"..", "C:\\a", "c/a"},
        {"..\\..", "C:\\", "c"},
        {"..\\..\\..\\..", "C:\\", "c"},
        {"..\\..\\..\\x", "C:\\x", "c/x"},
        {".", "C:\\a\\b", "c/a/b"},
        {"\\x", "C:\\x", "c/x"},
        {"/a/b/c", "C:\\a\\b\\c", "c/a/b/c"},
        {"c\\..\\..\\b\\.\\c", "C:\\a\\b\\c", "c/a/b/c"},
        {"d:\\fotos\\2024", "D:\\fotos\\2024", "d/fotos/2024"},
        {"D:/fotos", "D:\\fotos", "d/fotos"},
        {"d:..\\sub", "D:\\sub", "d/sub"}, // from d:'s folder, D:\fotos by now
        {"c:\\", "C:\\", "c"},
    };
    for (const ChangeCase& c : cases) {
        // Puts only c: back to its start; the folder d: remembers carries over from row to row.
        ASSERT_EQ(FFs->SetCurrentDirectory("c:\\a\\b"), oeSuccess);
        EXPECT_EQ(FFs->SetCurrentDirectory(c.path), oeSuccess) << c.path;
        EXPECT_EQ(FFs->CurrentDirectory(), c.expected) << c.path;
        ExpectProcessAt(c.native);
    }
}

TEST_F(CurrentDirectory, BareDriveEntersItsRememberedFolder) {
    ASSERT_EQ(FFs->SetCurrentDirectory("d:\\fotos\\2024"), oeSuccess);
    // Leaving d: must store D:\fotos\2024, which the bare "d:" below has to bring back.
    ASSERT_EQ(FFs->SetCurrentDirectory("c:\\Foto"), oeSuccess);
    ASSERT_EQ(FFs->SetCurrentDirectory("n:"), oeSuccess);
    EXPECT_EQ(FFs->CurrentDirectory(), "N:\\") << "never visited: its root";

    ASSERT_EQ(FFs->SetCurrentDirectory("d:"), oeSuccess);
    EXPECT_EQ(FFs->CurrentDirectory(), "D:\\fotos\\2024");
    ExpectProcessAt("d/fotos/2024");
    ASSERT_EQ(FFs->SetCurrentDirectory("C:"), oeSuccess);
    EXPECT_EQ(FFs->CurrentDirectory(), "C:\\Foto");
    // "x:name" is relative to that drive's remembered folder, not to the current one.
    ASSERT_EQ(FFs->SetCurrentDirectory("d:.."), oeSuccess);
    // One step up from D:\fotos\2024. Taken from the current folder, C:\Foto, the same ".." would
    // have ended at a root.
    EXPECT_EQ(FFs->CurrentDirectory(), "D:\\fotos");
}

TEST_F(CurrentDirectory, BareFileNamesOpenInTheCurrentFolder) {
    // Two files share one name and differ in content, so the text read tells which folder the name
    // was looked up in.
    MakeFile("d/fotos/uno.jpg", "first");
    MakeFile("c/uno.jpg", "other");
    ASSERT_EQ(FFs->SetCurrentDirectory("D:\\fotos"), oeSuccess);
    EXPECT_EQ(ReadBareName("uno.jpg"), "first");
    // c: was last left at its root, so the bare drive leads there.
    ASSERT_EQ(FFs->SetCurrentDirectory("C:"), oeSuccess);
    EXPECT_EQ(ReadBareName("uno.jpg"), "other");
}

struct FailureCase {
    const char* path;
    int code;
};

TEST_F(CurrentDirectory, FailuresLeaveEverythingAsItWas) {
    // The code tells where the path broke. From C:\a, "missing" fails at its last name and gives
    // oeFileNotFound, while "missing\deeper" fails at a folder on the way and gives
    // oePathNotFound. A plain file follows the same split: oeNotADirectory as the last name,
    // oePathNotFound in the middle.
    const FailureCase cases[] = {
        {"missing", oeFileNotFound},
        {"missing\\deeper", oePathNotFound},
        {"C:\\a\\B", oeFileNotFound}, // names keep their case on this volume
        {"..\\file.txt", oeNotADirectory},
        {"\\file.txt\\x", oePathNotFound},
        {"q:\\", oePathNotFound}, // no such drive
        {"r:", oeNotReady},
        {"r:\\dcim", oeNotReady},
        {"\\\\server\\share", oeBadNetPath},
        {"", oePathNotFound},
    };
    ASSERT_EQ(FFs->SetCurrentDirectory("c:\\a"), oeSuccess);
    // C:\a is not entered again between rows, so a failure that moved anything would show in its
    // own row and upset the later ones.
    for (const FailureCase& c : cases) {
        EXPECT_EQ(FFs->SetCurrentDirectory(c.path), c.code) << c.path;
        EXPECT_EQ(FFs->CurrentDirectory(), "C:\\a") << c.path;
        ExpectProcessAt("c/a");
    }
    // The length is passed because a string built from the literal alone would end at the zero
    // byte and hold just "a".
    EXPECT_EQ(FFs->SetCurrentDirectory(std::string("a\0b", 3)), oeInvalidName);
    ExpectProcessAt("c/a");
}

TEST_F(CurrentDirectory, RememberedFolderRemovedMeanwhileIsReportedNotLeftBehind) {
    ASSERT_EQ(FFs->SetCurrentDirectory("d:\\fotos\\2024"), oeSuccess);
    ASSERT_EQ(FFs->SetCurrentDirectory("c:\\"), oeSuccess);
    // Removed behind the layer's back, while d: still remembers it.
    ASSERT_EQ(rmdir(Native("d/fotos/2024").c_str()), 0);
    EXPECT_EQ(FFs->SetCurrentDirectory("d:"), oeFileNotFound);
    EXPECT_EQ(FFs->CurrentDirectory(), "C:\\");
}

TEST_F(CurrentDirectory, ChDirRaisesTheCodeAsAnInputOutputError) {
    // Two of these codes have a text of their own; the one from r: is shown by its number.
    const std::pair<const char*, const char*> cases[] = {
        {"r:", "I/O error 21"},
        {"missing", "File not found"},
        {"missing\\deeper", "Invalid filename"},
    };
    for (const auto& [path, message] : cases) {
        try {
            ChDir(path);
            // Reached only when ChDir returns; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error entering " << path;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), message) << path;
        }
    }
    ChDir("d:\\fotos");
    EXPECT_EQ(GetCurrentDir(), "D:\\fotos");
    // SetCurrentDir reports the same failure by its result instead of throwing, and stays where it
    // was.
    EXPECT_FALSE(SetCurrentDir("r:"));
    EXPECT_EQ(GetCurrentDir(), "D:\\fotos");
}

// Past the 4,096 bytes the system takes in one call: a folder is entered in pieces, and what
// lies at or below the current folder is reached from it; nothing is cut short.
TEST_F(CurrentDirectory, PathsPastTheSystemsLimitAreEnteredNotCutShort) {
    std::vector<std::string> names;
    std::string deepest = "C:";
    for (char c = 'a'; c < 'a' + 22; ++c) {
        // 200 letters keep each name within the system's limit for one name, so only the whole
        // path is too long.
        names.emplace_back(200, c);
        deepest += "\\" + names.back();
    }
    // 22 names with their separators and "C:" make 2 + 22 * 201 = 4,424 bytes. The extra 200 keeps
    // the parent folder, at 4,223 bytes, past the limit too.
    ASSERT_GT(deepest.size(), 4096u + 200u);
    // Declared before the chain is made, so its destructor also runs when an ASSERT leaves the
    // test early.
    const TEmptiedAtEnd cleanUp(Native("c"));
    // The contents are made relative to this descriptor, as the full path is too long to pass in
    // one call.
    const int at = MakeFolderChain(Native("c"), names);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(WriteFileAt(at, "uno.jpg", "deep"));
    ASSERT_EQ(mkdirat(at, "sotto", 0755), 0);
    close(at);

    ASSERT_EQ(FFs->SetCurrentDirectory(deepest), oeSuccess);
    EXPECT_EQ(FFs->CurrentDirectory(), deepest);
    EXPECT_EQ(ReadBareName("uno.jpg"), "deep");
    uint32_t attributes = 0;
    EXPECT_EQ(FFs->FileAttributes(deepest + "\\sotto", attributes), oeSuccess);
    EXPECT_EQ(attributes, faDirectory);
    EXPECT_EQ(FFs->SetCurrentDirectory(deepest + "\\sotto"), oeSuccess);
    // Up from sotto to the deepest folder, then to its parent.
    EXPECT_EQ(FFs->SetCurrentDirectory("..\\.."), oeSuccess);
    const std::string parent = deepest.substr(0, deepest.rfind('\\'));
    EXPECT_EQ(FFs->CurrentDirectory(), parent);
    ASSERT_EQ(FFs->SetCurrentDirectory(names.back()), oeSuccess);
    EXPECT_EQ(ReadBareName("uno.jpg"), "deep");

    // From the root the deep folder is no path the system takes: refused, nothing changes.
    ASSERT_EQ(FFs->SetCurrentDirectory("C:\\"), oeSuccess);
    EXPECT_EQ(FFs->FileAttributes(deepest, attributes), oeNameTooLong);
    std::unique_ptr<TFileSearch> search;
    TFindData found;
    EXPECT_EQ(FFs->FindFirst(deepest + "\\*", search, found), oeNameTooLong);
    EXPECT_EQ(FFs->CurrentDirectory(), "C:\\");
    ExpectProcessAt("c");
}

TEST_F(CurrentDirectory, NamesThatAreNotUtf8EnterAndOpen) {
    const std::string latin1 = "\xe9t\xe9"; // "été" in Latin-1
    MakeDir("d/" + latin1);
    MakeFile("d/" + latin1 + "/\xff.jpg", "bytes");
    ASSERT_EQ(FFs->SetCurrentDirectory("d:\\" + latin1), oeSuccess);
    // The name comes back with the bytes it was given.
    EXPECT_EQ(FFs->CurrentDirectory(), "D:\\" + latin1);
    EXPECT_EQ(ReadBareName("\xff.jpg"), "bytes");
    EXPECT_TRUE(DirectoryExists("D:\\" + latin1));
}

TEST_F(CurrentDirectory, FolderTestsAndNativePaths) {
    // Relative entries count from the roots of c: and d:, where the test starts. A file, a missing
    // name, an empty drive and an unknown drive all give plain false.
    const std::pair<const char*, bool> folders[] = {
        {"C:\\a\\b", true},     {"a", true},     {"C:\\", true},  {"c:\\file.txt", false},
        {"C:\\missing", false}, {"R:\\", false}, {"Q:\\", false}, {"d:fotos", true},
    };
    for (const auto& [path, exists] : folders)
        EXPECT_EQ(DirectoryExists(path), exists) << path;

    std::string native;
    // Nothing here creates uno.jpg: the path is translated without the file having to exist.
    ASSERT_EQ(FFs->NativePath("d:\\fotos\\uno.jpg", native), oeSuccess);
    EXPECT_EQ(native, Native("d/fotos/uno.jpg"));
    ASSERT_EQ(FFs->SetCurrentDirectory("c:\\a"), oeSuccess);
    // From C:\a, b\.. cancels out, so no dots are left in the native path.
    ASSERT_EQ(FFs->NativePath("b\\..\\x.jpg", native), oeSuccess);
    EXPECT_EQ(native, Native("c/a/x.jpg"));
    EXPECT_EQ(FFs->NativePath("r:\\x.jpg", native), oeNotReady);
}

} // namespace
