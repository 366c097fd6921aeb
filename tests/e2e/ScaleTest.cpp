// SPDX-License-Identifier: MIT
// A screen of 2 and of 1.5 device pixels per pixel (Xft.dpi 192 and 144): the picture shows at
// the device's own resolution, read back from the X server's pixels.

#include "Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

// Writes a one-pixel checker of red and blue, Width x Height, as a JPEG at full quality and
// full colour resolution (near enough lossless for two colours this far apart).
void WriteChecker(const std::string& Dir, const std::string& Name, int Width, int Height) {
    const std::string ppm = Dir + "/checker.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << Width << " " << Height << "\n255\n";
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const bool red = (x + y) % 2 == 0;
                const char rgb[3] = {char(red ? 255 : 0), 0, char(red ? 0 : 255)};
                out.write(rgb, 3);
            }
    }
    TChild cjpeg(
        TSpawn{{"cjpeg", "-quality", "100", "-sample", "1x1", "-outfile", Dir + "/" + Name, ppm},
               {},
               "",
               Dir + "/cjpeg.log"});
    ASSERT_EQ(cjpeg.Wait(60), 0) << "cjpeg " << cjpeg.Describe();
}

// 0 for a pixel of neither colour.
int Colour(unsigned long rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    if (r > 160 && g < 90 && b < 90)
        return 1;
    if (b > 160 && g < 90 && r < 90)
        return 2;
    return 0;
}

// Whether a pixel is one of the picture's two colours beside a pixel of the other (the
// toolbar's red arrows are red all over).
bool InChecker(const std::vector<unsigned long>& Pixels, int Width, int Height, int X, int Y) {
    const auto at = [&](int x, int y) {
        return Colour(Pixels[size_t(y) * size_t(Width) + size_t(x)]);
    };
    const int c = at(X, Y);
    if (!c)
        return false;
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int x = X + dx, y = Y + dy;
        if (x >= 0 && y >= 0 && x < Width && y < Height && at(x, y) && at(x, y) != c)
            return true;
    }
    return false;
}

class ScaleTest : public TDesktopTest, public ::testing::WithParamInterface<int> {
  protected:
    // The screen's resolution as the desktop sets it for its programs (X resources).
    void SetDpi(int Dpi) {
        const std::string resources = "Xft.dpi:\t" + std::to_string(Dpi) + "\n";
        XChangeProperty(X->Dpy(), DefaultRootWindow(X->Dpy()), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
        XSync(X->Dpy(), 0);
        Scale = Dpi / 96.0;
    }
    // The screen's pixels, and the box around the picture's two colours on it.
    struct TShot {
        std::vector<unsigned long> Pixels;
        TBox Picture;
    };
    TShot Shoot() {
        TShot s;
        const int w = X->ScreenWidth(), h = X->ScreenHeight();
        s.Pixels = X->Pixels(TBox{0, 0, w, h});
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h && !s.Pixels.empty(); ++y)
            for (int x = 0; x < w; ++x)
                if (InChecker(s.Pixels, w, h, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right >= 0)
            s.Picture = TBox{left, top, right - left + 1, bottom - top + 1};
        return s;
    }
    // The screen as a PPM in the case's folder (kept when the case fails).
    void Save(const TShot& Shot, const std::string& Name) {
        const int w = X->ScreenWidth(), h = X->ScreenHeight();
        std::ofstream out(FWorkDir + "/" + Name, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (const unsigned long p : Shot.Pixels) {
            const char rgb[3] = {char(p >> 16 & 0xFF), char(p >> 8 & 0xFF), char(p & 0xFF)};
            out.write(rgb, 3);
        }
    }
    // The picture's box once the same at two looks in a row.
    TShot Steady() {
        TShot shot, last;
        WaitUntil([&] {
            shot = Shoot();
            const bool same = shot.Picture.Width > 0 && shot.Picture == last.Picture;
            last = shot;
            return same;
        });
        return shot;
    }
};

// The picture is made as large as the place the viewer fits it into, in device pixels, so
// that the fit maps it 1:1 onto them: neighbouring device pixels then differ all over. Drawn
// at the window's own resolution and enlarged, a 2x screen shows 2 x 2 blocks (half the pairs
// differ) and a 1.5x screen runs of 2 and 3.
TEST_P(ScaleTest, ACheckerFittedOneToOneOntoDevicePixelsShowsAsAChecker) {
    SetDpi(GetParam());
    const std::string pics = Folder("pics", {});
    int width = 1000, height = 700;
    WriteChecker(pics, "a.jpg", width, height);
    WriteChecker(pics, "b.jpg", width, height);
    size_t mark = Mark();
    Launch(pics);
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    // Each picture of the size the viewer fitted the last one to, in device pixels, until
    // the two agree; the fit keeps the shape, so it settles within a step or two.
    // (A fit that comes out the same as before leaves no line.)
    std::pair<int, int> size;
    auto fitted = [&](size_t from) {
        int fw = 0, fh = 0;
        const auto lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (std::sscanf(lines[i].c_str(), "bounds Immagine %d %d", &fw, &fh) == 2)
                size = std::make_pair(ToDevice(fw), ToDevice(fh));
        return size;
    };
    fitted(mark);
    for (int n = 0; n < 6 && size != std::make_pair(width, height); ++n) {
        std::tie(width, height) = size;
        const bool second = n % 2 == 0;
        WriteChecker(pics, second ? "b.jpg" : "a.jpg", width, height);
        mark = Mark();
        ClickControl("FormImages", "TBtnAvanti");
        ASSERT_TRUE(WaitInfo(second ? "File n. 2" : "File n. 1", mark));
        fitted(mark);
    }
    ASSERT_EQ(size, std::make_pair(width, height)) << "the fit never settled";
    // The part of the picture on the screen.
    const TShot shot = Steady();
    Save(shot, "screen.ppm");
    const int w = X->ScreenWidth();
    const TBox& p = shot.Picture;
    auto at = [&](int x, int y) { return Colour(shot.Pixels[size_t(y) * size_t(w) + size_t(x)]); };
    long pairs = 0, differ = 0;
    for (int y = p.Top; y < p.Bottom() - 1; ++y)
        for (int x = p.Left; x < p.Right() - 1; ++x) {
            pairs += 2;
            differ += (at(x, y) != at(x + 1, y)) + (at(x, y) != at(x, y + 1));
        }
    ASSERT_GT(pairs, 0);
    EXPECT_GE(double(differ) / double(pairs), 0.9)
        << differ << " of " << pairs << " neighbouring pairs differ on the " << p.Width << " x "
        << p.Height << " picture at " << p.Left << "," << p.Top;
}

// The Apri button's glyph (the first 16 x 16 picture of resources/apri.png) as the screen
// shows it: every opaque pixel of the picture enlarged by the nearest rule to the device's
// size (whole pixels at 2x), found somewhere on the button. Smoothed, its edges blend.
TEST_P(ScaleTest, AButtonGlyphShowsTheDevicesPixels) {
    SetDpi(GetParam());
    const std::string rgba = FWorkDir + "/apri.rgba";
    const std::string png = std::string(PICTAVO_SOURCE_DIR) + "/resources/apri.png";
    TChild convert(
        TSpawn{{"convert", png, "-depth", "8", "RGBA:" + rgba}, {}, "", FWorkDir + "/convert.log"});
    ASSERT_EQ(convert.Wait(60), 0) << "convert " << convert.Describe();
    std::ifstream in(rgba, std::ios::binary);
    const std::vector<unsigned char> strip((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const int stripWidth = 32, size = 16;
    ASSERT_EQ(strip.size(), size_t(stripWidth * size * 4));
    const int device = ToDevice(size);
    // The device picture's opaque pixels: place and colour.
    struct TPoint {
        int X, Y;
        unsigned long Rgb;
    };
    std::vector<TPoint> glyph;
    for (int y = 0; y < device; ++y)
        for (int x = 0; x < device; ++x) {
            const int sx = (2 * x + 1) * size / (2 * device),
                      sy = (2 * y + 1) * size / (2 * device);
            const unsigned char* p = &strip[size_t(sy * stripWidth + sx) * 4];
            if (p[3] == 255)
                glyph.push_back({x, y, (unsigned long)(p[0]) << 16 | p[1] << 8 | p[2]});
        }
    ASSERT_GT(glyph.size(), 50u);

    Launch(Folder("pics", {"a.jpg"}));
    const TBox button = Place("FormApri", "BtnApri");
    std::vector<unsigned long> pixels;
    int best = 0;
    // Drawn once the button is painted: looked at until the glyph is found or time runs out.
    WaitUntil(
        [&] {
            pixels = X->Pixels(button);
            for (int oy = 0; oy + device <= button.Height; ++oy)
                for (int ox = 0; ox + device <= button.Width; ++ox) {
                    int same = 0;
                    for (const TPoint& g : glyph)
                        same +=
                            pixels[size_t(oy + g.Y) * size_t(button.Width) + size_t(ox + g.X)] ==
                            g.Rgb;
                    best = std::max(best, same);
                }
            return best == int(glyph.size());
        },
        10);
    EXPECT_EQ(best, int(glyph.size())) << "of the glyph's " << glyph.size()
                                       << " opaque device pixels, at best " << best << " show";
}

// The about box by its whole frame, which the window manager measures in device pixels, in
// the middle of the screen to a device pixel or two (a frame of an odd number of device
// pixels has no exact half in the window's own pixels).
TEST_P(ScaleTest, AboutBoxIsCentredByItsFrame) {
    SetDpi(GetParam());
    Launch(Folder("pics", {"a.jpg"}));
    const size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    const int sw = X->ScreenWidth(), sh = X->ScreenHeight();
    TBox f;
    const auto centred = [&] {
        f = X->FrameBox(about);
        return X->FrameExtents(about).Top > 0 && std::abs(f.Left - (sw - f.Width) / 2) <= 2 &&
               std::abs(f.Top - (sh - f.Height) / 2) <= 2;
    };
    // Placed again once the frame is known: waited for, then held.
    WaitUntil(centred, 10);
    EXPECT_LE(std::abs(f.Left - (sw - f.Width) / 2), 2) << "frame left " << f.Left;
    EXPECT_LE(std::abs(f.Top - (sh - f.Height) / 2), 2)
        << "frame top " << f.Top << ", height " << f.Height << " on a screen " << sh << " high";
}

std::string DpiName(const ::testing::TestParamInfo<int>& Param) {
    return "dpi" + std::to_string(Param.param);
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaleTest, ::testing::Values(192, 144), DpiName);

} // namespace
