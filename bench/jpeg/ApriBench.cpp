// SPDX-License-Identifier: MIT
// The first picture and rapid steps in the real viewer, against the bare libjpeg decode of the
// same file in the same run, each case's runs interleaved with it. Figures are medians (ms,
// ratios). For a full-HD screen run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb
//       build/bench/bench_jpeg --benchmark_filter='Apri|Rapid|Parts'
//
// "Apri" is clicked (through the button's click) on the chooser after the user stayed on it
// for a second (its first picture prepared), at once (nothing prepared: the picture decodes
// beside the window's making and showing), and with the worker off (the viewer as it was
// before decoding ahead: the decode at the first paint); timed until the first picture is
// painted.

#include "BenchSupport.h"
#include "ViewerRun.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "viewer/FImagini.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// The bare decodes of the same file, timed between a case's runs (ms): into a buffer of the
// whole picture (BareMs, the reference of the earlier figures), into a bitmap's storage
// (huge pages), and row by row as djpeg to /dev/null does (the reference measured from
// outside).
struct TBare {
    std::vector<double> Whole, InBitmap, Rows;
    void Run(const std::string& File) {
        WaitForWorker();
        double t = NowMs();
        benchmark::DoNotOptimize(BareDecode(File, false));
        Whole.push_back(NowMs() - t);
        t = NowMs();
        benchmark::DoNotOptimize(BareDecode(File, true));
        InBitmap.push_back(NowMs() - t);
        t = NowMs();
        benchmark::DoNotOptimize(BareDecodeRows(File));
        Rows.push_back(NowMs() - t);
    }
    // Each case's median in ms and against the three references.
    void Report(benchmark::State& State, const char* Name, const std::vector<double>& Ms) const {
        const std::string name = Name;
        State.counters[name + "Ms"] = Median(Ms);
        State.counters[name + "Ratio"] = Median(Ms) / Median(Whole);
        State.counters[name + "RatioInBitmap"] = Median(Ms) / Median(InBitmap);
        State.counters[name + "RatioRows"] = Median(Ms) / Median(Rows);
    }
    void ReportBare(benchmark::State& State) const {
        State.counters["BareMs"] = Median(Whole);
        State.counters["BareInBitmapMs"] = Median(InBitmap);
        State.counters["BareRowsMs"] = Median(Rows);
    }
};

// The values of a case, in the order measured, for the label (ms).
std::string List(const char* Name, const std::vector<double>& Ms) {
    std::string text = std::string(Name) + ":";
    for (const double v : Ms)
        text += " " + std::to_string(std::lround(v));
    return text + " ";
}

std::vector<std::string> Photos24MP() {
    std::vector<std::string> photos;
    for (unsigned seed : {1u, 2u, 3u, 5u})
        photos.push_back(MakePhoto(6000, 4000, false, seed));
    return photos;
}

void BM_Apri24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    const std::string first = run.File(0);
    TBare bare;
    std::vector<double> idle, atOnce, today, idleHandler, atOnceHandler, todayHandler;
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            // After a second on the chooser.
            TViewerRun::CloseViewer();
            TViewerRun::Idle(1000);
            bare.Run(first);
            idle.push_back(run.Apri());
            idleHandler.push_back(run.LastApriHandlerMs);

            // Pressed at once: nothing prepared, the worker idle.
            TViewerRun::CloseViewer();
            JPEGPrefetcher().Drop();
            bare.Run(first);
            atOnce.push_back(run.Apri());
            atOnceHandler.push_back(run.LastApriHandlerMs);

            // Without the worker.
            TViewerRun::CloseViewer();
            JPEGPrefetcher().SetEnabled(false);
            bare.Run(first);
            today.push_back(run.Apri());
            todayHandler.push_back(run.LastApriHandlerMs);
            JPEGPrefetcher().SetEnabled(true);
        }
    }
    bare.ReportBare(state);
    bare.Report(state, "Idle", idle);
    bare.Report(state, "AtOnce", atOnce);
    bare.Report(state, "WithoutWorker", today);
    state.counters["IdleHandlerMs"] = Median(idleHandler);
    state.counters["AtOnceHandlerMs"] = Median(atOnceHandler);
    state.counters["WithoutWorkerHandlerMs"] = Median(todayHandler);
    state.SetLabel(List("idle", idle) + List("atOnce", atOnce) + List("without", today) +
                   List("rows", bare.Rows));
}

// Clicking "Successiva" as fast as the viewer takes it through 24-megapixel pictures: each
// click right after the last step's paint. Painted steps per second, with decoding ahead and
// without, in alternating blocks of 12 steps, and what the bare decode alone would allow.
void BM_Rapid24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    TBare bare;
    std::vector<double> ahead, today;
    // The process's peak while stepping with decoding ahead, against one 24 MP bitmap (MiB).
    double peak = 0;
    const double bitmapMiB = 6000.0 * 4000.0 * 3.0 / (1024.0 * 1024.0);
    for (auto _ : state) {
        for (int block = 0; block < 8; ++block) {
            const bool on = block % 2 == 0;
            JPEGPrefetcher().SetEnabled(on);
            bare.Run(run.NextFile(false));
            ResetPeak();
            const int steps = 12;
            const double t = NowMs();
            for (int i = 0; i < steps; ++i)
                run.Step(false);
            (on ? ahead : today).push_back(steps * 1000.0 / (NowMs() - t));
            if (on)
                peak = std::max(peak, double(PeakResidentBytes()) / (1024.0 * 1024.0));
        }
        JPEGPrefetcher().SetEnabled(true);
    }
    bare.ReportBare(state);
    state.counters["AheadStepsPerS"] = Median(ahead);
    state.counters["WithoutWorkerStepsPerS"] = Median(today);
    state.counters["BareRowsDecodesPerS"] = 1000.0 / Median(bare.Rows);
    state.counters["BareInBitmapDecodesPerS"] = 1000.0 / Median(bare.InBitmap);
    state.counters["Helped"] = double(JPEGPrefetcher().Helped());
    state.counters["AheadPeakRssMiB"] = peak;
    state.counters["BitmapMiB"] = bitmapMiB;
    std::string label = "ahead:";
    for (const double v : ahead)
        label += " " + std::to_string(v).substr(0, 4);
    label += " without:";
    for (const double v : today)
        label += " " + std::to_string(v).substr(0, 4);
    state.SetLabel(label);
}

// The parts of a picture's way to the screen that the program controls, for a 24-megapixel
// picture in the maximized viewer: the step's handler (load, fit, hand over), the stretch of
// the decoded bitmap to the fitted size, and a paint of the stretched pixels; against the bare
// decode.
void BM_Parts24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    TBare bare;
    std::vector<double> handler, stretch, paint;
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            bare.Run(run.NextFile(false));
            run.Step(false);
            handler.push_back(run.LastHandlerMs);
            const auto* shown =
                dynamic_cast<const TJPEGImage*>(FormImages->Immagine->Picture()->Graphic());
            if (!shown || !shown->DecodedBitmap())
                continue;
            const TBitmap& bitmap = *shown->DecodedBitmap();
            const int w = FormImages->Immagine->Width();
            const int h = FormImages->Immagine->Height();
            TCanvas canvas(nullptr, w, h); // a cache of its own, empty: the stretch is done
            const double s = NowMs();
            canvas.StretchBlt(Rect(0, 0, w, h), bitmap);
            stretch.push_back(NowMs() - s);
            const double p = NowMs();
            TViewerRun::Paint(); // the control's own cache is filled: a copy of its pixels
            paint.push_back(NowMs() - p);
        }
    }
    bare.ReportBare(state);
    bare.Report(state, "Handler", handler);
    bare.Report(state, "Stretch", stretch);
    bare.Report(state, "Paint", paint);
}

} // namespace

BENCHMARK(BM_Apri24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rapid24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parts24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
