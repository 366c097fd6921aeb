// SPDX-License-Identifier: MIT
#include "platform/graphics/Graphics.h"

#include "platform/graphics/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QGuiApplication>
#include <QScreen>

void TGraphic::Assign(const TGraphic& Source) {
    throw EConvertError(std::string("Cannot assign a ") + Source.ClassName() + " to a " +
                        ClassName());
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName);
    LoadFromStream(stream);
}

void TGraphic::LoadFromStream(TStream&) {
    throw EInvalidGraphic(std::string("Cannot load a ") + ClassName() + " from a stream");
}

void TGraphic::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Changed(this);
    }
}

void TGraphic::Changed(TObject*) {
    // Set before the handler runs, so OnChange already finds Modified() true.
    FModified = true;
    if (OnChange)
        OnChange(this);
}

TPicture::~TPicture() {
    // The handler captured this picture, so it is detached before FGraphic is destroyed.
    if (FGraphic)
        FGraphic->OnChange = nullptr;
}

void TPicture::SetGraphic(const TGraphic* Source) {
    // Built in a local, so an Assign that throws leaves the held graphic in place and OnChange
    // silent. Source may even be the graphic held here.
    std::unique_ptr<TGraphic> made;
    if (Source) {
        made = Source->NewInstance();
        made->Assign(*Source);
        // Hooked up only after Assign, so that changes raised while copying are not forwarded and
        // the assignment reports once, through the last call here.
        made->OnChange = [this](TObject* Sender) { Changed(Sender); };
    }
    // The previous graphic goes only once its successor is complete.
    FGraphic = std::move(made);
    Changed(this);
}

void TPicture::Changed(TObject*) {
    if (OnChange)
        OnChange(this);
}

namespace {
int ScreenBitsOverride = 0;
}

int ScreenBitsPerPixel() {
    if (ScreenBitsOverride > 0)
        return ScreenBitsOverride;
    // With a plain QCoreApplication, or none, the cast gives null and the depth falls back to 32.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->depth();
    return 32;
}

void SetScreenBitsPerPixel(int Bits) {
    ScreenBitsOverride = Bits > 0 ? Bits : 0;
}
