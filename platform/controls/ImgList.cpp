#include "platform/controls/ImgList.h"

#include "platform/rtl/SysUtils.h"

#include <QPixmap>

int TImageList::Count() const {
    const QPixmap all(QString::fromStdString(FStrip));
    return all.isNull() || FWidth <= 0 ? 0 : all.width() / FWidth;
}

void TImageList::LoadStrip(const std::string& resource) {
    if (QPixmap(QString::fromStdString(resource)).isNull())
        throw EInvalidGraphic("Picture " + resource + " not found");
    FStrip = resource;
}

QPixmap TImageList::Glyph(int index) const {
    if (index < 0 || index >= Count())
        return QPixmap();
    const QPixmap all(QString::fromStdString(FStrip));
    return all.copy(index * FWidth, 0, FWidth, FHeight);
}

void TImageList::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Width") FWidth = Value.AsInt();
    else if (Name == "Height") FHeight = Value.AsInt();
    else if (Name == "Strip") LoadStrip(":/" + Value.AsString());
    else TComponent::SetDesignProperty(Name, Value);
}
