// SPDX-License-Identifier: MIT
// Stepping in the real viewer: the program's four windows over a folder of photographs, a
// click on "Successiva" or "Precedente" (its handler) and the control's paint, timed from the
// click to the painted picture; with the next picture decoded ahead and without, against the
// bare libjpeg decode of the same file in the same run. Figures are medians (ms, ratios).
// For a full-HD screen run it under Xvfb:
//   xvfb-run -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb
//       build/bench/bench_jpeg --benchmark_filter='Step|Browse300|BrowseMemory1000' 

#include "BenchSupport.h"
#include "ViewerRun.h"
#include "jpegview/JPEGPrefetch.h"
#include "viewer/FImagini.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// A 24-megapixel step: prepared (the worker done), unprepared (the step goes the other way
// than the one prepared), rapid (right after the last step's paint, the worker under way),
// with nothing prepared at all, and with the worker switched off (the viewer as it was);
// each against the bare decode of its file.
void BM_Step24MP(benchmark::State& state) {
    std::vector<std::string> photos;
    for (unsigned seed : {1u, 2u, 3u, 5u})
        photos.push_back(MakePhoto(6000, 4000, false, seed));
    TViewerRun run(photos);
    std::vector<double> bare, bareInBitmap, prepared, unprepared, rapid, nothing, today,
        preparedHandler;
    // The bare decode runs while the worker is idle; a rapid step comes first.
    auto step = [&](bool back, std::vector<double>& into, bool rapidly) {
        const std::string file = run.NextFile(back);
        if (rapidly)
            into.push_back(run.Step(back));
        WaitForWorker();
        const double t = NowMs();
        benchmark::DoNotOptimize(BareDecode(file));
        bare.push_back(NowMs() - t);
        const double u = NowMs();
        benchmark::DoNotOptimize(BareDecode(file, true));
        bareInBitmap.push_back(NowMs() - u);
        if (!rapidly)
            into.push_back(run.Step(back));
        if (&into == &prepared)
            preparedHandler.push_back(run.LastHandlerMs);
    };
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            step(false, prepared, false);
            step(true, unprepared, false); // the worker prepared the one ahead
            step(true, prepared, false);
            step(false, unprepared, false);
            step(false, rapid, true);
            WaitForWorker();
            JPEGPrefetcher().Drop();
            step(false, nothing, false);
            JPEGPrefetcher().SetEnabled(false);
            step(false, today, false);
            JPEGPrefetcher().SetEnabled(true);
        }
    }
    const double b = Median(bare);
    state.counters["BareMs"] = b;
    state.counters["BareInBitmapMs"] = Median(bareInBitmap);
    state.counters["PreparedMs"] = Median(prepared);
    state.counters["PreparedRatio"] = Median(prepared) / b;
    state.counters["PreparedLoadMs"] = Median(preparedHandler);
    state.counters["UnpreparedMs"] = Median(unprepared);
    state.counters["UnpreparedRatio"] = Median(unprepared) / b;
    state.counters["RapidRatio"] = Median(rapid) / b;
    state.counters["NothingPreparedRatio"] = Median(nothing) / b;
    state.counters["WithoutWorkerRatio"] = Median(today) / b;
}

// Browsing 300 pictures of 2 to 5 megapixels, pausing after each step until the worker is
// done (and as long without it): click to painted picture, with decoding ahead and without
// (today's viewer), in alternating blocks of 30 steps.
void BM_Browse300(benchmark::State& state) {
    std::vector<std::string> photos;
    photos.reserve(60);
    for (unsigned i = 0; i < 60; ++i) {
        const int w = 1600 + int(i % 6) * 200; // 1600 x 1200 (1.9 MP) to 2600 x 1950 (5 MP)
        photos.push_back(MakePhoto(w, w * 3 / 4, i % 5 == 4, 100 + i));
    }
    std::vector<std::string> folder;
    folder.reserve(300);
    for (int i = 0; i < 300; ++i)
        folder.push_back(photos[size_t(i) % photos.size()]);
    TViewerRun run(folder);
    std::vector<double> ahead, today;
    for (auto _ : state) {
        for (int block = 0; block < 20; ++block) {
            const bool on = block % 2 == 0;
            JPEGPrefetcher().SetEnabled(on);
            // The first step of a block has its picture prepared too.
            const auto* shown =
                dynamic_cast<const TJPEGImage*>(FormImages->Immagine->Picture()->Graphic());
            if (on && shown)
                JPEGPrefetcher().Request(run.NextFile(false), *shown);
            for (int i = 0; i < 30; ++i) {
                WaitForWorker();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                (on ? ahead : today).push_back(run.Step(false));
            }
        }
        JPEGPrefetcher().SetEnabled(true);
    }
    state.counters["TodayMeanMs"] = Mean(today);
    state.counters["TodayP90Ms"] = Percentile90(today);
    state.counters["AheadMeanMs"] = Mean(ahead);
    state.counters["AheadP90Ms"] = Percentile90(ahead);
    state.counters["MeanShare"] = Mean(ahead) / Mean(today);
    state.counters["P90Share"] = Percentile90(ahead) / Percentile90(today);
}

// Memory while browsing 1,000 pictures with decoding ahead: resident size after 10, 100 and
// 1,000 steps. The first few dozen steps still grow the heap to its working size (fonts,
// the stretch buffers, the allocator's arenas); from there on it must stay flat.
void BM_BrowseMemory1000(benchmark::State& state) {
    std::vector<std::string> photos;
    for (unsigned i = 0; i < 5; ++i)
        photos.push_back(MakePhoto(1200 + 160 * int(i), 900 + 90 * int(i), i % 2 == 1, 10 + i));
    TViewerRun run(photos);
    double early = 0, settled = 0, late = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            WaitForWorker();
            run.Step(false);
            if (i == 9)
                early = double(ResidentBytes()) / (1024.0 * 1024.0);
            else if (i == 99)
                settled = double(ResidentBytes()) / (1024.0 * 1024.0);
        }
        late = double(ResidentBytes()) / (1024.0 * 1024.0);
    }
    state.counters["RssAfter10MiB"] = early;
    state.counters["RssAfter100MiB"] = settled;
    state.counters["RssAfter1000MiB"] = late;
    state.counters["Adopted"] = double(JPEGPrefetcher().Adopted());
}

} // namespace

BENCHMARK(BM_Step24MP)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Browse300)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowseMemory1000)->Iterations(1)->Unit(benchmark::kMillisecond);
