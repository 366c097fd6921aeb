// SPDX-License-Identifier: MIT
#include "JpegControlFixture.h"

#include <QWidget>

#include <cstdlib>

namespace {
// Qt holds a window's repaint back by a 5 ms timer; with 0 the repaint a change asked for
// happens within the next few rounds of the event loop, however busy the machine is.
const bool RepaintAtOnce = [] { return ::setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 0) == 0; }();
} // namespace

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
    EXPECT_TRUE(RepaintAtOnce);
    const int before = Image->Paints;
    for (int round = 0; round < 4; ++round)
        H.Process();
    return Image->Paints - before;
}

void JpegControl::Uncover() {
    Image->Widget()->repaint();
    H.Process();
}

QImage JpegControl::Grab() {
    QImage image = Image->Widget()->grab().toImage();
    H.Process();
    return image;
}

TJPEGImage* JpegControl::Shown() const {
    return dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
}

// fontconfig, which Qt loads to find fonts, keeps a cache it never frees; under the leak
// checker (-DPICTAVO_SANITIZE=ON) that is not this program's leak to report.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the leak checker looks for this name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
