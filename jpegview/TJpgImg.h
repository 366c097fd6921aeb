// SPDX-License-Identifier: MIT
#pragma once
// The viewer's picture control: a TImage that pushes its own JPEG decode settings into
// every JPEG graphic put into its picture, and into the one it holds when a setting changes.

#include "jpegview/JPEGImage.h"
#include "platform/controls/Image.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

// Called with the change code of the setting that changed.
using TJPEGChangeEvent = std::function<void(uint8_t Val)>;

// The six decode settings. Change codes: GrayScale 1, PixelFormat 2, ProgressiveDisplay 3,
// Performance 4, Scale 5, Smoothing 6.
class TJPEGProperties : public TPersistent {
  public:
    TJPEGProperties() = default;

    bool GrayScale() const { return FGrayScale; }
    void SetGrayScale(bool Value);
    TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    bool ProgressiveDisplay() const { return FProgressiveDisplay; }
    void SetProgressiveDisplay(bool Value);
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance Value);
    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale Value);
    bool Smoothing() const { return FSmoothing; }
    void SetSmoothing(bool Value);

    // Reads the settings of a stored design, each through its setter.
    void ReadDesign(const TDesignValue& Value);

    TJPEGChangeEvent OnChange;

  private:
    template <class T> void Set(T& field, T value, uint8_t code);

    bool FGrayScale = false;
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    bool FProgressiveDisplay = false;
    TJPEGPerformance FPerformance = jpBestQuality;
    TJPEGScale FScale = jsFullSize;
    bool FSmoothing = true;
};

class TFEJpeg : public TImage {
  public:
    explicit TFEJpeg(TComponent* AOwner);
    ~TFEJpeg() override;

    TJPEGProperties* JPEGProperties() const { return FJPEGProperties.get(); }
    // What a JPEG graphic put into the picture now would be decoded with.
    TJPEGDecodeOptions DecodeOptions() const;

    // Installed in the picture's OnChange: pushes the settings into a JPEG graphic, then
    // runs the base control's handling.
    void PictureChanged(TObject* Sender);
    // Installed in the settings' OnChange.
    void PropertiesChanged(uint8_t Val);

    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

    // A picture refused, or failed before its bitmap was made, draws nothing: the control
    // then shows the form's colour, never what a previous picture left on screen.
    void PaintWidget(QPainter& Painter) override;

  private:
    TJPEGImage* Jpeg() const;
    void PaintNothingDrawn(QPainter& Painter);

    bool FUpdating = false;
    std::unique_ptr<TJPEGProperties> FJPEGProperties;
    TNotifyEvent FPrevPictureChange;
};
