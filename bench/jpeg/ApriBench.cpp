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

#include <QCoreApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

std::vector<std::string> Photos24MP() {
    std::vector<std::string> photos;
    for (unsigned seed : {1u, 2u, 3u, 5u})
        photos.push_back(MakePhoto(6000, 4000, false, seed));
    return photos;
}

void BM_Apri24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    const std::string first = run.File(0);
    std::vector<double> bare, idle, atOnce, today, idleHandler, atOnceHandler, todayHandler;
    auto bareDecode = [&] {
        WaitForWorker();
        const double t = NowMs();
        benchmark::DoNotOptimize(BareDecode(first, false));
        bare.push_back(NowMs() - t);
    };
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            // After a second on the chooser.
            TViewerRun::CloseViewer();
            TViewerRun::Idle(1000);
            WaitForWorker();
            bareDecode();
            idle.push_back(run.Apri());
            idleHandler.push_back(run.LastApriHandlerMs);

            // Pressed at once: nothing prepared, the worker idle.
            TViewerRun::CloseViewer();
            JPEGPrefetcher().Drop();
            WaitForWorker();
            bareDecode();
            atOnce.push_back(run.Apri());
            atOnceHandler.push_back(run.LastApriHandlerMs);

            // Without the worker.
            TViewerRun::CloseViewer();
            JPEGPrefetcher().SetEnabled(false);
            WaitForWorker();
            bareDecode();
            today.push_back(run.Apri());
            todayHandler.push_back(run.LastApriHandlerMs);
            JPEGPrefetcher().SetEnabled(true);
        }
    }
    const double b = Median(bare);
    state.counters["BareMs"] = b;
    state.counters["IdleMs"] = Median(idle);
    state.counters["IdleRatio"] = Median(idle) / b;
    state.counters["IdleHandlerMs"] = Median(idleHandler);
    state.counters["AtOnceMs"] = Median(atOnce);
    state.counters["AtOnceRatio"] = Median(atOnce) / b;
    state.counters["AtOnceHandlerMs"] = Median(atOnceHandler);
    state.counters["WithoutWorkerMs"] = Median(today);
    state.counters["WithoutWorkerRatio"] = Median(today) / b;
    state.counters["WithoutWorkerHandlerMs"] = Median(todayHandler);
}

// Clicking "Successiva" as fast as the viewer takes it through 24-megapixel pictures: each
// click right after the last step's paint. Painted steps per second, with decoding ahead and
// without, in alternating blocks of 12 steps, and what the bare decode alone would allow.
void BM_Rapid24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    std::vector<double> ahead, today, bare;
    for (auto _ : state) {
        for (int block = 0; block < 8; ++block) {
            const bool on = block % 2 == 0;
            JPEGPrefetcher().SetEnabled(on);
            WaitForWorker();
            const std::string file = run.NextFile(false);
            const double b = NowMs();
            benchmark::DoNotOptimize(BareDecode(file, false));
            bare.push_back(NowMs() - b);
            const int steps = 12;
            const double t = NowMs();
            for (int i = 0; i < steps; ++i)
                run.Step(false);
            (on ? ahead : today).push_back(steps * 1000.0 / (NowMs() - t));
        }
        JPEGPrefetcher().SetEnabled(true);
    }
    state.counters["BareDecodesPerS"] = 1000.0 / Median(bare);
    state.counters["AheadStepsPerS"] = Median(ahead);
    state.counters["WithoutWorkerStepsPerS"] = Median(today);
    state.counters["AheadShareOfBare"] = Median(ahead) * Median(bare) / 1000.0;
    state.counters["Helped"] = double(JPEGPrefetcher().Helped());
}

// The parts of a picture's way to the screen that the program controls, for a 24-megapixel
// picture in the maximized viewer: the step's handler (load, fit, hand over), the stretch of
// the decoded bitmap to the fitted size, and a paint of the stretched pixels; against the bare
// decode.
void BM_Parts24MP(benchmark::State& state) {
    TViewerRun run(Photos24MP());
    std::vector<double> bare, handler, stretch, paint;
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            WaitForWorker();
            const std::string file = run.NextFile(false);
            const double b = NowMs();
            benchmark::DoNotOptimize(BareDecode(file, false));
            bare.push_back(NowMs() - b);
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
    const double b = Median(bare);
    state.counters["BareMs"] = b;
    state.counters["HandlerMs"] = Median(handler);
    state.counters["StretchMs"] = Median(stretch);
    state.counters["PaintMs"] = Median(paint);
    state.counters["HandlerRatio"] = Median(handler) / b;
    state.counters["StretchRatio"] = Median(stretch) / b;
    state.counters["PaintRatio"] = Median(paint) / b;
}

} // namespace

BENCHMARK(BM_Apri24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rapid24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parts24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
