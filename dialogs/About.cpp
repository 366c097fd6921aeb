// SPDX-License-Identifier: MIT
#include "dialogs/About.h"

// Loads the about box from its form resource and binds its control pointers by name; the global
// starts null and is not set here.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner, ":/dialogs/About.form") {
    Field("Panel1", Panel1);
    Field("ProgramIcon", ProgramIcon);
    Field("ProductName", ProductName);
    Field("Version", Version);
    Field("Comments", Comments);
    Field("OKButton", OKButton);
    Field("Memo1", Memo1);
    Field("LMDSimpleLabel1", LMDSimpleLabel1);
    Field("LMDSimpleLabel2", LMDSimpleLabel2);
}
