// SPDX-License-Identifier: MIT
// Pictures decoded ahead and shown by the control's paint: the same pixels, the same report
// at the same moment, and nothing kept once a setting changes.

#include "JpegControlFixture.h"

#include "jpegview/JPEGPrefetch.h"
#include "support/DecodeAhead.h"

namespace {

struct TPainted {
    QImage Screen; // null when the decode left nothing to draw
    std::vector<std::string> Reports;
};

TEST_F(JpegControl, PreparedPictureIsPaintedAndReportedAsItsDecodeWould) {
    Image->SetStretch(true);
    for (const char* name : {"baseline-420.jpg", "gray.jpg", "progressive.jpg", "truncated.jpg",
                             "empty.jpg", "bad-table-after-scan.jpg"}) {
        SCOPED_TRACE(name);
        // Shows another picture, then this one; reports come after the paint, once.
        auto show = [&](bool ahead) {
            Show("restart.jpg");
            Settle();
            H.Boxes.clear();
            if (ahead) {
                JPEGPrefetcher().Request(Fixture(name), *Shown());
                WaitForDecodeAhead();
            }
            Show(name);
            EXPECT_TRUE(H.Boxes.empty()) << "nothing is reported before the paint";
            Settle();
            // An opaque control that draws nothing leaves its pixels undefined.
            const bool drawn = Shown()->DecodedBitmap() && !Shown()->DecodedBitmap()->Empty();
            TPainted painted{drawn ? Grab() : QImage(), H.BoxTexts()};
            Uncover();
            EXPECT_EQ(H.BoxTexts(), painted.Reports);
            return painted;
        };
        const TPainted direct = show(false);
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        const TPainted ahead = show(true);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 1);
        EXPECT_EQ(ahead.Reports, direct.Reports);
        EXPECT_TRUE(ahead.Screen == direct.Screen);
    }
}

TEST_F(JpegControl, SettingChangeDropsThePreparedPicture) {
    Show("baseline-420.jpg");
    Settle();
    JPEGPrefetcher().Request(Fixture("progressive.jpg"), *Shown());
    WaitForDecodeAhead();
    ASSERT_TRUE(JPEGPrefetcher().Holding());
    Image->JPEGProperties()->SetSmoothing(false);
    EXPECT_FALSE(JPEGPrefetcher().Holding());
    // Shown with the new setting, decoded at the paint.
    const uint64_t adopted = JPEGPrefetcher().Adopted();
    Show("progressive.jpg");
    Settle();
    EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted);
    EXPECT_FALSE(Shown()->Smoothing());
    Image->JPEGProperties()->SetSmoothing(true);
}

} // namespace
