// SPDX-License-Identifier: MIT
#pragma once
// The slideshow interval dialog: its arrows step the number of seconds in the box and write
// the matching interval into the viewer's slideshow timer at once.

#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"

class TFormOpzioni : public TForm {
public:
    explicit TFormOpzioni(TComponent* AOwner);

    TSpinButton* SpinButton1 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    void SpinButton1DownClick(TObject* Sender);
    void SpinButton1UpClick(TObject* Sender);
};

extern TFormOpzioni* FormOpzioni;
