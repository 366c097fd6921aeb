// SPDX-License-Identifier: MIT
#include "ChooserFixture.h"

#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "platform/os/OsUtils.h"
#include "viewer/FImagini.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// The working directory is saved before the test moves it, so TearDown can go back. mkdtemp writes
// the final name over the XXXXXX in tmpl itself, which is why it needs the mutable buffer.
void Chooser::SetUp() {
    FOldCwd = std::filesystem::current_path().string();
    std::string tmpl = (std::filesystem::temp_directory_path() / "pictavo-chooser-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FBase = tmpl;
    // Only c, d and n get a folder; e and r have no medium, and their roots don't exist on disk.
    for (const char* dir : {"c", "d", "n"})
        MakeDir(dir);
    Drives.Set('c', {.Root = Native("c"), .Kind = TDriveKind::Fixed, .Label = "SISTEMA"});
    Drives.Set('d', {.Root = Native("d"), .Kind = TDriveKind::Fixed, .Label = "DATI"});
    Drives.Set('e', {.Root = Native("e"), .Kind = TDriveKind::CDRom, .HasMedium = false});
    Drives.Set('n', {.Root = Native("n"),
                     .Kind = TDriveKind::Remote,
                     .Label = "FOTO",
                     .NetworkName = "//nas/foto"});
    Drives.Set('r', {.Root = Native("r"), .Kind = TDriveKind::Removable, .HasMedium = false});
}

// The order matters: the windows go while their file system is still installed, and the process
// leaves the temporary folder before it is deleted.
void Chooser::TearDown() {
    H.reset(); // destroys the four windows
    InstallFileSystem(nullptr);
    Fs = nullptr;
    EXPECT_EQ(chdir(FOldCwd.c_str()), 0);
    std::error_code ec;
    // A test may have taken permissions away. Each entry gets the owner's back before the iterator
    // steps into it, so remove_all can empty it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(FBase, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FBase, ec);
}

void Chooser::MakeDir(const std::string& rel) const {
    std::filesystem::create_directories(Native(rel));
}

// The parent folder must exist already. The single byte is enough to be listed, but not to be
// decoded as a picture.
void Chooser::MakeFile(const std::string& rel) const {
    std::ofstream out(Native(rel), std::ios::binary);
    out << "x";
    ASSERT_TRUE(out.good()) << rel;
}

// Fs only observes; ownership moves to InstallFileSystem. `start` is entered last, so with
// "C:\foto" and {"D:\album"} the program begins in C:\foto while d: remembers D:\album.
void Chooser::Start(const std::string& start, const std::vector<std::string>& visited) {
    auto fs = std::make_unique<TPosixFileSystem>(Drives);
    Fs = fs.get();
    InstallFileSystem(std::move(fs));
    for (const std::string& folder : visited)
        ChDir(folder);
    ChDir(start);
    H = std::make_unique<THarness>();
    // As the program's entry does.
    H->App().SetTitle("ZRV Pictavo 1.0");
    H->App().CreateForm(FormApri);
    H->App().CreateForm(FormImages);
    H->App().CreateForm(FormOpzioni);
    H->App().CreateForm(AboutBox);
    H->App().ShowMainForm();
    H->Process();
}

// Call after Start: the installed file system is taken out, wrapped and put back as one. The
// reference stays valid because moving the unique_ptr doesn't move the object.
TScriptedFileSystem& Chooser::Script() {
    auto scripted = std::make_unique<TScriptedFileSystem>(InstallFileSystem(nullptr));
    TScriptedFileSystem& result = *scripted;
    InstallFileSystem(std::move(scripted));
    return result;
}

// With entries "C:\", "foto", "foto" the search for "foto" gives 2, the subfolder, not the path
// entry at 1.
int Chooser::DirEntry(const std::string& name) const {
    const TStringList* items = FormApri->Directs->Items();
    for (int i = items->Count() - 1; i >= 0; --i)
        if (items->Strings(i) == name)
            return i;
    ADD_FAILURE() << "no entry " << name;
    return -1;
}

void Chooser::PressEntry(const std::string& name, TMouseButton button) {
    TDirectoryListBox* list = FormApri->Directs;
    const int i = DirEntry(name);
    // Scroll first: the rectangle must be that of the entry once in view.
    list->SetTopIndex(i);
    const TRect r = list->ItemRect(i);
    H->Click(list, button, r.Left + 20, (r.Top + r.Bottom) / 2);
}

void Chooser::DoubleClickEntry(const std::string& name) {
    TDirectoryListBox* list = FormApri->Directs;
    const int i = DirEntry(name);
    list->SetTopIndex(i);
    const TRect r = list->ItemRect(i);
    H->DoubleClick(list, r.Left + 20, (r.Top + r.Bottom) / 2);
}

void Chooser::ChooseDrive(char letter) {
    auto* combo = static_cast<QComboBox*>(FormApri->Drives->Widget());
    int index = -1;
    // Case counts: the letter must match the entry's first character exactly.
    for (int i = 0; i < FormApri->Drives->Items()->Count(); ++i)
        if (FormApri->Drives->Items()->Strings(i)[0] == letter)
            index = i;
    ASSERT_GE(index, 0) << letter;
    // Open the drop-down with a click, go to the entry and take it with Enter.
    H->Click(FormApri->Drives);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible()) << "the drop-down did not open";
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    H->Process();
    EXPECT_FALSE(view->isVisible());
}

std::string Chooser::Cwd() {
    return GetCurrentDir();
}
