// SPDX-License-Identifier: MIT
#pragma once
// Drives the real forms headless: clicks, double-clicks and keys through Qt's input path,
// a hand-moved clock for timers, and message boxes and modal forms seen and answered from
// inside their own modal loops.

#include "platform/forms/Clock.h"
#include "platform/forms/Forms.h"

#include <functional>
#include <string>
#include <vector>

class THarness {
public:
    THarness();
    ~THarness();
    THarness(const THarness&) = delete;
    THarness& operator=(const THarness&) = delete;

    TApplication& App() { return *FApp; }
    TManualClock& Clock() { return FClock; }

    // Every message box shown so far; each was answered with OK.
    std::vector<TMessageBoxInfo> Boxes;
    // Called inside each message box's loop before it is answered.
    std::function<void(const TMessageBoxInfo&)> OnBox;
    // Acts inside a modal form's loop; when it leaves the form open, OK closes it.
    std::function<void(TForm*)> OnModal;
    std::vector<std::string> BoxTexts() const;

    // Mouse input at a point of the control (its centre by default).
    void Click(TControl* c, TMouseButton b = TMouseButton::mbLeft, int x = -1, int y = -1);
    void Press(TControl* c, TMouseButton b = TMouseButton::mbLeft, int x = -1, int y = -1);
    void Release(TControl* c, TMouseButton b = TMouseButton::mbLeft, int x = -1, int y = -1);
    void MoveMouse(TControl* c, int x, int y, bool leftHeld);
    void DoubleClick(TControl* c, int x = -1, int y = -1);
    // A key (VK_RETURN, VK_TAB, 'A'...) with shift flags (ssAlt...) to the control that has
    // the focus (or to the control given).
    void Key(int vk, TShiftState shift = 0, TControl* to = nullptr);
    void Advance(uint64_t ms) { FClock.Advance(ms); }
    void Process();

private:
    TApplication* FApp = nullptr;
    TManualClock FClock;
};

// A temporary folder removed with everything in it at the end of the test.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::string& Path() const { return FPath; }
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string MakeDir(const std::string& name) const;

private:
    std::string FPath;
};

std::string ReadFileBytes(const std::string& path);
