// SPDX-License-Identifier: MIT
// A burst of clicks on "Successiva" while the viewer is busy painting 24-megapixel
// photographs: the clicks that wait for a paint run before it, and every one of them steps
// once, in order, whatever the window manager.

#include "Desktop.h"
#include "support/PhotoMaker.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class BurstTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string Manager() const override { return GetParam(); }
};

TEST_P(BurstTest, EveryClickOfABurstStepsOnce) {
    const std::string pics = Folder("pics", {});
    for (const unsigned seed : {1u, 2u, 3u}) {
        const std::vector<uint8_t> photo = MakePhotoJpeg(6000, 4000, TPhotoKind::Photo, false, seed);
        std::ofstream(pics + "/" + std::string(1, char('a' + seed - 1)) + ".jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
    }
    Launch(pics);
    size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] {
        return X->Viewable(viewer) && X->ClientBox(viewer).Width >= X->ScreenWidth() - 20;
    }));
    // Ten clicks 30 ms apart: each picture takes longer than that to decode and paint.
    const TBox next = Place("FormImages", "TBtnAvanti");
    mark = Mark();
    for (int i = 0; i < 10; ++i) {
        X->Click(next.Left + next.Width / 2, next.Top + next.Height / 2);
        SleepMs(30);
    }
    ASSERT_TRUE(WaitUntil([&] { return CountLines("caption LInfo", mark) >= 10; }, 60))
        << CountLines("caption LInfo", mark) << " steps";
    SleepMs(1000);
    EXPECT_EQ(CountLines("caption LInfo", mark), 10) << "one step per click";
    std::string last;
    for (const std::string& line : Lines())
        if (line.rfind("caption LInfo", 0) == 0)
            last = line;
    EXPECT_EQ(last, "caption LInfo File n. 2 - Nome File : b.jpg");
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the burst";
}

INSTANTIATE_TEST_SUITE_P(Managers, BurstTest, ::testing::ValuesIn(KManagers), TManagerName());

} // namespace
