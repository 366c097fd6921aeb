// SPDX-License-Identifier: MIT
// Loading and first painting a 24-megapixel JPEG through TJPEGImage and TFEJpeg, against the
// bare libjpeg decode of the same file; repaints; memory while showing; browsing; hostile
// files. Figures are Google Benchmark counters (ms, MiB, ratios). Run the bench_jpeg target of a
// RelWithDebInfo build; the photographs are written to /tmp on first use and removed at exit.

#include "BenchSupport.h"
#include "jpegview/JPEGImage.h"
#include "jpegview/TJpgImg.h"
#include "platform/graphics/Streams.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int PhotoWidth = 6000, PhotoHeight = 4000; // 24 megapixels
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
constexpr double MiB = 1024.0 * 1024.0;

// The viewer's picture control, fitted to a 1920 x 1080 screen, painting into an image the
// way its widget paints into the window's backing store.
// With a device pixel ratio, the screen has that many device pixels per pixel (a 3840 x 2160
// screen at 200 %: ratio 2 over the same 1920 x 1080 pixels).
struct TShownPicture {
    TFEJpeg Control{nullptr};
    QImage Screen;
    explicit TShownPicture(double Ratio = 1)
        : Screen(int(ScreenWidth * Ratio), int(ScreenHeight * Ratio), QImage::Format_RGB32) {
        Screen.setDevicePixelRatio(Ratio);
        Control.SetBounds(0, 0, ScreenWidth, ScreenHeight);
        Control.SetStretch(true);
    }
    void Paint() {
        QPainter painter(&Screen);
        Control.PaintWidget(painter);
    }
};

const std::string& Photo() {
    static const std::string path = MakePhoto(PhotoWidth, PhotoHeight, false, 1);
    return path;
}

int64_t FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return int64_t(in.tellg());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Peak memory while the viewer shows the photo, then loads and shows a second one: the
// loader's bytes, the shown graphic's bytes and bitmap, the stretched screen pixels.
// Argument 1: progressive photographs, for which libjpeg itself holds every coefficient of
// the image while it decodes.
void BM_ShowMemory(benchmark::State& state) {
    const bool progressive = state.range(0) != 0;
    const std::string first = progressive ? MakePhoto(PhotoWidth, PhotoHeight, true, 1) : Photo();
    const std::string second = MakePhoto(PhotoWidth, PhotoHeight, progressive, 2);
    double peak = 0, budget = 0;
    for (auto _ : state) {
        ResetPeak();
        const int64_t before = ResidentBytes();
        {
            TJPEGImage loaded;
            TShownPicture shown;
            for (const std::string& path : {first, second}) {
                loaded.LoadFromFile(path);
                shown.Control.Picture()->Assign(&loaded);
                shown.Paint();
            }
        }
        peak = double(PeakResidentBytes() - before) / MiB;
        const double bitmap =
            double(TBitmap::RowBytesFor(TPixelFormat::pf24bit, PhotoWidth)) * PhotoHeight / MiB;
        budget = bitmap + 2 * double(std::max(FileBytes(first), FileBytes(second))) / MiB + 60;
    }
    state.counters["PeakMiB"] = peak;
    state.counters["BudgetMiB"] = budget;
    state.counters["FileMiB"] = double(FileBytes(first)) / MiB;
}

// Browsing: memory after the first few pictures and after a thousand.
void BM_Browse1000(benchmark::State& state) {
    std::vector<std::string> files;
    for (unsigned i = 0; i < 5; ++i)
        files.push_back(MakePhoto(1200 + 160 * int(i), 900 + 90 * int(i), i % 2 == 1, 10 + i));
    double early = 0, late = 0;
    for (auto _ : state) {
        TJPEGImage loaded;
        TShownPicture shown;
        for (int i = 0; i < 1000; ++i) {
            loaded.LoadFromFile(files[size_t(i) % files.size()]);
            shown.Control.Picture()->Assign(&loaded);
            shown.Paint();
            if (i == 9)
                early = double(ResidentBytes()) / MiB;
        }
        late = double(ResidentBytes()) / MiB;
    }
    state.counters["RssAfter10MiB"] = early;
    state.counters["RssAfter1000MiB"] = late;
}

void BM_BareLibjpegDecode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BareDecode(Photo()));
}

void BM_LoadAndFirstPaint(benchmark::State& state) {
    TShownPicture shown;
    TJPEGImage loaded;
    for (auto _ : state) {
        loaded.LoadFromFile(Photo());
        shown.Control.Picture()->Assign(&loaded);
        shown.Paint();
    }
}

void BM_Repaint(benchmark::State& state) {
    TShownPicture shown;
    TJPEGImage loaded;
    loaded.LoadFromFile(Photo());
    shown.Control.Picture()->Assign(&loaded);
    shown.Paint();
    for (auto _ : state)
        shown.Paint();
}

// The two figures the viewer is held to, measured interleaved so that drift hits both.
void BM_Ratios(benchmark::State& state) {
    const std::string photo =
        state.range(0) ? MakePhoto(PhotoWidth, PhotoHeight, true, 1) : Photo();
    TShownPicture shown;
    TJPEGImage loaded;
    std::vector<double> bare, viewer, repaint;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            double t = NowMs();
            benchmark::DoNotOptimize(BareDecode(photo));
            bare.push_back(NowMs() - t);
            t = NowMs();
            loaded.LoadFromFile(photo);
            shown.Control.Picture()->Assign(&loaded);
            shown.Paint();
            viewer.push_back(NowMs() - t);
            t = NowMs();
            shown.Paint();
            repaint.push_back(NowMs() - t);
        }
    }
    state.counters["BareMs"] = Median(bare);
    state.counters["LoadAndFirstPaintMs"] = Median(viewer);
    state.counters["Ratio"] = Median(viewer) / Median(bare);
    state.counters["RepaintMs"] = Median(repaint);
    state.counters["RepaintShareOfDecode"] = Median(repaint) / Median(bare);
}

// A 3840 x 2160 screen at 200 %: the picture is stretched into all its device pixels, medians
// of interleaved rounds: `BareMs` (libjpeg alone), `StretchMs` (the stretch into 3840 x 2160
// device pixels and its copy, as after a resize), `RepaintMs` (the kept pixels copied again,
// as a prepared step paints) and `RepaintShareOfDecode`.
void BM_DevicePixels200(benchmark::State& state) {
    TShownPicture shown(2);
    TJPEGImage loaded;
    loaded.LoadFromFile(Photo());
    shown.Control.Picture()->Assign(&loaded);
    shown.Paint();
    std::vector<double> bare, stretch, repaint;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            double t = NowMs();
            benchmark::DoNotOptimize(BareDecode(Photo()));
            bare.push_back(NowMs() - t);
            // A size change drops the kept pixels; the size back, they are stretched anew.
            shown.Control.SetBounds(0, 0, ScreenWidth - 1, ScreenHeight);
            shown.Control.SetBounds(0, 0, ScreenWidth, ScreenHeight);
            t = NowMs();
            shown.Paint();
            stretch.push_back(NowMs() - t);
            t = NowMs();
            shown.Paint();
            repaint.push_back(NowMs() - t);
        }
    }
    state.counters["BareMs"] = Median(bare);
    state.counters["StretchMs"] = Median(stretch);
    state.counters["RepaintMs"] = Median(repaint);
    state.counters["RepaintShareOfDecode"] = Median(repaint) / Median(bare);
    state.counters["Builds"] = shown.Control.StretchCache().Builds();
}

// Where the time of load and first paint goes: load and hand over, decode, scale and draw.
void BM_Phases(benchmark::State& state) {
    TShownPicture shown;
    TJPEGImage loaded;
    std::vector<double> load, decode, paint;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            double t = NowMs();
            loaded.LoadFromFile(Photo());
            shown.Control.Picture()->Assign(&loaded);
            load.push_back(NowMs() - t);
            t = NowMs();
            dynamic_cast<TJPEGImage*>(shown.Control.Picture()->Graphic())->DIBNeeded();
            decode.push_back(NowMs() - t);
            t = NowMs();
            shown.Paint();
            paint.push_back(NowMs() - t);
        }
    }
    state.counters["LoadMs"] = Median(load);
    state.counters["DecodeMs"] = Median(decode);
    state.counters["FirstPaintMs"] = Median(paint);
}

// A progressive file whose last scan repeats 600 times: how long until the clear error.
void BM_ManyScansFailFast(benchmark::State& state) {
    const std::string path = MakePhoto(2000, 1500, true, 3);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // The last scan: from the last start-of-scan marker to the end-of-image marker.
    size_t last = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            last = i;
    const size_t eoi = bytes.size() - 2;
    std::vector<uint8_t> hostile(bytes.begin(), bytes.begin() + std::ptrdiff_t(eoi));
    for (int i = 0; i < 600; ++i)
        hostile.insert(hostile.end(), bytes.begin() + std::ptrdiff_t(last),
                       bytes.begin() + std::ptrdiff_t(eoi));
    hostile.insert(hostile.end(), bytes.begin() + std::ptrdiff_t(eoi), bytes.end());
    std::string message;
    for (auto _ : state) {
        TJPEGImage jpeg;
        jpeg.SetProgressiveDisplay(state.range(0) != 0);
        TMemoryStream stream(hostile);
        jpeg.LoadFromStream(stream);
        try {
            jpeg.DIBNeeded();
        } catch (const Exception& e) {
            message = e.Message();
        }
    }
    state.SetLabel(message);
}

// A header claiming 65500 x 65500 pixels: refused before anything is allocated.
void BM_HugeHeaderRefused(benchmark::State& state) {
    std::ifstream in(MakePhoto(64, 48, false, 4), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = bytes[i + 7] = 0xFF; // height and width: 65500
            bytes[i + 6] = bytes[i + 8] = 0xDC;
            break;
        }
    std::string message;
    for (auto _ : state) {
        TJPEGImage jpeg;
        TMemoryStream stream(bytes);
        jpeg.LoadFromStream(stream);
        try {
            jpeg.DIBNeeded();
        } catch (const Exception& e) {
            message = e.Message();
        }
    }
    state.SetLabel(message);
}

} // namespace

BENCHMARK(BM_ShowMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Browse1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadAndFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);
// Argument 1: the same photograph, progressive.
BENCHMARK(BM_Ratios)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevicePixels200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phases)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyScansFailFast)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeHeaderRefused)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
