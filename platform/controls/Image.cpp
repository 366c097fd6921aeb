// SPDX-License-Identifier: MIT
#include "platform/controls/Image.h"

#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {
// A picture stored with a form (a BMP or PNG among the program's resources), as a 24-bit
// bitmap.
void LoadResourcePicture(TPicture& Picture, const std::string& Resource) {
    const QImage img =
        QImage(QString::fromStdString(Resource)).convertToFormat(QImage::Format_RGB888);
    if (img.isNull())
        throw EInvalidGraphic("Picture " + Resource + " not found");
    TBitmap bitmap;
    bitmap.SetSize(TPixelFormat::pf24bit, img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        const uchar* rgb = img.constScanLine(y);
        uint8_t* bgr = bitmap.ScanLine(y);
        for (std::ptrdiff_t x = 0; x < img.width(); ++x) {
            bgr[3 * x] = rgb[3 * x + 2];
            bgr[3 * x + 1] = rgb[3 * x + 1];
            bgr[3 * x + 2] = rgb[3 * x];
        }
    }
    Picture.SetGraphic(&bitmap);
}
} // namespace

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
    // The scaled pixels of another graphic are never drawn (the cache knows its bitmap);
    // their buffer is kept for the next picture of the same size.
    if (!g)
        FStretchCache.Clear();
    FOpaque =
        g && !g->Transparent() && (FStretch || (g->Width() >= Width() && g->Height() >= Height()));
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
    else if (Name == "Picture")
        LoadResourcePicture(*FPicture, ":/" + Value.AsString());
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
