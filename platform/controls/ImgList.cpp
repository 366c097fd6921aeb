// SPDX-License-Identifier: MIT
#include "platform/controls/ImgList.h"

#include "platform/rtl/SysUtils.h"

#include <QPixmap>

// Serves equal cells cut from one strip pixmap held in FStrip. The number of cells is not stored:
// Count works it out from the strip and FWidth on each call, and Glyph checks its index against
// that, so a new width or strip changes which indexes are valid.
TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() = default;

int TImageList::Count() const {
    // Whole cells only: a strip 100 pixels wide with FWidth 16 gives 6.
    return !FStrip || FWidth <= 0 ? 0 : FStrip->width() / FWidth;
}

void TImageList::LoadStrip(const std::string& resource) {
    auto strip = std::make_unique<QPixmap>(QString::fromStdString(resource));
    // Checked before the move below, so a failed load keeps the earlier strip.
    if (strip->isNull())
        throw EInvalidGraphic("Picture " + resource + " not found");
    FStrip = std::move(strip);
}

QPixmap TImageList::Glyph(int index) const {
    if (index < 0 || index >= Count())
        return QPixmap();
    return FStrip->copy(index * FWidth, 0, FWidth, FHeight);
}

void TImageList::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Width") FWidth = Value.AsInt();
    else if (Name == "Height") FHeight = Value.AsInt();
    else if (Name == "Strip") LoadStrip(":/" + Value.AsString());
    else TComponent::SetDesignProperty(Name, Value);
}
