// SPDX-License-Identifier: MIT
#pragma once
// The file list: the bare names of the files in its folder that match its mask, sorted
// ignoring case. It reads its folder when it gets its window and when it is told to show
// another one.

#include "platform/filectrl/CustomList.h"

#include <string>

class TDirectoryListBox;

class TFileListBox : public TCustomListBox {
  public:
    explicit TFileListBox(TComponent* AOwner);
    ~TFileListBox() override;

    // The folder listed, a full path.
    const std::string& Directory() const { return FDirectory; }
    // Shows folder `value`; the same folder is not read again. Raises EInOutError when the
    // folder cannot be entered or read, and then the list is as it was.
    void SetDirectory(const std::string& value);
    // Name patterns separated by ";" ("*.jpg").
    const std::string& Mask() const { return FMask; }
    void SetMask(const std::string& value);
    // Reads the folder again.
    void Update();

    TDirectoryListBox* DirList() const { return FDirList; }

    TNotifyEvent OnChange;

    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;

  protected:
    void CreateWnd() override;

  private:
    friend class TDirectoryListBox;
    // Enters the list's folder and lists it; false before the list has a window.
    bool Fill();
    // Fill, then the change event.
    void ReadFileNames();

    std::string FDirectory;
    std::string FMask = "*.*";
    TDirectoryListBox* FDirList = nullptr; // the directory list that links to this one
};
