// SPDX-License-Identifier: MIT
#pragma once
// The real program in a folder of photographs, for the benchmarks that time the viewer: the
// four windows, "Apri" and the steps as the user's clicks run them, and the paint.

#include <string>
#include <vector>

double Median(std::vector<double> v);
double Percentile90(std::vector<double> v);
double Mean(const std::vector<double>& v);

// Waits until the worker decoding ahead has nothing left to do.
void WaitForWorker();

// The program started in a folder holding the photographs (hard links, named in order),
// the viewer opened with "Apri" and painted.
class TViewerRun {
  public:
    explicit TViewerRun(const std::vector<std::string>& Photos);
    ~TViewerRun();
    TViewerRun(const TViewerRun&) = delete;
    TViewerRun& operator=(const TViewerRun&) = delete;

    // A click on "Successiva" (or "Precedente") until its picture is painted (ms).
    double Step(bool Back);
    // Of the last step: the handler's part (load, fit, hand over), the rest being the paint.
    double LastHandlerMs = 0;
    // The file the next step forward (or back) shows.
    std::string NextFile(bool Back) const;
    std::string File(int Index) const;

    // A click on "Apri" (through the button's click, as the user's) until the viewer has
    // painted its first picture, the window's own events handled as they come (ms).
    double Apri();
    // Of the last "Apri": the click's handler (the window made and shown, the first picture
    // loaded, fitted and handed over); the rest is the window's events and the paint.
    double LastApriHandlerMs = 0;
    // Back to the chooser: the viewer closed, the chooser active.
    static void CloseViewer();
    // Runs the event loop for Ms milliseconds (the user idle).
    static void Idle(double Ms);

    static void Process();
    static void Paint();

  private:
    std::string FFolder, FSaved;
    class TApplication* FApp = nullptr;
};
