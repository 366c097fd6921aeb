// SPDX-License-Identifier: MIT
#pragma once
// The folder chooser, the program's main window.

#include "platform/controls/StdCtrls.h"
#include "platform/filectrl/FileCtrl.h"
#include "platform/forms/Forms.h"

// Holds the chooser's controls and the handlers that link its drive, directory and file lists and
// open the viewer or the about box. The handlers use the control pointers without a null check, so
// the constructor must bind them first.
class TFormApri : public TForm {
  public:
    explicit TFormApri(TComponent* AOwner);

    TDriveComboBox* Drives = nullptr;
    TDirectoryListBox* Directs = nullptr;
    TFileListBox* Files = nullptr;
    TBitBtn* BtnApri = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void DrivesChange(TObject* Sender);
    void DirectsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BtnApriClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
};

// Null until the form is created at startup; FormCreate reads it.
extern TFormApri* FormApri;
