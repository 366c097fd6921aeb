// SPDX-License-Identifier: MIT
#pragma once
// The picture control: shows its picture's graphic at its own size (clipped), centred, or
// stretched over the whole control.

#include "platform/forms/Controls.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"

#include <memory>

class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() const { return FPicture.get(); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);

    // Where the graphic goes, in client coordinates.
    TRect DestRect() const;
    // True when the picture covers the whole control, so nothing behind it shows.
    bool Opaque() const { return FOpaque; }

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

    // Draws the picture; a decode error leaves here and is reported after the paint.
    virtual void Paint(TCanvas& Canvas);
    void PaintWidget(QPainter& Painter) override;
    // The stretched pixels kept for the current size (tests and benchmarks look at it).
    const TStretchCache& StretchCache() const { return FStretchCache; }

  protected:
    // The picture's change handling: works out opacity, settles the palette mark and asks
    // for a repaint. Never decodes.
    void PictureChanged(TObject* Sender);

  private:
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FOpaque = false;
    TStretchCache FStretchCache;
};
