#pragma once
// The folder chooser, the program's main window.

#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"

class TFormApri : public TForm {
public:
    explicit TFormApri(TComponent* AOwner);

    TBitBtn* BtnApri = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BtnApriClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
};

extern TFormApri* FormApri;
