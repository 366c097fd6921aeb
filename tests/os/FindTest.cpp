// SPDX-License-Identifier: MIT
#include "TempDrives.h"

#include "platform/os/NameMapping.h"
#include "platform/os/OsUtils.h"

#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Checks searching a folder by pattern: which entries come out, with which attributes, and which
// code ends or refuses the search. SetUp fills one folder with ordinary files, near misses, a
// subfolder, links, a pipe and a socket. All runs a whole search from FindFirst through FindNext
// to FindClose and gathers the entries in a map, so tests compare complete results whatever order
// the folder lists them in.
class Find : public TempDrivesTest {
  protected:
    void SetUp() override {
        TempDrivesTest::SetUp();
        InstallStandardDrives();
        MakeDir("c/pics");
        // d.jpeg, e.jpg.txt and jpg only come close to *.jpg and must stay out, while B.JPG and
        // c.Jpg differ from it just in case. The last name is not valid UTF-8.
        for (const char* name : {"B.JPG", "c.Jpg", "d.jpeg", "e.jpg.txt", "jpg", ".hidden.jpg",
                                 "ro.jpg", "\xff\xfe.jpg"})
            MakeFile(std::string("c/pics/") + name);
        MakeFile("c/pics/a.jpg", "12345");
        // With no write bit left, the file must show as faReadOnly.
        ASSERT_EQ(chmod(Native("c/pics/ro.jpg").c_str(), 0444), 0);
        MakeDir("c/pics/sub.jpg");
        ASSERT_EQ(mkfifo(Native("c/pics/x.jpg").c_str(), 0644), 0);
        ASSERT_EQ(symlink("nowhere", Native("c/pics/dangling.jpg").c_str()), 0);
        // A link's target is read from the link's own folder, so this one leads to c/pics/a.jpg.
        ASSERT_EQ(symlink("a.jpg", Native("c/pics/link.jpg").c_str()), 0);
        MakeSocket(Native("c/pics/s.jpg"));
    }

    static void MakeSocket(const std::string& native) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Strictly less, to leave room for the ending zero: copy adds none and relies on the
        // structure having been cleared.
        ASSERT_LT(native.size(), sizeof addr.sun_path);
        native.copy(addr.sun_path, native.size());
        // It is bind that creates the entry in the folder; the entry stays after the socket is
        // closed.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }

    // Name -> attributes of every entry the search gives, checking it ends properly.
    static std::map<std::string, uint32_t> All(const std::string& path, uint32_t attr,
                                               TFindDetail detail = TFindDetail::Full) {
        std::map<std::string, uint32_t> found;
        TSearchRec rec;
        int error = FindFirst(path, attr, rec, detail);
        while (error == 0) {
            // A map would silently swallow a repeated name, so the result of the insertion is
            // checked.
            EXPECT_TRUE(found.emplace(rec.Name, rec.Attr).second) << "twice: " << rec.Name;
            error = FindNext(rec);
        }
        // A search that never found anything ends with oeFileNotFound, one that ran out of entries
        // with oeNoMoreFiles.
        EXPECT_EQ(error, found.empty() ? oeFileNotFound : oeNoMoreFiles) << path;
        FindClose(rec);
        return found;
    }
};

TEST_F(Find, PatternsMatchIgnoringCaseAndLeaveOutHiddenSystemAndFolders) {
    const std::map<std::string, uint32_t> expected = {{"a.jpg", 0},    {"B.JPG", 0},
                                                      {"c.Jpg", 0},    {"ro.jpg", faReadOnly},
                                                      {"link.jpg", 0}, {ShownName("\xff\xfe.jpg"), 0}};
    EXPECT_EQ(All("C:\\pics\\*.jpg", faReadOnly | faArchive), expected);
    TSearchRec rec;
    // Only the pattern ignores case; the folder part is looked up as written.
    EXPECT_EQ(FindFirst("c:\\PICS\\*.jpg", 0, rec), oePathNotFound)
        << "folder names keep their case on this volume";
}

TEST_F(Find, EveryEntryCarriesItsAttributes) {
    // The six entries of an ordinary search plus five that appear only when asked for. A link
    // shows the attributes of what it leads to.
    const std::map<std::string, uint32_t> expected = {
        {"a.jpg", 0},
        {"B.JPG", 0},
        {"c.Jpg", 0},
        {"ro.jpg", faReadOnly},
        {"link.jpg", 0},
        {ShownName("\xff\xfe.jpg"), 0},
        {".hidden.jpg", faHidden},
        {"sub.jpg", faDirectory},
        {"x.jpg", faSysFile},        // a pipe: listing it must not open it
        {"s.jpg", faSysFile},        // a socket
        {"dangling.jpg", faSysFile}, // leads nowhere
    };
    EXPECT_EQ(All("C:\\pics\\*.jpg", faAnyFile), expected);
}

TEST_F(Find, FolderPartResolvesLikeAnyPath) {
    ASSERT_EQ(FFs->SetCurrentDirectory("C:\\pics"), oeSuccess);
    const auto here = All("*.jpg", 0);
    // a.jpg, B.JPG, c.Jpg, link.jpg, ro.jpg and the name that is not UTF-8. ro.jpg is among them
    // although attr is 0: being read-only does not keep a file out.
    ASSERT_EQ(here.size(), 6u);
    EXPECT_EQ(All("c:*.jpg", 0), here);
    EXPECT_EQ(All("..\\pics\\*.jpg", 0), here);
    ASSERT_EQ(FFs->SetCurrentDirectory("D:\\"), oeSuccess);
    EXPECT_EQ(All("c:*.jpg", 0), here) << "c:'s remembered folder";
    // A leading backslash means the root of the current drive, now d:, which holds no such files.
    EXPECT_EQ(All("\\*.jpg", 0).size(), 0u);
}

TEST_F(Find, SizeAndAllNamesPattern) {
    TSearchRec rec;
    // A name without wildcards is still matched as a pattern, so A.JPG finds a.jpg, and the record
    // carries the stored spelling.
    ASSERT_EQ(FindFirst("C:\\pics\\A.JPG", 0, rec), 0);
    EXPECT_EQ(rec.Name, "a.jpg");
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(FindNext(rec), oeNoMoreFiles);
    // "*.*" takes names without a dot too.
    EXPECT_EQ(All("C:\\pics\\*.*", faAnyFile).count("jpg"), 1u);
    EXPECT_EQ(All("C:\\pics\\*", faAnyFile).size(), All("C:\\pics\\*.*", faAnyFile).size());
}

TEST_F(Find, FailuresCarryTheirCodes) {
    const std::pair<std::string, int> cases[] = {
        {"C:\\pics\\*.gif", oeFileNotFound},
        {"C:\\missing\\*.jpg", oePathNotFound},
        {"C:\\pics\\a.jpg\\*", oePathNotFound},
        {"R:\\*.jpg", oeNotReady},
        {"Q:\\*.jpg", oePathNotFound},
        {"C:\\pics\\", oeFileNotFound},
        // A name longer than the system takes in one call.
        {"C:\\" + std::string(4100, 'p') + "\\*.jpg", oeNameTooLong},
    };
    for (const auto& [path, code] : cases) {
        // A new record for each row, so a null handle cannot be left over from the row before.
        TSearchRec rec;
        EXPECT_EQ(FindFirst(path, faAnyFile, rec), code) << path;
        EXPECT_EQ(rec.FindHandle, nullptr) << path;
    }
    // Only hidden entries match: nothing is found when they are not asked for.
    TSearchRec rec;
    EXPECT_EQ(FindFirst("C:\\pics\\.h*", 0, rec), oeFileNotFound);
}

// Lists ask only for each entry's kind, which the folder records: links, pipes, sockets and
// links that lead nowhere must still come out as the full look at each entry says.
TEST_F(Find, KindsFromTheFolderAgreeWithAFullLook) {
    ASSERT_EQ(symlink("sub.jpg", Native("c/pics/tosub.jpg").c_str()), 0);
    std::map<std::string, uint32_t> full = All("C:\\pics\\*", faAnyFile);
    // The short look does not report faReadOnly, so the bit is dropped before comparing: ro.jpg
    // goes from faReadOnly to 0.
    for (auto& [name, attributes] : full)
        attributes &= ~faReadOnly;
    // The folder records this entry as a link, yet it must count as the folder it leads to.
    EXPECT_EQ(full.at("tosub.jpg"), faDirectory);
    EXPECT_EQ(All("C:\\pics\\*", faAnyFile, TFindDetail::TypesOnly), full);
}

TEST_F(Find, NameThatIsNotUtf8OpensAsListed) {
    ASSERT_EQ(FFs->SetCurrentDirectory("C:\\pics"), oeSuccess);
    TSearchRec rec;
    ASSERT_EQ(FindFirst(ShownName("\xff") + "*", 0, rec), 0);
    EXPECT_EQ(rec.Name, ShownName("\xff\xfe.jpg"));
    // The shown name is turned back into the bytes on disk. It has no folder part, so this relies
    // on the process being in C:\pics.
    EXPECT_EQ(access(NativeName(rec.Name).c_str(), R_OK), 0);
}

} // namespace
