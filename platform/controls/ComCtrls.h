// SPDX-License-Identifier: MIT
#pragma once
// The toolbar and its items: push buttons, check buttons and separators, with glyphs from an
// image list. Items sit side by side from the left, 2 pixels below the toolbar's top, and
// wrap to a new row when they do not fit.

#include "platform/forms/Controls.h"

class TImageList;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator };

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);
    int ButtonWidth() const { return FButtonWidth; }
    int ButtonHeight() const { return FButtonHeight; }
    TImageList* Images() const;
    bool Flat() const { return FFlat; }
    // Places the items in their rows.
    void ArrangeItems();
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void Resized() override { ArrangeItems(); }

protected:
    QWidget* CreateWidget() override;
    void CreateWnd() override;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    int FBorderWidth = 0;
    bool FEdgeTop = false;
    bool FFlat = true;
    bool FWrapable = true;
    std::string FImagesName;
    friend class TToolBarWidget;
};

class TToolButton : public TControl {
public:
    explicit TToolButton(TComponent* AOwner);
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    void SetParent(TWinControl* AParent) override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

    // Layer internal: the glyph from the toolbar's image list.
    void ApplyGlyph();

protected:
    QWidget* CreateWidget() override;
    TToolButtonStyle FStyle = TToolButtonStyle::tbsButton;
    bool FDown = false;
    int FImageIndex = -1;
};
