// SPDX-License-Identifier: MIT
#pragma once
// Graphics of the component layer: the abstract graphic, the picture that holds one, palettes
// and the screen's colour depth.

#include "platform/rtl/Types.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TStream;

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPalette = std::vector<TPaletteEntry>;

// A picture that can draw itself: a bitmap, a JPEG image...
class TGraphic : public TPersistent {
  public:
    TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    // Draws the whole graphic scaled into Rect.
    virtual void Draw(TCanvas& Canvas, const TRect& Rect) = 0;
    // A new, empty graphic of the same class, with that class's defaults.
    virtual std::unique_ptr<TGraphic> NewInstance() const = 0;
    // Takes over Source's content; raises EConvertError for a class it cannot take.
    virtual void Assign(const TGraphic& Source);
    virtual const char* ClassName() const = 0;

    // Opens the file by its name (relative to the current directory), reads it through
    // LoadFromStream and closes it again. Raises "Cannot open file %s" when it cannot open it.
    virtual void LoadFromFile(const std::string& FileName);
    virtual void LoadFromStream(TStream& Stream);

    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    // The colours the graphic draws with when it uses a palette; nullptr for none.
    virtual const TPalette* Palette() const { return nullptr; }
    bool PaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool Value) { FPaletteModified = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // Raised with the graphic as sender whenever its look changes.
    TNotifyEvent OnChange;

  protected:
    virtual void Changed(TObject* Sender);

    bool FTransparent = false;
    bool FPaletteModified = false;
    bool FModified = false;
};

// Holds one graphic of its own. Assigning a graphic makes a new one of the same class that
// takes over the source's content; the picture forwards that graphic's change notification
// as its own, with itself as sender.
class TPicture : public TPersistent {
  public:
    TPicture() = default;
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // nullptr empties the picture.
    void SetGraphic(const TGraphic* Source);
    void Assign(const TGraphic* Source) { SetGraphic(Source); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    TNotifyEvent OnChange;

  private:
    void Changed(TObject* Sender);

    std::unique_ptr<TGraphic> FGraphic;
};

// Bits per pixel of the screen (times colour planes). Tests can pretend another depth;
// 0 goes back to asking the screen.
int ScreenBitsPerPixel();
void SetScreenBitsPerPixel(int Bits);
