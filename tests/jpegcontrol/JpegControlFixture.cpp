#include "JpegControlFixture.h"

#include <QWidget>

TJpegForm::TJpegForm(TComponent* Owner) : TForm(Owner, "") {
    SetBounds(0, 0, 300, 200);
    Immagine = new TCountingJpeg(this);
    Immagine->SetParent(this);
    Immagine->SetBounds(0, 0, 90, 60);
}

void JpegControl::SetUp() {
    H.App().CreateForm(TJpegForm::Ref);
    Form = TJpegForm::Ref;
    Image = Form->Immagine;
    H.App().ShowMainForm();
    H.App().ActivateForm(Form);
    H.Process();
}

void JpegControl::TearDown() {
    SetScreenBitsPerPixel(0);
    ResetJPEGDefaults();
}

std::string JpegControl::Fixture(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/jpeg/" + name;
}

void JpegControl::Show(const std::string& name) {
    Loaded.LoadFromFile(Fixture(name));
    Image->Picture()->Assign(&Loaded);
}

int JpegControl::Settle() {
    const int before = Image->Paints;
    H.Process();
    return Image->Paints - before;
}

void JpegControl::Uncover() {
    Image->Widget()->repaint();
    H.Process();
}

QImage JpegControl::Grab() {
    const QImage image = Image->Widget()->grab().toImage();
    H.Process();
    return image;
}

TJPEGImage* JpegControl::Shown() const {
    return dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
}
