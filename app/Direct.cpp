// SPDX-License-Identifier: MIT
#include "app/Direct.h"

#include "dialogs/About.h"
#include "viewer/FImagini.h"

// Lets the user pick a drive and a folder, then hands the file names listed there to the image
// viewer. The constructor ties the controls and event names to the form resource, and the handlers
// do the rest. Names pass from Drives to Directs to Files, and from there into ImageNames.
TFormApri* FormApri = nullptr;

TFormApri::TFormApri(TComponent* AOwner) : TForm(AOwner, ":/app/Direct.form") {
    Field("Drives", Drives);
    Field("Directs", Directs);
    Field("Files", Files);
    Field("BtnApri", BtnApri);
    Field("BitBtn2", BitBtn2);
    Field("BitBtn1", BitBtn1);
    Handler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    Handler("FormClose", TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); }));
    Handler("DrivesChange", TNotifyEvent([this](TObject* s) { DrivesChange(s); }));
    Handler("DirectsMouseDown",
            TMouseEvent([this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                DirectsMouseDown(s, b, sh, x, y);
            }));
    Handler("BtnApriClick", TNotifyEvent([this](TObject* s) { BtnApriClick(s); }));
    Handler("BitBtn1Click", TNotifyEvent([this](TObject* s) { BitBtn1Click(s); }));
}

// Goes through the global instead of this, so FormApri must already point to the form when the
// handler runs.
void TFormApri::FormCreate(TObject*) {
    FormApri->SetCaption(Application->Title());
}

// The close action stays "hide": for the main window that ends the program.
void TFormApri::FormClose(TObject*, TCloseAction&) {}

void TFormApri::DrivesChange(TObject*) {
    Drives->SetDirList(Directs);
}

void TFormApri::DirectsMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Directs->SetFileList(Files);
    // Counted after the lists are linked; the hint keeps this number until the next mouse press.
    Files->SetHint("Files trovati: " + IntToStr(Files->Items()->Count()));
}

void TFormApri::BtnApriClick(TObject*) {
    // Filled before Show, so the names are in place when the viewer appears.
    ImageNames->Assign(Files->Items()->Items());
    FormImages->Show();
}

void TFormApri::BitBtn1Click(TObject*) {
    AboutBox->ShowModal();
}
