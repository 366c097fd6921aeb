// SPDX-License-Identifier: MIT
#include "jpegview/TJpgImg.h"

#include "jpegview/JPEGPrefetch.h"

#include "platform/rtl/SysUtils.h"

#include <QPainter>
#include <QWidget>

// Keeps a set of JPEG decode settings and copies them into the JPEG graphic the picture control
// holds. A setter stores a changed value and reports its code through OnChange; PropertiesChanged
// then drops the prefetched picture and hands that one setting to the current graphic. In the
// other direction, a change of the picture runs PictureChanged, which pushes all six settings and
// then calls the handler the base control had installed. Painting goes through the base control,
// followed by a background fill when the decoded bitmap is empty.
template <class T> void TJPEGProperties::Set(T& field, T value, uint8_t code) {
    // Setting the value already held ends here, so it neither drops the prefetched picture nor
    // repaints.
    if (value == field)
        return;
    // Stored before the call, because the handler gets only the code and reads the value back
    // through the getter.
    field = value;
    if (OnChange)
        OnChange(code);
}

// The codes these setters pass are the case labels in PropertiesChanged. A code without a case
// there would still run the base handling but never reach the graphic.
void TJPEGProperties::SetGrayScale(bool Value) {
    Set(FGrayScale, Value, 1);
}
void TJPEGProperties::SetPixelFormat(TJPEGPixelFormat Value) {
    Set(FPixelFormat, Value, 2);
}
void TJPEGProperties::SetProgressiveDisplay(bool Value) {
    Set(FProgressiveDisplay, Value, 3);
}
void TJPEGProperties::SetPerformance(TJPEGPerformance Value) {
    Set(FPerformance, Value, 4);
}
void TJPEGProperties::SetScale(TJPEGScale Value) {
    Set(FScale, Value, 5);
}
void TJPEGProperties::SetSmoothing(bool Value) {
    Set(FSmoothing, Value, 6);
}

namespace {

// The position in names becomes the enum's value, so each table must follow its enum's order from
// zero: "jsQuarter" is found at i = 2 and returns the enumerator of value 2. The match is exact.
template <class T, size_t N> T ReadEnum(const TDesignValue& v, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (v.AsString() == names[i])
            return static_cast<T>(i);
    throw EInvalidOperation("Invalid property value " + v.AsString());
}

} // namespace

void TJPEGProperties::ReadDesign(const TDesignValue& Value) {
    static const char* const formats[] = {"jf24Bit", "jf8Bit"};
    static const char* const performances[] = {"jpBestQuality", "jpBestSpeed"};
    static const char* const scales[] = {"jsFullSize", "jsHalf", "jsQuarter", "jsEighth"};
    // Settings are applied one by one: when a later name or value throws, the earlier ones stay
    // set and have already been reported.
    for (const auto& [name, v] : Value.AsObject()) {
        if (name == "GrayScale")
            SetGrayScale(v.AsBool());
        else if (name == "PixelFormat")
            SetPixelFormat(ReadEnum<TJPEGPixelFormat>(v, formats));
        else if (name == "ProgressiveDisplay")
            SetProgressiveDisplay(v.AsBool());
        else if (name == "Performance")
            SetPerformance(ReadEnum<TJPEGPerformance>(v, performances));
        else if (name == "Scale")
            SetScale(ReadEnum<TJPEGScale>(v, scales));
        else if (name == "Smoothing")
            SetSmoothing(v.AsBool());
        else
            throw EInvalidOperation("Unknown property JPEGProperties." + name);
    }
}

TFEJpeg::TFEJpeg(TComponent* AOwner) : TImage(AOwner) {
    FJPEGProperties = std::make_unique<TJPEGProperties>();
    FJPEGProperties->OnChange = [this](uint8_t Val) { PropertiesChanged(Val); };
    FUpdating = false;
    // The base constructor has installed its own handler by now. It is saved before being
    // replaced, since PictureChanged is not virtual and the base version would otherwise no longer
    // run.
    FPrevPictureChange = Picture()->OnChange;
    Picture()->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

TFEJpeg::~TFEJpeg() {
    // The picture belongs to the base class and outlives this part of the object, so its handler
    // must not call back into it.
    Picture()->OnChange = nullptr;
    FPrevPictureChange = nullptr;
    FJPEGProperties.reset();
}

TJPEGDecodeOptions TFEJpeg::DecodeOptions() const {
    // Set as PictureChanged sets them, over the defaults a new graphic starts with.
    TJPEGImage graphic;
    const TJPEGProperties& p = *FJPEGProperties;
    graphic.SetPixelFormat(p.PixelFormat());
    graphic.SetScale(p.Scale());
    graphic.SetGrayScale(p.GrayScale());
    graphic.SetPerformance(p.Performance());
    graphic.SetProgressiveDisplay(p.ProgressiveDisplay());
    graphic.SetSmoothing(p.Smoothing());
    return graphic.DecodeOptions();
}

TJPEGImage* TFEJpeg::Jpeg() const {
    // Null both for an empty picture and for a graphic of another kind; callers test for it.
    return dynamic_cast<TJPEGImage*>(Picture()->Graphic());
}

void TFEJpeg::PictureChanged(TObject* Sender) {
    // Returning before the base handler as well means the six pushes below lead to one base
    // handling, not one for each.
    if (FUpdating)
        return;
    if (TJPEGImage* jpeg = Jpeg()) {
        // Each setting that differs makes the graphic notify; that comes straight back here
        // and stops at the guard.
        FUpdating = true;
        const TJPEGProperties& p = *FJPEGProperties;
        jpeg->SetPixelFormat(p.PixelFormat());
        jpeg->SetScale(p.Scale());
        jpeg->SetGrayScale(p.GrayScale());
        jpeg->SetPerformance(p.Performance());
        jpeg->SetProgressiveDisplay(p.ProgressiveDisplay());
        jpeg->SetSmoothing(p.Smoothing());
        FUpdating = false;
    }
    if (FPrevPictureChange)
        FPrevPictureChange(Sender);
}

void TFEJpeg::PropertiesChanged(uint8_t Val) {
    // A picture decoded ahead with the old settings is of no use any more.
    JPEGPrefetcher().Drop();
    TJPEGImage* jpeg = Jpeg();
    // Without a JPEG graphic the setting is only stored; PictureChanged pushes it when one is put
    // in.
    if (!jpeg)
        return;
    const TJPEGProperties& p = *FJPEGProperties;
    switch (Val) {
    case 1:
        jpeg->SetGrayScale(p.GrayScale());
        break;
    case 2:
        jpeg->SetPixelFormat(p.PixelFormat());
        break;
    case 3:
        jpeg->SetProgressiveDisplay(p.ProgressiveDisplay());
        break;
    case 4:
        jpeg->SetPerformance(p.Performance());
        break;
    case 5:
        jpeg->SetScale(p.Scale());
        break;
    case 6:
        jpeg->SetSmoothing(p.Smoothing());
        break;
    default:
        break;
    }
    // Progressive display takes effect at the next decode; nothing to repaint now.
    if (Val != 3 && FPrevPictureChange)
        FPrevPictureChange(Picture());
}

void TFEJpeg::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "JPEGProperties")
        FJPEGProperties->ReadDesign(Value);
    else
        TImage::SetDesignProperty(Name, Value);
}

void TFEJpeg::PaintWidget(QPainter& Painter) {
    try {
        TImage::PaintWidget(Painter);
    } catch (...) {
        // The background is filled on both ways out; a decode error travels on to the caller only
        // after that.
        PaintNothingDrawn(Painter);
        throw;
    }
    PaintNothingDrawn(Painter);
}

void TFEJpeg::PaintNothingDrawn(QPainter& Painter) {
    const TJPEGImage* jpeg = Jpeg();
    if (!jpeg || !jpeg->DecodedBitmap() || !jpeg->DecodedBitmap()->Empty())
        return;
    // The control promised to cover itself, so nothing behind it was painted: the form's
    // background goes where the picture would have been.
    const QWidget* behind = Widget()->parentWidget() ? Widget()->parentWidget() : Widget();
    Painter.fillRect(0, 0, ClientWidth(), ClientHeight(), behind->palette().brush(QPalette::Window));
}
