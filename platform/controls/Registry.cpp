// SPDX-License-Identifier: MIT
// The classes of the layer that a stored design may name.
#include "platform/controls/Spin.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Image.h"
#include "platform/controls/LinkLabel.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "platform/filectrl/FileCtrl.h"
#include "platform/forms/Design.h"

// Ties class names to component types so that a design can create them by name, once per run: a
// static flag turns later calls into no-ops. The file controls are added through their own
// function.
void RegisterStandardClasses() {
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call returns at once. The flag has no lock, so
    // first calls must not overlap on two threads.
    done = true;
    // The string is what designs are matched by; it must stay the same even if the C++ type is
    // renamed.
    RegisterComponentClass<TLabel>("TLabel");
    RegisterComponentClass<TButton>("TButton");
    RegisterComponentClass<TBitBtn>("TBitBtn");
    RegisterComponentClass<TEdit>("TEdit");
    RegisterComponentClass<TMemo>("TMemo");
    RegisterComponentClass<TPanel>("TPanel");
    RegisterComponentClass<TTimer>("TTimer");
    RegisterComponentClass<TLMDSimpleLabel>("TLMDSimpleLabel");
    RegisterComponentClass<TImage>("TImage");
    RegisterFileControls();
    RegisterComponentClass<TToolBar>("TToolBar");
    RegisterComponentClass<TToolButton>("TToolButton");
    RegisterComponentClass<TImageList>("TImageList");
    RegisterComponentClass<TSpinButton>("TSpinButton");
}
