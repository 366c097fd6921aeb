// SPDX-License-Identifier: MIT
#include "viewer/FImagini.h"

#include "app/Direct.h"
#include "dialogs/Opzioni.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/forms/Design.h"
#include "platform/rtl/FloatMath.h"

#include <limits>
#include <utility>

TFormImages* FormImages = nullptr;
TStringList* ImageNames = nullptr;
int32_t CurrentIndex = 0;
TJPEGImage* LoadedJpeg = nullptr;

namespace {

// The number of names the chooser's file list shows now: the bound the steps wrap at.
int32_t ChooserFileCount() { return FormApri->Files->Items()->Count(); }

// Signed 32-bit steps wrap around rather than overflow.
int32_t Next(int32_t i) { return static_cast<int32_t>(static_cast<uint32_t>(i) + 1u); }
int32_t Prev(int32_t i) { return static_cast<int32_t>(static_cast<uint32_t>(i) - 1u); }

// The way the last step went (forward at first); the picture that way is decoded ahead.
bool LastStepBack = false;

// While the viewer shows its first picture, on being entered.
bool ShowingFirst = false;

// Has the picture the next step from CurrentIndex would show decoded ahead: the next tick's
// while the slideshow runs, else the next one in the direction of the last step. Only for a
// viewer on screen, whose picture gets painted. A step's own picture, just loaded, takes the
// worker's decode of it now when that is done, so the worker starts on the next one at once
// rather than after the paint; when the worker is not preparing it at all, the paint decodes
// it beside the worker. Not the viewer's first picture: the window it opens in is made and
// painted first, with the machine to itself.
void PrepareNextStep(const TFEJpeg* Control, bool First = false) {
    auto* shown = dynamic_cast<TJPEGImage*>(Control->Picture()->Graphic());
    if (!shown || !FormImages->Visible())
        return;
    if (!First && CurrentIndex >= 0 && CurrentIndex < ImageNames->Count())
        shown->TakePrepared(ImageNames->Strings(CurrentIndex));
    const int32_t n = ChooserFileCount();
    int32_t next = 0;
    if (FormImages->Timer1->Enabled())
        next = Next(CurrentIndex) == n ? 0 : Next(CurrentIndex);
    else if (LastStepBack)
        next = CurrentIndex > 0 ? Prev(CurrentIndex) : n - 1;
    else
        next = CurrentIndex < n - 1 ? Next(CurrentIndex) : 0;
    if (next >= 0 && next < ImageNames->Count())
        JPEGPrefetcher().Request(ImageNames->Strings(next), *shown);
}

// How long the chooser's file list must stay as it is before its first picture is decoded
// ahead (ms): a user going through folders does not set the worker on each one.
constexpr uint32_t ChooserIdleMs = 250;

// Runs out when the chooser has been idle on its file list for ChooserIdleMs.
TTimer* ChooserIdle = nullptr;

int ToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// "Adatta allo schermo": the size a picture of w x h pixels is shown at in the viewer's
// window of FormWidth x FormHeight (outer size).
TPoint FittedSize(int FormWidth, int FormHeight, int w, int h) {
    const float r = ToSingle(FloatDivide(h, w));
    const int A = FormHeight - 90;
    const int64_t W1 = Round(FloatDivide(A, r));
    if (W1 > FormWidth) {
        const int W2 = FormWidth - 50;
        return TPoint{W2, ToInt(Round(FloatMultiply(W2, r)))};
    }
    return TPoint{ToInt(W1), A};
}

// Where the viewer, shown maximized as it will be, draws a first picture of w x h pixels
// fitted to its window: for the worker to stretch the picture ahead, before "Apri". None when
// the viewer is on screen, shows pictures at their own size, or is not shown maximized.
TJPEGPrefetcher::TPlaceOf FirstPicturePlace(const TFEJpeg* Control) {
    int width = 0;
    int height = 0;
    double scale = 1;
    if (!FormImages || FormImages->Visible() || !FormImages->BtnZoom->Down() ||
        FormImages->WindowState() != TWindowState::wsMaximized ||
        !FormImages->MaximizedSizeAhead(width, height, scale))
        return {};
    const int left = Control->Left();
    const int top = Control->Top();
    const bool halftone = ScreenBitsPerPixel() <= 8;
    return [=](int w, int h, TStretchPlace& place) {
        if (w <= 0 || h <= 0)
            return false;
        const TPoint size = FittedSize(width, height, w, h);
        if (size.X <= 0 || size.Y <= 0)
            return false;
        place = TStretchPlace{Rect(0, 0, size.X, size.Y), size.X, size.Y, left, top, scale,
                              halftone};
        return true;
    };
}

// Has Name decoded ahead as the viewer's first picture: with the picture control's settings,
// from now on, beside whatever the user-interface thread does meanwhile.
void PrepareFirstPicture(const std::string& Name) {
    const TFEJpeg* Control = FormImages->Immagine;
    const auto* shown = dynamic_cast<const TJPEGImage*>(Control->Picture()->Graphic());
    JPEGPrefetcher().Request(Name, Control->DecodeOptions(), TJPEGPrefetcher::HeldBytes(shown),
                             false, FirstPicturePlace(Control));
}

// The chooser's file list was filled, or its folder changed: its first picture is prepared
// once the user has stayed on it a while.
void ChooserChanged() {
    if (!ChooserIdle)
        return;
    ChooserIdle->SetEnabled(false);
    ChooserIdle->SetEnabled(true);
}

void ChooserIdleTimer() {
    ChooserIdle->SetEnabled(false);
    // Not while the user is in the viewer, nor in place of the pictures of a slideshow on
    // screen.
    if (FormImages->Visible() &&
        (Application->ActiveForm() == FormImages || FormImages->Timer1->Enabled()))
        return;
    if (FormApri->Files->Items()->Count() > 0)
        PrepareFirstPicture(FormApri->Files->Items()->Strings(0));
    // "Apri" shows the viewer's window for the first time in this process: it is made ready.
    FormImages->PrepareShowing();
}

} // namespace

TFormImages::TFormImages(TComponent* AOwner) : TForm(AOwner, ":/viewer/FImagini.form") {
    RegisterComponentClass<TFEJpeg>("TFEJpeg");
    Field("ToolBar1", ToolBar1);
    Field("TBtnDirs", TBtnDirs);
    Field("TBtnIndietro", TBtnIndietro);
    Field("TBtnAvanti", TBtnAvanti);
    Field("Images", Images);
    Field("LInfo", LInfo);
    Field("ToolButton1", ToolButton1);
    Field("ToolButton2", ToolButton2);
    Field("Timer1", Timer1);
    Field("ToolButton3", ToolButton3);
    Field("BtnPlay", BtnPlay);
    Field("BtnZoom", BtnZoom);
    Field("ToolButton5", ToolButton5);
    Field("ToolButton6", ToolButton6);
    Field("Immagine", Immagine);
    Handler("TBtnAvantiClick", TNotifyEvent([this](TObject* s) { TBtnAvantiClick(s); }));
    Handler("TBtnIndietroClick", TNotifyEvent([this](TObject* s) { TBtnIndietroClick(s); }));
    Handler("TBtnDirsClick", TNotifyEvent([this](TObject* s) { TBtnDirsClick(s); }));
    Handler("Timer1Timer", TNotifyEvent([this](TObject* s) { Timer1Timer(s); }));
    Handler("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
    Handler("BtnPlayClick", TNotifyEvent([this](TObject* s) { BtnPlayClick(s); }));
    Handler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
    Handler("FormActivate", TNotifyEvent([this](TObject* s) { FormActivate(s); }));
}

void TFormImages::FormCreate(TObject*) {
    ImageNames = new TStringList();
    LoadedJpeg = new TJPEGImage();
    // A picture decoded ahead is dropped when the viewer is closed (hidden) and when the
    // chooser moves to another folder. Back on the chooser, or in a folder it has just listed,
    // the first picture "Apri" would show is prepared once the user stays there.
    ChooserIdle = new TTimer(this);
    ChooserIdle->SetEnabled(false);
    ChooserIdle->SetInterval(ChooserIdleMs);
    ChooserIdle->OnTimer = [](TObject*) { ChooserIdleTimer(); };
    OnClose = [closing = OnClose](TObject* Sender, TCloseAction& Action) {
        JPEGPrefetcher().Drop();
        if (closing)
            closing(Sender, Action);
        ChooserChanged();
    };
    if (!FormApri)
        return;
    FormApri->Directs->OnChange = [changed = FormApri->Directs->OnChange](TObject* Sender) {
        JPEGPrefetcher().Drop();
        if (changed)
            changed(Sender);
        ChooserChanged();
    };
    // The folder the program starts in is the one "Apri" is most likely pressed on, soon:
    // its first picture is prepared as soon as the chooser has listed it, while the chooser
    // comes up, rather than after a wait on it. Later lists wait for the user to stay.
    FormApri->Files->OnChange = [changed = FormApri->Files->OnChange,
                                 first = true](TObject* Sender) mutable {
        if (changed)
            changed(Sender);
        const bool start = std::exchange(first, false);
        if (start && FormApri->Files->Items()->Count() > 0)
            PrepareFirstPicture(FormApri->Files->Items()->Strings(0));
        ChooserChanged();
    };
    // Back on the chooser through "Seleziona directory": "Apri" or entering the viewer again
    // starts it at the first picture, which is prepared in place of the next step's.
    TBtnDirs->OnClick = [clicked = TBtnDirs->OnClick](TObject* Sender) {
        if (clicked)
            clicked(Sender);
        ChooserChanged();
    };
    // "Apri": the first picture is decoded while the viewer's window is made, shown and
    // framed, unless it was prepared already.
    FormApri->BtnApri->OnClick = [clicked = FormApri->BtnApri->OnClick](TObject* Sender) {
        ChooserIdle->SetEnabled(false);
        if (FormApri->Files->Items()->Count() > 0)
            PrepareFirstPicture(FormApri->Files->Items()->Strings(0));
        if (clicked)
            clicked(Sender);
    };
}

void TFormImages::FormDestroy(TObject*) {
    // The worker decoding ahead ends before the program does.
    ChooserIdle = nullptr;
    StopJPEGDrawDecodes();
    JPEGPrefetcher().Stop();
    delete ImageNames;
    ImageNames = nullptr;
    delete LoadedJpeg;
    LoadedJpeg = nullptr;
}

void TFormImages::FormActivate(TObject*) {
    // The first picture, prepared from the chooser or under way since "Apri", is kept; what
    // was prepared for a step is not.
    ChooserIdle->SetEnabled(false);
    if (ImageNames->Count() > 0)
        PrepareFirstPicture(ImageNames->Strings(0));
    else
        JPEGPrefetcher().Drop();
    LastStepBack = false;
    CurrentIndex = 0;
    struct TFirst {
        TFirst() { ShowingFirst = true; }
        ~TFirst() { ShowingFirst = false; }
        TFirst(const TFirst&) = delete;
        TFirst& operator=(const TFirst&) = delete;
    } first;
    ShowImage(0);
}

void TFormImages::ShowImage(int32_t Index) {
    if (ImageNames->Count() == 0) {
        MessageBox("Nessun file jpg trovato in questa directory", Application->Title(),
                   TMsgBoxIcon::None);
        BtnPlay->SetEnabled(false);
        return;
    }
    BtnPlay->SetEnabled(true);
    // A bare name, resolved against the current directory as it is now. When the load fails
    // the step still moved on, so the picture after it is prepared all the same.
    try {
        LoadedJpeg->LoadFromFile(ImageNames->Strings(Index));
    } catch (...) {
        PrepareNextStep(Immagine);
        throw;
    }

    if (BtnZoom->Down()) {
        Immagine->SetAlign(TAlign::alNone);
        Immagine->SetStretch(true);
        const TPoint size = FittedSize(FormImages->Width(), FormImages->Height(),
                                       LoadedJpeg->Width(), LoadedJpeg->Height());
        Immagine->SetWidth(size.X);
        Immagine->SetHeight(size.Y);
    } else {
        Immagine->SetAlign(TAlign::alNone);
        Immagine->SetStretch(false);
    }

    Immagine->Picture()->Assign(LoadedJpeg);
    LInfo->SetCaption("File n. " + IntToStr(int64_t{Index} + 1) + " - " + "Nome File : " +
                      ImageNames->Strings(Index));
    PrepareNextStep(Immagine, ShowingFirst);
}

void TFormImages::TBtnAvantiClick(TObject*) {
    LastStepBack = false;
    const int32_t n = ChooserFileCount();
    if (CurrentIndex < n - 1)
        CurrentIndex = Next(CurrentIndex);
    else
        CurrentIndex = 0;
    ShowImage(CurrentIndex);
}

void TFormImages::TBtnIndietroClick(TObject*) {
    LastStepBack = true;
    if (CurrentIndex > 0)
        CurrentIndex = Prev(CurrentIndex);
    else
        CurrentIndex = ChooserFileCount() - 1;
    ShowImage(CurrentIndex);
}

void TFormImages::Timer1Timer(TObject*) {
    CurrentIndex = Next(CurrentIndex);
    // Only exact equality wraps.
    if (CurrentIndex == ChooserFileCount())
        CurrentIndex = 0;
    ShowImage(CurrentIndex);
}

void TFormImages::TBtnDirsClick(TObject*) { FormApri->Show(); }

void TFormImages::BtnPlayClick(TObject*) {
    if (!Timer1->Enabled())
        FormOpzioni->ShowModal();
    Timer1->SetEnabled(BtnPlay->Down());
    PrepareNextStep(Immagine);
}
