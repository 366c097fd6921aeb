#include "viewer/FImagini.h"

TFormImages* FormImages = nullptr;
TStringList* ImageNames = nullptr;
int32_t CurrentIndex = 0;

TFormImages::TFormImages(TComponent* AOwner) : TForm(AOwner, ":/viewer/FImagini.form") {
    Field("Timer1", Timer1);
    Handler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    Handler("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
}

void TFormImages::FormCreate(TObject*) { ImageNames = new TStringList(); }

void TFormImages::FormDestroy(TObject*) {
    delete ImageNames;
    ImageNames = nullptr;
}
