// SPDX-License-Identifier: MIT
// What the lists hold and what a failed change leaves: names, order and kinds of entries,
// the hourglass of a long reading, and folders or drives that cannot be entered.

#include "ChooserFixture.h"

#include "platform/filectrl/FilePictures.h"
#include "platform/os/FileSystem.h"
#include "platform/os/NameMapping.h"
#include "support/DeepFolders.h"
#include "support/JpegMaker.h"
#include "viewer/FImagini.h"

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Adds to the chooser fixture a way to put a socket into a folder and a snapshot of the shown
// state, which the failure tests take before and after an action and compare as a whole.
class Listing : public Chooser {
  protected:
    // Binding a Unix socket to a path creates a directory entry, and closing the descriptor leaves
    // that entry on disk, so the folder holds a socket with a picture's name.
    void MakeSocket(const std::string& rel) const {
        const std::string path = Native(rel);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        // The address was zero-filled and the path is shorter than sun_path, so the bytes copied
        // here are still followed by a terminating zero.
        path.copy(addr.sun_path, path.size());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }
    // Everything the chooser shows, to check that a failure changed none of it.
    struct TState {
        std::string Folder, Cwd, Hint, FilesFolder;
        std::vector<std::string> Dirs, Files;
        int DirIndex = -1;
        // The defaulted comparison goes field by field, so a field added to the struct is compared
        // without further code.
        bool operator==(const TState&) const = default;
    };
    // The values must stand in the order of the fields: the first four are all strings, and two of
    // them swapped would still compile.
    TState State() const {
        return {FormApri->Directs->Directory(),
                Cwd(),
                Hint(),
                FormApri->Files->Directory(),
                Names(FormApri->Directs->Items()),
                FileNames(),
                FormApri->Directs->ItemIndex()};
    }
};

TEST_F(Listing, OnlyPictureFilesAreListedSortedIgnoringCase) {
    MakeDir("c/foto/.nascosta");
    // A folder with a picture's name: it belongs in the directory list and must not turn up among
    // the files.
    MakeDir("c/foto/sub.jpg");
    MakeDir("c/foto/Bozze");
    for (const char* f : {"B.JPG", "c.Jpg", "a.jpg", "d.jpeg", "e.jpg.txt", ".nascosto.jpg",
                          "sola-lettura.jpg", "\xff\xfe.jpg"})
        MakeFile(std::string("c/foto/") + f);
    ASSERT_EQ(chmod(Native("c/foto/sola-lettura.jpg").c_str(), 0444), 0);
    // A pipe and a socket match the mask by name but are not regular files, so neither is expected
    // in the list.
    ASSERT_EQ(mkfifo(Native("c/foto/tubo.jpg").c_str(), 0644), 0);
    MakeSocket("c/foto/presa.jpg");
    // A link counts as what it points to: this one leads to a.jpg and is listed, while the next
    // leads nowhere and is left out.
    ASSERT_EQ(symlink("a.jpg", Native("c/foto/collegamento.jpg").c_str()), 0);
    ASSERT_EQ(symlink("altrove", Native("c/foto/rotto.jpg").c_str()), 0);
    ASSERT_EQ(mkfifo(Native("c/foto/tubo").c_str(), 0644), 0);
    Start("C:\\foto");

    // The name that is not UTF-8 is listed in its shown form, which sorts after letters.
    const std::string odd = ShownName("\xff\xfe.jpg");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.jpg", "B.JPG", "c.Jpg", "collegamento.jpg",
                                                     "sola-lettura.jpg", odd}));
    // Hidden and system folders stay out of the directory list too.
    EXPECT_EQ(Names(FormApri->Directs->Items()),
              (std::vector<std::string>{"C:\\", "foto", "Bozze", "sub.jpg"}));
    EXPECT_EQ(DisplayName(odd), QString::fromUtf8(odd.c_str()));
    // Read as Latin-1 the bytes FF FE would be "ÿþ"; the shown form must not be confused with a
    // file really named that way.
    EXPECT_NE(DisplayName(odd), DisplayName("\xc3\xbf\xc3\xbe.jpg")); // not "ÿþ.jpg"
    H->Click(FormApri->BtnApri);
    // Six names have to be there before Strings(5) may be read. The last one shows that the
    // viewer's list receives the shown form too.
    ASSERT_EQ(ImageNames->Count(), 6);
    EXPECT_EQ(ImageNames->Strings(5), odd);
}

TEST_F(Listing, AFolderNamedInAnotherEncodingOpens) {
    // The bytes are "été" in Latin-1 and not valid UTF-8, so the folder can be reached only if its
    // shown name is mapped back to the stored bytes.
    MakeDir("c/foto/\xe9t\xe9");
    MakeFile("c/foto/\xe9t\xe9/mare.jpg");
    Start("C:\\foto");
    const std::string shown = ShownName("\xe9t\xe9");
    PressEntry(shown);
    DoubleClickEntry(shown);
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto\\" + shown);
    EXPECT_EQ(Cwd(), "C:\\foto\\" + shown);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"mare.jpg"});
}

// One reading of a folder: how many pictures it holds, in which order the search delivers them,
// after how many names it breaks off (-1: not at all), and the zero-based fetch that first sees
// the hourglass.
struct THourGlassCase {
    const char* name;
    int pictures;
    TScriptedFileSystem::TOrder order;
    int failAfter;
    int firstHourGlassFetch; // -1: never
};

TEST_F(Listing, TheHourGlassShowsFromTheNameAtSortedPosition100) {
    using TOrder = TScriptedFileSystem::TOrder;
    // Fetch k delivers name k, and the pointer is noted before the name is added. Name 100 goes in
    // at position 100 and turns the pointer, so fetch 101 is the first to see it. With 100
    // pictures the last fetch is number 100, which only reports the end; with 101 it is number
    // 101, which sees the hourglass.
    const THourGlassCase cases[] = {
        // In ascending order name k lands at position k: from the 101st name on.
        {"ascending", 150, TOrder::Ascending, -1, 101},
        // Each name lands at position 0: never.
        {"descending", 150, TOrder::Descending, -1, -1},
        {"exactly 100", 100, TOrder::Ascending, -1, -1},
        {"101 names", 101, TOrder::Ascending, -1, 101},
        {"breaks off", 150, TOrder::Ascending, 120, 101},
    };
    for (const THourGlassCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDir("c/foto/molte");
        // Counting from 1000 keeps the numbers at four digits, p1000 to p1149 at the most, so that
        // sorting by bytes gives the numeric order.
        for (int i = 0; i < c.pictures; ++i)
            MakeFile("c/foto/molte/p" + std::to_string(1000 + i) + ".jpg");
        Start("C:\\foto");
        TScriptedFileSystem& fs = Script();
        // Set after Start: a search with neither an order nor a failure goes to the inner file
        // system unrecorded, so the log is left to the reading of this folder.
        fs.JpegOrder = c.order;
        fs.JpegFailAfter = c.failAfter;
        PressEntry("molte");
        Screen()->SetCursor(crHandPoint); // the pointer in force before the reading
        DoubleClickEntry("molte");
        const std::vector<TCursor>& seen = fs.PointerAtFetch;
        // With an empty log the loop below would check nothing and pass.
        ASSERT_FALSE(seen.empty());
        for (size_t k = 0; k < seen.size(); ++k) {
            const bool hourGlass =
                c.firstHourGlassFetch >= 0 && k >= static_cast<size_t>(c.firstHourGlassFetch);
            EXPECT_EQ(seen[k], hourGlass ? crHourGlass : crHandPoint) << "fetch " << k;
        }
        // The pointer set before the reading must be back afterwards, also when the reading broke
        // off.
        EXPECT_EQ(Screen()->Cursor(), crHandPoint);
        if (c.failAfter >= 0) {
            EXPECT_EQ(H->BoxTexts(), std::vector<std::string>{"File access denied."});
            EXPECT_EQ(FormApri->Files->Directory(), "C:\\foto") << "the list is as it was";
            // C:\foto holds only a folder, so the list that was kept is an empty one, and none of
            // the 120 names already delivered may remain.
            EXPECT_TRUE(FileNames().empty());
        } else {
            EXPECT_EQ(FormApri->Files->Items()->Count(), c.pictures);
            EXPECT_TRUE(H->Boxes.empty());
        }
        Screen()->SetCursor(crDefault);
        // Each case gets a fresh fixture. The order is TearDown, then SetUp, because the framework
        // has already run the first SetUp and will run the last TearDown itself.
        TearDown();
        SetUp();
    }
}

// One way for opening a folder to fail. The arrangement is made after the chooser has listed the
// folder, so the entry is there to be opened; a null entry stands for the inner of the two
// long-named folders.
struct TFailureCase {
    const char* name;
    std::function<void(TScriptedFileSystem&)> arrange;
    const char* entry;
    const char* message;
};

TEST_F(Listing, AFolderThatCannotBeOpenedChangesNothing) {
    const std::string longName(130, 'x');
    const TFailureCase cases[] = {
        {"vanished", [this](TScriptedFileSystem&) { rmdir(Native("c/foto/sparita").c_str()); },
         "sparita", "File not found."},
        {"no right to enter",
         [](TScriptedFileSystem& fs) { fs.EnterErrors["C:\\foto\\chiusa"] = oeAccessDenied; },
         "chiusa", "File access denied."},
        {"no right to list",
         [](TScriptedFileSystem& fs) { fs.ListErrors["C:\\foto\\chiusa"] = oeAccessDenied; },
         "chiusa", "File access denied."},
        {"path too long",
         [longName](TScriptedFileSystem& fs) {
             // The refused path has 8 + 130 + 1 + 130 = 269 characters. The refusal comes from
             // this entry in the script, not from the length itself.
             fs.EnterErrors["C:\\foto\\" + longName + "\\" + longName] = oeNameTooLong;
         },
         nullptr, "I/O error 206."},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDir("c/foto/sparita");
        MakeDir("c/foto/chiusa");
        MakeFile("c/foto/chiusa/dentro.jpg");
        MakeFile("c/foto/prima.jpg");
        // C:\foto\ and two names of 130 characters, the inner one refused as too long.
        MakeDir("c/foto/" + longName + "/" + longName);
        Start("C:\\foto");
        // The inner folder becomes an entry only once the outer one is open, so this case goes one
        // level down before the failure is arranged.
        if (!c.entry) {
            PressEntry(longName);
            DoubleClickEntry(longName);
            ASSERT_EQ(FormApri->Directs->Directory(), "C:\\foto\\" + longName);
        }
        TScriptedFileSystem& fs = Script();
        c.arrange(fs);
        const std::string entry = c.entry ? c.entry : longName;
        PressEntry(entry);
        // Taken after the press, so the selection and the hint the press leaves are part of what
        // the failed opening must keep.
        const TState before = State();
        DoubleClickEntry(entry);
        ASSERT_EQ(H->Boxes.size(), 1u);
        EXPECT_EQ(H->Boxes[0].Text, c.message);
        EXPECT_EQ(H->Boxes[0].Caption, "ZRV Pictavo 1.0");
        EXPECT_EQ(H->Boxes[0].Icon, TMsgBoxIcon::Stop);
        EXPECT_EQ(State(), before);
        TearDown();
        SetUp();
    }
}

// Folders whose paths run past the 4,096 bytes the system takes in one call: the program
// starts in one, lists it, goes in, out and up, and shows its pictures.
TEST_F(Listing, FoldersPastTheSystemsPathLengthStartBrowseAndShow) {
    MakeDir("c/foto");
    std::vector<std::string> names;
    std::string folder = "C:\\foto";
    // 24 names of 200 characters, each with a backslash, after the 7 of "C:\foto" make 7 + 24 x
    // 201 = 4,831.
    for (char c = 'a'; c < 'a' + 24; ++c) {
        names.emplace_back(200, c);
        folder += "\\" + names.back();
    }
    // The margin of 200 puts the parent folder past the limit as well: it is 201 characters
    // shorter, at 4,630.
    ASSERT_GT(folder.size(), 4096u + 200u);
    const TEmptiedAtEnd cleanUp(Native("c/foto"));
    // The system would refuse the whole path in one call, so the chain hands back a descriptor of
    // the innermost folder, and the entries below are made relative to it.
    const int at = MakeFolderChain(Native("c/foto"), names);
    ASSERT_GE(at, 0);
    ASSERT_EQ(mkdirat(at, "sotto", 0755), 0);
    const std::string jpeg = MakeJpeg(8, 8);
    ASSERT_TRUE(WriteFileAt(at, "a.jpg", jpeg));
    ASSERT_TRUE(WriteFileAt(at, "sotto/b.jpg", jpeg));
    // The program is started from there: the process is in the folder, entered by names.
    ASSERT_EQ(fchdir(at), 0);
    // The process stays in the folder without the descriptor.
    close(at);
    // Only a dot is given, so the program has to work out the long path by itself.
    Start(".");
    EXPECT_TRUE(H->BoxTexts().empty());
    EXPECT_EQ(FormApri->Directs->Directory(), folder);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(Names(FormApri->Directs->Items()).back(), "sotto");

    DoubleClickEntry("sotto");
    EXPECT_EQ(FormApri->Directs->Directory(), folder + "\\sotto");
    EXPECT_EQ(FileNames(), std::vector<std::string>{"b.jpg"});
    const std::string parent = folder.substr(0, folder.rfind('\\'));
    // The last name but one is the parent's own entry in the path part of the list; opening it
    // goes up one level.
    DoubleClickEntry(names[names.size() - 2]);
    EXPECT_EQ(FormApri->Directs->Directory(), parent);
    EXPECT_EQ(FileNames(), std::vector<std::string>{});
    DoubleClickEntry(names.back());
    EXPECT_EQ(FormApri->Directs->Directory(), folder);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(H->BoxTexts().empty());

    H->Click(FormApri->BtnApri);
    EXPECT_TRUE(H->BoxTexts().empty());
    // The made picture is 8 pixels wide, so this width shows that the file was really read through
    // the long path.
    EXPECT_EQ(LoadedJpeg->Width(), 8);
    EXPECT_EQ(FormImages->LInfo->Caption(), "File n. 1 - Nome File : a.jpg");
}

TEST_F(Listing, ADriveWithoutAMediumKeepsTheChoiceAndNothingElse) {
    MakeDir("c/foto/sub");
    MakeFile("c/foto/a.jpg");
    Start("C:\\foto");
    int changes = 0;
    // The program's own handler is kept and called from the counting one, so choosing a drive
    // still does its work.
    const TNotifyEvent drivesChange = FormApri->Drives->OnChange;
    FormApri->Drives->OnChange = [&](TObject* s) {
        ++changes;
        drivesChange(s);
    };
    PressEntry("sub");
    const TState before = State();
    for (char drive : {'e', 'r'}) {
        SCOPED_TRACE(drive);
        H->Boxes.clear();
        ChooseDrive(drive);
        ASSERT_EQ(H->Boxes.size(), 1u);
        EXPECT_EQ(H->Boxes[0].Text, "I/O error 21.");
        EXPECT_EQ(H->Boxes[0].Caption, "ZRV Pictavo 1.0");
        // The box stays on the refused drive while the folder list, the files and the current
        // directory remain on C:, so the two disagree until another choice is made.
        EXPECT_EQ(FormApri->Drives->Drive(), drive);
        EXPECT_EQ(FormApri->Drives->Items()->Strings(FormApri->Drives->ItemIndex())[0], drive);
        EXPECT_EQ(State(), before);
        // A refused drive must not reach OnChange at all.
        EXPECT_EQ(changes, 0);
    }
    // Back to the drive still shown: an ordinary choice.
    H->Boxes.clear();
    ChooseDrive('c');
    EXPECT_TRUE(H->Boxes.empty());
    // The count was still 0 after both refusals; this single choice calls the handler twice.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(FormApri->Drives->Drive(), 'c');
    EXPECT_EQ(State(), before);
}

TEST_F(Listing, ErrorMessagesGetOneFullStop) {
    MakeDir("c/foto/sub");
    Start("C:\\foto");
    // A stop is added after a letter or a digit, but not after a stop or an exclamation mark.
    const std::pair<const char*, const char*> cases[] = {
        {"Cartella non valida", "Cartella non valida."},
        {"Cartella non valida.", "Cartella non valida."},
        {"Codice 5", "Codice 5."},
        {"Fine!", "Fine!"},
    };
    for (const auto& [message, shown] : cases) {
        H->Boxes.clear();
        const std::string text = message;
        // This takes the place of the program's handler. The text is captured by value because the
        // handler stays on the control after this round's string is gone.
        FormApri->Directs->OnChange = [text](TObject*) { throw Exception(text); };
        DoubleClickEntry("sub");
        // Going back changes the folder again and so raises a second box; it also leaves the list
        // in C:\foto for the next message.
        DoubleClickEntry("foto");
        ASSERT_EQ(H->Boxes.size(), 2u) << message;
        EXPECT_EQ(H->Boxes[0].Text, shown);
    }
}

TEST_F(Listing, FoldersThatDifferOnlyInCaseAreDifferentFolders) {
    MakeDir("c/Foto");
    MakeDir("c/foto");
    MakeFile("c/Foto/grande.jpg");
    MakeFile("c/foto/piccola.jpg");
    Start("C:\\Foto");
    PressEntry("C:\\");
    // Going by way of the root puts both spellings in one list. A comparison that ignored case
    // could lead back into Foto and show grande.jpg.
    DoubleClickEntry("C:\\");
    DoubleClickEntry("foto");
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto");
    EXPECT_EQ(FileNames(), std::vector<std::string>{"piccola.jpg"});
}

TEST_F(Listing, AVolumeThatDropsCaseShowsNamesInLowerCase) {
    Drives.Set('c', {.Root = Native("c"),
                     .Kind = TDriveKind::Fixed,
                     .Label = "SISTEMA",
                     .CaseSensitive = false,
                     .CasePreserved = false});
    MakeDir("c/Foto");
    Start("C:\\Foto");
    EXPECT_FALSE(FormApri->Directs->NamesAsStored());
    // Case is still ignored here, but CasePreserved is left at its default: ignoring case alone
    // must not alter how names are shown.
    Drives.Set('c', {.Root = Native("c"), .Kind = TDriveKind::Fixed, .CaseSensitive = false});
    TearDown();
    SetUp();
    MakeDir("c/Foto");
    Start("C:\\Foto");
    EXPECT_TRUE(FormApri->Directs->NamesAsStored());
}

} // namespace
