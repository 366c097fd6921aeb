// SPDX-License-Identifier: MIT
// The lists as a user meets them: the order of the user's language, type to find, the focus
// rectangle, and names that are not plain UTF-8 or hold a backslash.

#include "ChooserFixture.h"

#include "platform/os/Collation.h"
#include "platform/os/NameMapping.h"
#include "support/JpegMaker.h"
#include "viewer/FImagini.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <fstream>
#include <set>

namespace {

// U+F000 plus a byte, as the lists show a byte that needs mapping.
std::string Esc(unsigned char b) {
    return ShownName(std::string("x") + static_cast<char>(b)).substr(1);
}

class ListKeys : public Chooser {
  protected:
    void SetUp() override {
        Chooser::SetUp();
        SetNameCollationLocale("it_IT.UTF-8");
    }
    void TearDown() override {
        SetNameCollationLocale(CollationLocaleFromEnvironment());
        Chooser::TearDown();
    }
    // Types one character, as a keyboard with that key would.
    void Type(TControl* control, const char* utf8) {
        const QString text = QString::fromUtf8(utf8);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(control->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(control->Widget(), &release);
        H->Process();
    }
    static std::string Selected(const TCustomListBox* list) {
        return list->ItemIndex() < 0 ? "" : list->Items()->Strings(list->ItemIndex());
    }
    void WriteJpeg(const std::string& rel) const {
        std::ofstream out(Native(rel), std::ios::binary);
        out << MakeJpeg(8, 8);
    }
};

TEST_F(ListKeys, BothListsFollowTheUsersLanguage) {
    for (const char* dir : {"zoo", "\xc3\x80ncora", "Estate", "\xc3\xa8vento", "citt\xc3\xa0",
                            "cittadino", "10", "9"})
        MakeDir(std::string("c/foto/") + dir);
    for (const char* file : {"zz.jpg", "\xc3\x88vento.jpg", "estate.JPG", "\xc3\xa0ncora.jpg",
                             "Citt\xc3\xa0.jpg", "cittadino.jpg", "2.jpg", "10.jpg"})
        MakeFile(std::string("c/foto/") + file);
    Start("C:\\foto");

    EXPECT_EQ(Names(FormApri->Directs->Items()),
              (std::vector<std::string>{"C:\\", "foto", "10", "9", "\xc3\x80ncora",
                                        "citt\xc3\xa0", "cittadino", "Estate", "\xc3\xa8vento",
                                        "zoo"}));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"10.jpg", "2.jpg", "\xc3\xa0ncora.jpg",
                                                     "Citt\xc3\xa0.jpg", "cittadino.jpg",
                                                     "estate.JPG", "\xc3\x88vento.jpg",
                                                     "zz.jpg"}));
}

TEST_F(ListKeys, TypingALetterFindsTheNextEntryAndRepeatingCycles) {
    for (const char* dir : {"Estate", "\xc3\xa8vento", "zoo", "\xc3\x80ncora"})
        MakeDir(std::string("c/foto/") + dir);
    for (const char* file : {"a.jpg", "\xc3\xa9tude.jpg", "Est.jpg", "b.jpg"})
        MakeFile(std::string("c/foto/") + file);
    Start("C:\\foto");
    TDirectoryListBox* dirs = FormApri->Directs;
    H->Key(VK_TAB); // from the drive box to the directory list
    ASSERT_TRUE(dirs->Widget()->hasFocus());

    // Accents and case do not count; each repeat goes on to the next match, then round.
    const std::pair<const char*, const char*> steps[] = {
        {"e", "Estate"},          {"E", "\xc3\xa8vento"}, {"\xc3\xa8", "Estate"},
        {"a", "\xc3\x80ncora"},   {"c", "C:\\"},          {"Z", "zoo"},
        {"q", "zoo"}, // nothing starts with it: the selection stays
    };
    for (const auto& [typed, expected] : steps) {
        Type(dirs, typed);
        EXPECT_EQ(Selected(dirs), expected) << "typed " << typed;
    }
    // Finding only moves: the folder opens with Enter.
    EXPECT_EQ(dirs->Directory(), "C:\\foto");
    EXPECT_EQ(Cwd(), "C:\\foto");
    H->Key(VK_RETURN);
    EXPECT_EQ(dirs->Directory(), "C:\\foto\\zoo");

    TFileListBox* files = FormApri->Files;
    H->Key(VK_TAB); // Apri
    H->Key(VK_TAB); // Close
    H->Key(VK_TAB); // the file list
    ASSERT_TRUE(files->Widget()->hasFocus());
    Type(files, "E");
    EXPECT_EQ(Selected(files), "Est.jpg");
    Type(files, "e");
    EXPECT_EQ(Selected(files), "\xc3\xa9tude.jpg");
    Type(files, "\xc3\x89"); // É
    EXPECT_EQ(Selected(files), "Est.jpg");
}

TEST_F(ListKeys, TheDriveBoxTakesADriveByItsLetter) {
    MakeDir("d/dati");
    Start("C:\\", {"D:\\dati"});
    ASSERT_TRUE(FormApri->Drives->Widget()->hasFocus());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(FormApri->Drives->Widget(), &press);
    H->Process();
    EXPECT_EQ(FormApri->Drives->Drive(), 'd');
    EXPECT_EQ(FormApri->Directs->Directory(), "D:\\dati");
    EXPECT_EQ(Cwd(), "D:\\dati");
}

// Pixels of the list's top row of entry `index`.
std::vector<QRgb> EntryTopRow(TCustomListBox* list, int index) {
    const QImage image = list->Widget()->grab().toImage();
    const TRect r = list->ItemRect(index);
    std::vector<QRgb> row;
    for (int x = r.Left; x < r.Right; ++x)
        row.push_back(image.pixel(x, r.Top));
    return row;
}

// Every other pixel inverted from `plain`: the dotted line of a focus rectangle.
bool Dotted(const std::vector<QRgb>& plain, const std::vector<QRgb>& seen) {
    if (plain.size() != seen.size() || plain.size() < 8)
        return false;
    for (size_t x = 0; x < plain.size(); ++x) {
        const QRgb inverted = qRgb(255 - qRed(plain[x]), 255 - qGreen(plain[x]),
                                   255 - qBlue(plain[x]));
        if ((x % 2 == 0 ? inverted : plain[x]) != seen[x])
            return false;
    }
    return true;
}

TEST_F(ListKeys, TheFocusedListDrawsTheFocusRectangle) {
    MakeDir("c/foto");
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"})
        MakeFile(std::string("c/foto/") + file);
    Start("C:\\foto");
    TFileListBox* files = FormApri->Files;
    ASSERT_EQ(files->ItemIndex(), -1);
    const std::vector<QRgb> first = EntryTopRow(files, 0);
    const std::vector<QRgb> second = EntryTopRow(files, 1);

    // Focused with no selection: around the first entry.
    const TRect below = files->ItemRect(4);
    H->Click(files, TMouseButton::mbLeft, 20, below.Top + 2);
    ASSERT_TRUE(files->Widget()->hasFocus());
    ASSERT_EQ(files->ItemIndex(), -1);
    EXPECT_TRUE(Dotted(first, EntryTopRow(files, 0)));
    EXPECT_EQ(EntryTopRow(files, 1), second);

    // With a selection: around the selected entry, in the selection's colours.
    H->Key(VK_DOWN);
    H->Key(VK_DOWN);
    ASSERT_EQ(files->ItemIndex(), 1);
    EXPECT_EQ(EntryTopRow(files, 0), first);
    H->Key(VK_TAB); // away: no rectangle
    const std::vector<QRgb> selected = EntryTopRow(files, 1);
    EXPECT_NE(selected, second);
    H->Key(VK_TAB, ssShift);
    ASSERT_TRUE(files->Widget()->hasFocus());
    EXPECT_TRUE(Dotted(selected, EntryTopRow(files, 1)));
}

TEST_F(ListKeys, AFolderWithABackslashOpensAndLookAlikeNamesStayApart) {
    MakeDir("c/foto/a\\b");
    MakeFile("c/foto/a\\b/caf\xe9.jpg");      // Latin-1
    MakeFile("c/foto/a\\b/caf\xc3\xa9.jpg");  // UTF-8
    MakeFile("c/foto/a\\b/c:x.jpg");
    Start("C:\\foto");
    const std::string folder = "a" + Esc('\\') + "b";
    EXPECT_EQ(Names(FormApri->Directs->Items()),
              (std::vector<std::string>{"C:\\", "foto", folder}));

    DoubleClickEntry(folder);
    EXPECT_TRUE(H->BoxTexts().empty());
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto\\" + folder);
    EXPECT_EQ(Cwd(), "C:\\foto\\" + folder);
    const std::vector<std::string> names = FileNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"caf" + Esc(0xE9) + ".jpg", "caf\xc3\xa9.jpg",
                                     "c" + Esc(':') + "x.jpg"}));
    // Path entries of the new folder: the mapped name again, and it opens from there too.
    DoubleClickEntry("foto");
    DoubleClickEntry(folder);
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto\\" + folder);
}

TEST_F(ListKeys, TheViewerOpensANameThatIsNotUtf8) {
    MakeDir("c/foto/x");
    WriteJpeg("c/foto/x/caf\xe9.jpg");
    WriteJpeg("c/foto/x/c:x.jpg");
    Start("C:\\foto");
    DoubleClickEntry("x");
    ASSERT_EQ(FileNames().size(), 2u);
    H->Click(FormApri->BtnApri);
    EXPECT_TRUE(H->BoxTexts().empty()) << H->BoxTexts().front();
    EXPECT_EQ(LoadedJpeg->Width(), 8);
    const std::string info = FormImages->LInfo->Caption();
    EXPECT_EQ(info.substr(info.size() - FileNames()[0].size()), FileNames()[0]);
}

} // namespace
