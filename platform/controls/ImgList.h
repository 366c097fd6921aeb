// SPDX-License-Identifier: MIT
#pragma once
// A list of same-sized glyphs, stored as one strip picture among the program's resources.

#include "platform/rtl/Classes.h"

#include <memory>
#include <string>

class QPixmap;

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner);
    ~TImageList() override;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const;
    // Loads the strip (":/resources/toolbar.png"): glyph i is the i-th Width-wide cell.
    void LoadStrip(const std::string& resource);
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

    // Layer internal: glyph i, or an empty pixmap for an index outside the list.
    QPixmap Glyph(int index) const;

private:
    int FWidth = 16;
    int FHeight = 16;
    std::unique_ptr<QPixmap> FStrip; // read once from the resources
};
