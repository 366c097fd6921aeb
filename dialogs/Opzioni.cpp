// SPDX-License-Identifier: MIT
#include "dialogs/Opzioni.h"

#include "viewer/FImagini.h"

#include <cstdint>
#include <limits>

TFormOpzioni* FormOpzioni = nullptr;

namespace {

// The timer counts unsigned 32-bit milliseconds: seconds beyond what fits are held at the
// largest whole number of seconds that does (4294967 s), and a negative count gives 0, with
// which the timer does not tick.
uint32_t IntervalMs(int32_t seconds) {
    constexpr uint32_t kMaxSeconds = std::numeric_limits<uint32_t>::max() / 1000;
    if (seconds <= 0)
        return 0;
    const uint32_t s = static_cast<uint32_t>(seconds);
    return (s > kMaxSeconds ? kMaxSeconds : s) * 1000;
}

} // namespace

TFormOpzioni::TFormOpzioni(TComponent* AOwner) : TForm(AOwner, ":/dialogs/Opzioni.form") {
    Field("SpinButton1", SpinButton1);
    Field("Edit1", Edit1);
    Field("Label1", Label1);
    Field("BitBtn1", BitBtn1);
    Handler("SpinButton1DownClick", TNotifyEvent([this](TObject* s) { SpinButton1DownClick(s); }));
    Handler("SpinButton1UpClick", TNotifyEvent([this](TObject* s) { SpinButton1UpClick(s); }));
}

void TFormOpzioni::SpinButton1DownClick(TObject*) {
    int32_t n = StrToInt(Edit1->Text());
    if (n > 1)
        --n;
    Edit1->SetText(IntToStr(n));
    FormImages->Timer1->SetInterval(IntervalMs(n));
}

void TFormOpzioni::SpinButton1UpClick(TObject*) {
    int32_t n = StrToInt(Edit1->Text());
    // The top of the range stays where it is rather than wrapping round.
    if (n < std::numeric_limits<int32_t>::max())
        ++n;
    Edit1->SetText(IntToStr(n));
    FormImages->Timer1->SetInterval(IntervalMs(n));
}
