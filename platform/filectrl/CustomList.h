// SPDX-License-Identifier: MIT
#pragma once
// A list of byte-string entries drawn by the control, with at most one selected entry: the
// base of the directory list and the file list.

#include "platform/forms/Controls.h"
#include "platform/rtl/Classes.h"

#include <string>
#include <vector>

class QPainter;
class QString;

class TCustomListBox : public TWinControl {
  public:
    explicit TCustomListBox(TComponent* AOwner);

    // The entries, in the order shown. Read-only: each list fills itself.
    const TStringList* Items() const { return &FItems; }
    // -1 when no entry is selected.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    // First entry shown at the top.
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    // The entry under a point of the control, -1 for none.
    int ItemAtPos(int X, int Y) const;
    // Where an entry is drawn, in the control's coordinates.
    TRect ItemRect(int index) const;
    // Entries that fit in the visible area.
    int VisibleCount() const;

    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

    // Layer internals for the list's widget.
    void PaintList(QPainter& Painter);
    bool MoveSelection(int key);
    void SelectAt(int X, int Y);
    // Moves the selection to the next entry, after the selected one and wrapping round,
    // whose shown text begins with `letter`, ignoring case and accents; false when none does.
    bool SelectByLetter(char32_t letter);
    // The entry the focus rectangle is drawn around: the selected one, else the first.
    int FocusIndex() const;
    // The text an entry shows.
    virtual QString ItemText(int Index) const;

  protected:
    QWidget* CreateWidget() override;
    // Draws one entry in `Rect`, its background already filled for its state.
    virtual void DrawItem(QPainter& Painter, int Index, const TRect& Rect, bool Selected);
    // The focus rectangle around the entry drawn in `Rect`.
    static void DrawFocusRect(QPainter& Painter, const TRect& Rect);
    // After the entries were replaced: the scroll range and the picture follow.
    void ItemsChanged();
    void ScrollIntoView(int index);

    TStringList FItems;
    int FItemIndex = -1;
    int FItemHeight = 13; // pixels
    int FTopIndex = 0;
};
