// SPDX-License-Identifier: MIT
#pragma once
// The directory list: the path of its folder, one entry per component, then the folder's
// subfolders. Opening an entry makes it the current directory; a linked file list follows.

#include "platform/filectrl/CustomList.h"
#include "platform/filectrl/FilePictures.h"

#include <string>
#include <vector>

class TDriveComboBox;
class TFileListBox;

class TDirectoryListBox : public TCustomListBox {
  public:
    explicit TDirectoryListBox(TComponent* AOwner);
    ~TDirectoryListBox() override;

    // The folder shown, a full path as the system reports it.
    const std::string& Directory() const { return FDirectory; }
    // Changes to folder `value`. Raises EInOutError when it cannot be entered or read, and
    // then nothing has changed.
    void SetDirectory(const std::string& value);
    // The letter of the folder's drive, as the system reports it.
    char Drive() const { return FDirectory.empty() ? '\0' : FDirectory[0]; }
    // Enters the remembered folder of drive `value`, unless the list is on that drive.
    void SetDrive(char value);
    // The folder an entry stands for.
    std::string GetItemPath(int index) const;
    // Opens the selected entry (a double-click or Enter).
    void OpenCurrent();

    TFileListBox* FileList() const { return FFileList; }
    // Links a file list that follows every later change; it is not read here.
    void SetFileList(TFileListBox* value);
    TDriveComboBox* DriveCombo() const { return FDriveCombo; }

    // How an entry is drawn: its picture and its indent from the left edge (pixels).
    TFilePicture EntryPicture(int index) const;
    int EntryIndent(int index) const;
    // Number of leading entries that are the folder's path.
    int PathCount() const { return FPathCount; }
    // False on a volume that neither keeps the case of names nor tells cases apart.
    bool NamesAsStored() const { return FNamesAsStored; }

    TNotifyEvent OnChange;

    void DblClick() override;
    bool KeyDown(int Key, TShiftState Shift) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;
    QString ItemText(int Index) const override;

  protected:
    void CreateWnd() override;
    void DrawItem(QPainter& Painter, int Index, const TRect& Rect, bool Selected) override;

  private:
    friend class TDriveComboBox;
    friend class TFileListBox;

    struct TEntry {
        TFilePicture Picture = TFilePicture::ClosedFolder;
        int Indent = 0; // pixels
    };
    struct TEntries {
        std::vector<std::string> Names;
        std::vector<TEntry> Info;
        int PathCount = 0;
        bool NamesAsStored = true;
    };
    // The entries of `folder`, its subfolders enumerated with `pattern`; raises on failure.
    static TEntries ReadEntries(const std::string& folder, const std::string& pattern);
    // Enters `target` (a folder, or a bare drive) and shows it; on failure the current
    // directory goes back to where it was.
    void ChangeTo(const std::string& target);
    void ShowEntries(std::string folder, TEntries entries);

    std::string FDirectory;
    std::vector<TEntry> FInfo;
    int FPathCount = 0;
    bool FNamesAsStored = true;
    TFileListBox* FFileList = nullptr;
    TDriveComboBox* FDriveCombo = nullptr;
};
