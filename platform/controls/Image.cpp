#include "platform/controls/Image.h"

#include "platform/forms/Forms.h"

#include <QPainter>
#include <QWidget>

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

TImage::~TImage() {
    FPicture->OnChange = nullptr;
}

void TImage::SetStretch(bool Value) {
    if (Value != FStretch) {
        FStretch = Value;
        PictureChanged(this);
    }
}

void TImage::SetCenter(bool Value) {
    if (Value != FCenter) {
        FCenter = Value;
        PictureChanged(this);
    }
}

TRect TImage::DestRect() const {
    const TGraphic* g = FPicture->Graphic();
    const int w = g ? g->Width() : 0;
    const int h = g ? g->Height() : 0;
    if (FStretch)
        return Rect(0, 0, ClientWidth(), ClientHeight());
    if (FCenter) {
        // Division truncating toward zero, also for a picture larger than the control.
        const int left = (ClientWidth() - w) / 2;
        const int top = (ClientHeight() - h) / 2;
        return Rect(left, top, left + w, top + h);
    }
    return Rect(0, 0, w, h);
}

void TImage::PictureChanged(TObject*) {
    TGraphic* g = FPicture->Graphic();
    if (g != FCachedGraphic) {
        // Another graphic: the pixels scaled for the previous one go at once.
        FStretchCache.Clear();
        FCachedGraphic = g;
    }
    FOpaque = g && !g->Transparent() &&
              (FStretch || (g->Width() >= Width() && g->Height() >= Height()));
    if (WidgetMade())
        Widget()->setAttribute(Qt::WA_OpaquePaintEvent, FOpaque);
    if (g && Visible() && g->PaletteModified()) {
        if (!g->Palette()) {
            g->SetPaletteModified(false);
        } else {
            // A true-colour display has no palette to realize; what remains of realizing it
            // is that only the active form's control may claim it.
            TForm* form = ParentForm();
            if (form && form->Active())
                g->SetPaletteModified(false);
        }
    }
    if (!Painting())
        Invalidate();
}

void TImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool resized = AWidth != Width() || AHeight != Height();
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized) {
        FStretchCache.Clear();
        PictureChanged(this);
    }
}

void TImage::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Stretch")
        SetStretch(Value.AsBool());
    else if (Name == "Center")
        SetCenter(Value.AsBool());
    else
        TGraphicControl::SetDesignProperty(Name, Value);
}

void TImage::Paint(TCanvas& Canvas) {
    if (TGraphic* g = FPicture->Graphic())
        Canvas.StretchDraw(DestRect(), *g);
}

void TImage::PaintWidget(QPainter& Painter) {
    TCanvas canvas(&Painter, ClientWidth(), ClientHeight(), &FStretchCache);
    Paint(canvas);
}
