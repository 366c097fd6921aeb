// SPDX-License-Identifier: MIT
#pragma once
// What a draw that waits for long work (a picture decoding on another thread) needs so that
// the program stays alive meanwhile: the user's input held back in order until the work is
// done, and a way for the painting thread to look for the result.
//
// While a hold is taken, presses, releases, moves, the wheel, keys and the shortcuts they
// make, and the timers' ticks, wait in the order they came; the windows go on repainting,
// the window manager's pings are answered and close boxes work. When the last hold ends the
// waiting input runs in that order, one event at a time and before the next repaint, as it
// would after a slow paint; input that comes meanwhile queues behind it. A press or release
// on a control that ends the program (the main window's Close) is not held back.

#include <functional>
#include <memory>

class QEvent;
class QObject;

// Holds the user's input back for as long as it lives.
class TInputHold {
  public:
    TInputHold();
    ~TInputHold();
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

  private:
    struct TToken;
    std::unique_ptr<TToken> FToken;
};

// A hold is taken, or held input still waits to run.
bool InputHeld();
// Events held back so far that have not run yet (tests look at it).
int HeldInputCount();

// Whether there is an event loop to poll on.
bool PaintThreadRunning();
// On the thread that paints (the user-interface thread): calls Step every IntervalMs (ms)
// until it returns true. Work on another thread is looked at this way, under its own lock,
// so that no other thread ever touches the event loop.
void PollOnPaintThread(int IntervalMs, std::function<bool()> Step);

// Layer internal: from now on a window repaints only once the input waiting for it has run.
void PaintAfterPendingInput();
// Layer internal: events of this type (a timer's tick) wait like input.
void HoldEventType(int Type);
// Layer internal: input that a hold lets through (the press on a control that ends the
// program), asked of each event aimed at a window.
void SetInputHoldPass(std::function<bool(QObject* Window, QEvent* Event)> Pass);
