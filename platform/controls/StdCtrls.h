// SPDX-License-Identifier: MIT
#pragma once
// Labels, push buttons, edit boxes, memos and panels.

#include "platform/forms/Controls.h"

#include <string>
#include <vector>

// Offers the basic form controls. TLabel is drawn directly, while the others wrap a Qt widget made
// in CreateWidget. Property values live in protected fields whose initial values apply until a
// setter or SetDesignProperty changes them. TBitBtn extends TButton: its Click runs the button's
// own click first, and its kind fills in the inherited caption, modal result and default flag.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    void SetCaption(const std::string& value) override;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return FWordWrap; }
    bool Transparent() const { return FTransparent; }
    // The control this label names (its FocusControl); nullptr for none.
    TControl* FocusControl() const;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void PaintWidget(QPainter& Painter) override;

protected:
    // A new font changes the measured text, so an auto-sized label must be fitted again.
    void FontChanged() override { AdjustBounds(); }
    void CreateWnd() override;
    void AdjustBounds();
    // A component name and not a pointer, resolved by FocusControl when asked; empty means none.
    std::string FFocusControl;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    void SetCaption(const std::string& value) override;
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // Answers from FDefault, which SetDefault, the "Default" property and the OK kind can set.
    bool IsDefaultButton() const override { return FDefault; }
    void Click() override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

protected:
    QWidget* CreateWidget() override;
    bool FDefault = false;
    // With mrNone a click leaves the form's modal result untouched.
    TModalResult FModalResult = mrNone;
};

enum class TBitBtnKind { bkCustom, bkOK, bkClose };

// A button with a picture: a custom glyph (with its greyed twin beside it when NumGlyphs is 2)
// or the picture and caption of its kind.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind value);
    // Glyph: a picture among the program's resources (":/resources/apri.png").
    void SetGlyph(const std::string& resource, int numGlyphs);
    const std::string& Glyph() const { return FGlyph; }
    int NumGlyphs() const { return FNumGlyphs; }
    void Click() override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

protected:
    // Must run after a change to the kind, the glyph or the count, since the button's icon is
    // built only here.
    void ApplyGlyph();
    TBitBtnKind FKind = TBitBtnKind::bkCustom;
    // The full resource path, with the ":/" that SetDesignProperty puts in front; empty means the
    // kind's drawn picture is used.
    std::string FGlyph;
    // Number of equal cells side by side in the glyph picture; it is a divisor, so it must be at
    // least 1.
    int FNumGlyphs = 1;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    std::string Text() const;
    void SetText(const std::string& value);
    void SelectAll();
    std::string SelText() const;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

protected:
    QWidget* CreateWidget() override;
    // Follows both SetText and the user's typing, so Text can answer without asking the widget.
    std::string FText;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    const std::vector<std::string>& Lines() const { return FLines; }
    void SetLines(const std::vector<std::string>& lines);
    bool ReadOnly() const { return FReadOnly; }
    bool WordWrap() const { return FWordWrap; }
    bool KeyDown(int Key, TShiftState Shift) override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    // Lines the memo shows at once, from its height and line height.
    int VisibleLineCount() const;

protected:
    QWidget* CreateWidget() override;
    // Pushes the lines, read-only state, wrapping and scroll bar to the widget together; call it
    // after changing one of these fields.
    void Refill();
    std::vector<std::string> FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
    // False still shows a bar when the text needs one; true shows it permanently.
    bool FVerticalScrollBar = false;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TBevelCut BevelInner() const { return FBevelInner; }
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

protected:
    QWidget* CreateWidget() override;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    // Lets the paint code read the bevel fields. The friend is named at global scope, so
    // TPanelWidget has to stay outside the unnamed namespace in the .cpp file, or it would be
    // another class without access.
    friend class TPanelWidget;
};
