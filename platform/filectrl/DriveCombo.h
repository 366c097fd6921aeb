// SPDX-License-Identifier: MIT
#pragma once
// The drive box: a drop-down list of the machine's drives, each with the picture of its kind
// and its label or network name. Choosing a drive moves a linked directory list to it.

#include "platform/forms/Controls.h"
#include "platform/os/Drives.h"
#include "platform/rtl/Classes.h"

#include <string>
#include <vector>

class QPainter;
class TDirectoryListBox;

enum class TTextCase { tcLowerCase, tcUpperCase };

class TDriveComboBox : public TWinControl {
  public:
    explicit TDriveComboBox(TComponent* AOwner);
    ~TDriveComboBox() override;

    // The drive chosen, in the box's text case; 0 before the box has a window.
    char Drive() const { return FDrive; }
    // Chooses drive `value`; a linked directory list follows before OnChange.
    void SetDrive(char value);
    TDirectoryListBox* DirList() const { return FDirList; }
    void SetDirList(TDirectoryListBox* value);
    TTextCase TextCase() const { return FTextCase; }
    void SetTextCase(TTextCase value);

    // One entry per drive, in letter order ("c: [sistema]", "a:", "n: //nas/foto").
    const TStringList* Items() const { return &FItems; }
    TDriveKind ItemKind(int index) const;
    // -1 when no entry is selected.
    int ItemIndex() const { return FItemIndex; }
    // Pixels: the taller of a text line and the drive pictures.
    int ItemHeight() const;

    TNotifyEvent OnChange;

    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;

    // Layer internals for the box's widget.
    void DrawEntry(QPainter& Painter, int Index, const TRect& Rect);
    // The user picked entry `index`, with the mouse or the keyboard.
    void UserChose(int index);

  protected:
    QWidget* CreateWidget() override;
    void CreateWnd() override;
    void FontChanged() override;

  private:
    friend class TDirectoryListBox;
    void BuildList();
    void ShowSelection();
    std::string InCase(const std::string& text) const;

    TStringList FItems;
    std::vector<TDriveKind> FKinds;
    int FItemIndex = -1;
    char FDrive = '\0';
    char FStartDrive = '\0'; // the current drive when the box was made
    TTextCase FTextCase = TTextCase::tcLowerCase;
    TDirectoryListBox* FDirList = nullptr;
};
