#include "app/Direct.h"

#include "dialogs/About.h"
#include "viewer/FImagini.h"

TFormApri* FormApri = nullptr;

TFormApri::TFormApri(TComponent* AOwner) : TForm(AOwner, ":/app/Direct.form") {
    Field("BtnApri", BtnApri);
    Field("BitBtn2", BitBtn2);
    Field("BitBtn1", BitBtn1);
    Handler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    Handler("FormClose", TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); }));
    Handler("BtnApriClick", TNotifyEvent([this](TObject* s) { BtnApriClick(s); }));
    Handler("BitBtn1Click", TNotifyEvent([this](TObject* s) { BitBtn1Click(s); }));
}

void TFormApri::FormCreate(TObject*) { FormApri->SetCaption(Application->Title()); }

void TFormApri::FormClose(TObject*, TCloseAction&) {}

void TFormApri::BtnApriClick(TObject*) { FormImages->Show(); }

void TFormApri::BitBtn1Click(TObject*) { AboutBox->ShowModal(); }
