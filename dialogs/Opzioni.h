#pragma once
// The slideshow interval dialog.

#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"

class TFormOpzioni : public TForm {
public:
    explicit TFormOpzioni(TComponent* AOwner);

    TEdit* Edit1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
};

extern TFormOpzioni* FormOpzioni;
