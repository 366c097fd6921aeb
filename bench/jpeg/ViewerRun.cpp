// SPDX-License-Identifier: MIT
#include "ViewerRun.h"

#include "BenchSupport.h"
#include "app/Direct.h"
#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "jpegview/JPEGImage.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MountTable.h"
#include "platform/os/PosixFileSystem.h"
#include "viewer/FImagini.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the viewer in-process for benchmarks: photographs are linked into a temporary folder, which
// becomes the current directory, then the forms are created and the first picture is opened. Steps
// and openings call the click handlers directly and time them together with the painting that
// follows, keeping the handler's share in its own field. The forms and the current directory are
// global to the process, so one run must end before another starts.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // An even count takes the upper middle value: 1, 2, 3, 4 gives 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The index rounds down: 20 samples give index 18, the second largest.
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

void WaitForWorker() {
    while (!JPEGPrefetcher().Idle())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TViewerRun::TViewerRun(const std::vector<std::string>& Photos) {
    char tmpl[] = "/tmp/pictavo-bench-viewer-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    FFolder = tmpl;
    for (size_t i = 0; i < Photos.size(); ++i) {
        char name[32];
        // Zero padding keeps name order equal to the order of Photos, and File() rebuilds the same
        // name from an index.
        std::snprintf(name, sizeof name, "/%04zu.jpg", i);
        std::error_code error;
        // Linking fails across file systems; the copy then stands in, and throws if it fails too.
        fs::create_hard_link(Photos[i], FFolder + name, error);
        if (error)
            fs::copy_file(Photos[i], FFolder + name);
    }
    // Taken before the chdir below, so the destructor can go back.
    FSaved = fs::current_path().string();
    if (chdir(FFolder.c_str()) != 0)
        std::abort();
    InstallFileSystem(std::make_unique<TPosixFileSystem>(SystemDrives()));
    FApp = new TApplication();
    FApp->Initialize();
    FApp->SetTitle("ZRV Pictavo 1.0");
    FApp->CreateForm(FormApri);
    FApp->CreateForm(FormImages);
    FApp->CreateForm(FormOpzioni);
    FApp->CreateForm(AboutBox);
    FApp->ShowMainForm();
    Process();
    Apri();
}

TViewerRun::~TViewerRun() {
    delete FApp;
    QCoreApplication::processEvents();
    // Leaves the folder before it is removed, falling back to the root if the saved directory is
    // gone.
    if (chdir(FSaved.c_str()) != 0 && chdir("/") != 0) {
    }
    fs::remove_all(FFolder);
}

double TViewerRun::Step(bool Back) {
    const double t = NowMs();
    if (Back)
        FormImages->TBtnIndietroClick(nullptr);
    else
        FormImages->TBtnAvantiClick(nullptr);
    LastHandlerMs = NowMs() - t;
    Paint();
    return NowMs() - t;
}

std::string TViewerRun::NextFile(bool Back) const {
    const int32_t n = ImageNames->Count();
    // Adding n keeps the step back from going negative: from 0 of 5, (0 + 4) % 5 is 4.
    const int32_t i = Back ? (CurrentIndex + n - 1) % n : (CurrentIndex + 1) % n;
    return File(i);
}

std::string TViewerRun::File(int Index) const {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.jpg", Index);
    return FFolder + name;
}

double TViewerRun::Apri() {
    const double t = NowMs();
    FormApri->BtnApri->OnClick(FormApri->BtnApri);
    LastApriHandlerMs = NowMs() - t;
    // The first paint comes with the window's expose; the picture is decoded (or taken) in it.
    auto painted = [] {
        const auto* shown =
            dynamic_cast<const TJPEGImage*>(FormImages->Immagine->Picture()->Graphic());
        return shown && shown->DecodedBitmap();
    };
    // Gives up after ten seconds, so a picture that never decodes cannot hang the run.
    while (!painted() && NowMs() - t < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // A decode that outlasted the paint's patience went on behind: its repaint is queued.
    QCoreApplication::processEvents();
    return NowMs() - t;
}

void TViewerRun::CloseViewer() {
    FormImages->Close();
    // Back on the chooser, as the window manager makes it active once the viewer is gone.
    FormApri->Show();
    Process();
}

void TViewerRun::Idle(double Ms) {
    const double until = NowMs() + Ms;
    while (NowMs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TViewerRun::Process() {
    // Several rounds, since handling one event may post others.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void TViewerRun::Paint() {
    // A window repaints only once the input waiting for it has run, from the event loop, so
    // the repaint asked for here comes with the loop's next round.
    FormImages->Immagine->Widget()->repaint();
    QCoreApplication::processEvents();
    // A decode that outlasts a draw's patience goes on behind the paint, which shows what the
    // control showed before: the step's picture is painted once the decode is in.
    const auto* shown = dynamic_cast<const TJPEGImage*>(FormImages->Immagine->Picture()->Graphic());
    if (!shown || !shown->DecodePending())
        return;
    while (shown->DecodePending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}
