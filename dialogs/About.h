// SPDX-License-Identifier: MIT
#pragma once
// The about box: product, version, credits and the two contact links.

#include "platform/controls/Image.h"
#include "platform/controls/LinkLabel.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Forms.h"

class TAboutBox : public TForm {
  public:
    explicit TAboutBox(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TImage* ProgramIcon = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TLabel* Comments = nullptr;
    TButton* OKButton = nullptr;
    TMemo* Memo1 = nullptr;
    TLMDSimpleLabel* LMDSimpleLabel1 = nullptr;
    TLMDSimpleLabel* LMDSimpleLabel2 = nullptr;
};

extern TAboutBox* AboutBox;
