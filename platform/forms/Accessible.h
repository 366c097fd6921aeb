// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader learns of the layer's controls: their roles, names, states and actions,
// and the events that tell it when these change. Controls drawn by the layer itself (lists,
// labels, the toolbar, the spin button, forms) get interfaces of their own; the Qt widgets a
// control wraps keep Qt's and take their name and description from the control.

class QWidget;
class TControl;
class TCustomListBox;
class TLabel;

// Puts the layer's interfaces in front of Qt's own. Called when a control makes its widget,
// so it comes after the application installed the stock ones.
void InstallAccessibility();

// The widget the control just made is known as the control's now.
void AdoptWidget(TControl* Control, QWidget* Widget);

// The control's hint as its description; a control without text of its own (a toolbar
// button) is also named by it.
void ApplyAccessibleTexts(TControl* Control);

// The selected entry moved from `Old` (-1 for none): the list reports the new selection, and
// the entry the focus now sits on when the list has the focus.
void NotifyListSelection(TCustomListBox* List, int Old);

// The list took the focus: the entry the focus sits on.
void NotifyListFocus(TCustomListBox* List);

// The list's entries were replaced.
void NotifyListItems(TCustomListBox* List);

// The label's text changed; the control it names follows.
void NotifyLabelText(TLabel* Label);
