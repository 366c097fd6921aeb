// SPDX-License-Identifier: MIT
// How the three controls carry a change on: the drive box always reaches the directory list,
// the directory list reaches the file list only after a press over it, and the hint counts
// what the file list holds at each press.

#include "ChooserFixture.h"

#include "viewer/FImagini.h"

#include <QScrollBar>
#include <QTest>

namespace {

class Links : public Chooser {
  protected:
    // c:\foto holds two pictures and the subfolder "tre" with three; d: remembers d:\album.
    void SetUp() override {
        Chooser::SetUp();
        MakeDir("c/foto/tre");
        MakeDir("c/foto/vuota");
        MakeFile("c/foto/vuota/leggimi.txt");
        MakeDir("d/album");
        for (const char* f : {"c/foto/uno.jpg", "c/foto/due.jpg", "c/foto/tre/a.jpg",
                              "c/foto/tre/b.jpg", "c/foto/tre/c.jpg", "d/album/x.jpg"})
            MakeFile(f);
        Start("C:\\foto", {"D:\\album"});
        // Each OnChange of the drive box notes where the directory list is at that moment.
        const TNotifyEvent drivesChange = FormApri->Drives->OnChange;
        FormApri->Drives->OnChange = [this, drivesChange](TObject* s) {
            DriveChanges.push_back(FormApri->Directs->Directory());
            drivesChange(s);
        };
    }
    std::vector<std::string> DriveChanges;
    const std::vector<std::string> StartNames{"due.jpg", "uno.jpg"};
    const std::vector<std::string> TreNames{"a.jpg", "b.jpg", "c.jpg"};
};

TEST_F(Links, FirstDriveChoiceMovesTheDirectoryListButNotTheUnlinkedFileList) {
    ChooseDrive('d');
    EXPECT_EQ(FormApri->Drives->Drive(), 'd');
    // OnChange twice, the directory list already on the new drive at the first.
    EXPECT_EQ(DriveChanges, (std::vector<std::string>{"D:\\album", "D:\\album"}));
    EXPECT_EQ(Names(FormApri->Directs->Items()), (std::vector<std::string>{"D:\\", "album"}));
    EXPECT_EQ(Cwd(), "D:\\album");
    EXPECT_EQ(FileNames(), StartNames);
    EXPECT_EQ(FormApri->Files->Directory(), "C:\\foto");
    EXPECT_EQ(Hint(), "");
    // "Apri" hands over the start-up folder's names all the same.
    H->Click(FormApri->BtnApri);
    EXPECT_EQ(Names(ImageNames), StartNames);
    EXPECT_TRUE(FormImages->Visible());
}

TEST_F(Links, ChoosingTheSameDriveAgainRaisesOnlyTheSecondChange) {
    ChooseDrive('c');
    EXPECT_EQ(DriveChanges, std::vector<std::string>{"C:\\foto"});
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto");
    EXPECT_TRUE(H->Boxes.empty());
}

TEST_F(Links, FolderOpenedWithTheKeyboardBeforeAnyPressLeavesFileListAndHint) {
    FormApri->Directs->SetFocus();
    H->Key(VK_DOWN);
    ASSERT_EQ(FormApri->Directs->ItemIndex(), DirEntry("tre"));
    H->Key(VK_RETURN);
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto\\tre");
    EXPECT_EQ(Cwd(), "C:\\foto\\tre");
    EXPECT_EQ(FileNames(), StartNames);
    EXPECT_EQ(Hint(), "");
}

TEST_F(Links, SinglePressLinksAndCountsWithoutReading) {
    MakeFile("c/foto/tardi.jpg"); // added after the list was read
    PressEntry("tre");
    EXPECT_EQ(FormApri->Directs->FileList(), FormApri->Files);
    EXPECT_EQ(Hint(), "Files trovati: 2");
    EXPECT_EQ(FormApri->Files->ActiveHint(), "Files trovati: 2");
    EXPECT_EQ(FileNames(), StartNames);
    // A single click only selects.
    EXPECT_EQ(FormApri->Directs->ItemIndex(), DirEntry("tre"));
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto");
    // The next change of folder brings the file list in step.
    H->Key(VK_RETURN, 0, FormApri->Directs);
    EXPECT_EQ(FileNames(), TreNames);
    EXPECT_EQ(Hint(), "Files trovati: 2") << "Enter does not rewrite the hint";
}

TEST_F(Links, DoubleClickIntoAFolderCountsItsPictures) {
    MakeFile("c/foto/tre.jpg");
    DoubleClickEntry("tre");
    EXPECT_EQ(FormApri->Directs->Directory(), "C:\\foto\\tre");
    EXPECT_EQ(FormApri->Files->Directory(), "C:\\foto\\tre");
    EXPECT_EQ(FileNames(), TreNames);
    EXPECT_EQ(Hint(), "Files trovati: 3");
    EXPECT_EQ(Cwd(), "C:\\foto\\tre");
    EXPECT_EQ(FormApri->Directs->ItemIndex(), FormApri->Directs->PathCount() - 1);
}

TEST_F(Links, RightPressAlsoLinksAndRewritesTheHint) {
    PressEntry("tre", TMouseButton::mbRight);
    EXPECT_EQ(FormApri->Directs->FileList(), FormApri->Files);
    EXPECT_EQ(Hint(), "Files trovati: 2");
    ChooseDrive('d');
    EXPECT_EQ(FileNames(), std::vector<std::string>{"x.jpg"});
    EXPECT_EQ(Hint(), "Files trovati: 2") << "a drive choice leaves the hint";
}

TEST_F(Links, TheFileListIsReadBeforeTheDirectoryListReportsItsChange) {
    PressEntry("tre");
    std::vector<std::string> seen;
    FormApri->Directs->OnChange = [&](TObject*) { seen.push_back(FormApri->Files->Directory()); };
    DoubleClickEntry("tre");
    EXPECT_EQ(seen, std::vector<std::string>{"C:\\foto\\tre"});
}

TEST_F(Links, ReopeningTheFolderShownReadsNothing) {
    PressEntry("tre");
    int readings = 0;
    FormApri->Files->OnChange = [&](TObject*) { ++readings; };
    MakeFile("c/foto/nuova.jpg");
    DoubleClickEntry("foto");
    EXPECT_EQ(readings, 0);
    EXPECT_EQ(FileNames(), StartNames);
    // Away and back: now the new picture shows.
    DoubleClickEntry("tre");
    DoubleClickEntry("foto");
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"due.jpg", "nuova.jpg", "uno.jpg"}));
    EXPECT_EQ(Hint(), "Files trovati: 3");
}

TEST_F(Links, APressOnTheScrollBarDoesNotCount) {
    for (int i = 0; i < 40; ++i)
        MakeDir("c/foto/sotto" + std::to_string(100 + i));
    DoubleClickEntry("C:\\");
    DoubleClickEntry("foto"); // rebuilt with the new subfolders; a press links the list
    FormApri->Directs->SetFileList(nullptr);
    FormApri->Files->SetHint("");
    QScrollBar* bar = FormApri->Directs->Widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->width() / 2, bar->height() - 30));
    H->Process();
    EXPECT_GT(FormApri->Directs->TopIndex(), 0) << "the press scrolled";
    EXPECT_EQ(FormApri->Directs->FileList(), nullptr);
    EXPECT_EQ(Hint(), "");
}

TEST_F(Links, ApriReplacesImageNamesWithTheListedNames) {
    ImageNames->Add("vecchio.jpg");
    DoubleClickEntry("tre");
    H->Click(FormApri->BtnApri);
    EXPECT_EQ(Names(ImageNames), TreNames);
    EXPECT_TRUE(FormImages->Visible());
    EXPECT_TRUE(FormImages->Active());
    // The file list keeps its names; ImageNames is a copy.
    EXPECT_EQ(FileNames(), TreNames);
}

TEST_F(Links, FolderWithoutPicturesGivesAnEmptyListAndACountOfZero) {
    DoubleClickEntry("vuota");
    EXPECT_TRUE(FileNames().empty());
    EXPECT_EQ(Hint(), "Files trovati: 0");
    ImageNames->Add("vecchio.jpg");
    H->Click(FormApri->BtnApri);
    EXPECT_EQ(ImageNames->Count(), 0);
    EXPECT_TRUE(FormImages->Visible());
}

} // namespace
