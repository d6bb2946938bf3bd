// FlashCheckTest.cpp — the flash check (support/FlashCheck.h) on made-up pictures: a flicker
// of four flashes a second over the whole picture fails and one of three passes; a dim
// flicker (its darker side above 0.8), a faint one (under a tenth of white) and a small
// one (moving a quarter of the field's mean by less than a tenth) pass; the game's own
// kind of fade, over and
// over, passes; stripes scrolling by are no flash; a saturated red flicker of constant
// luminance fails as a red flash.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FlashCheck.h"

namespace quill {
namespace {

using testsupport::FlashCheck;

constexpr int kColumns = 80, kRows = 48, kCell = 8, kRate = 120;

// Two seconds of pictures: cell (x, y) at picture t has luminance value(t) inside the
// `cells` x `cells` square at the top-left, 0 elsewhere; red from red(t) there.
FlashCheck::Verdict check(const std::function<double(long)>& value, int cells = kColumns,
                          const std::function<double(long)>& red = {}) {
    FlashCheck flashes(kColumns, kRows, kCell, kRate);
    std::vector<double> lum(kColumns * kRows), reds(kColumns * kRows);
    for (long t = 0; t < 2 * kRate; ++t) {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const bool inside = x < cells && y < cells;
                lum[static_cast<std::size_t>(y * kColumns + x)] = inside ? value(t) : 0;
                reds[static_cast<std::size_t>(y * kColumns + x)] = inside && red ? red(t) : 0;
            }
        flashes.picture(lum, reds);
    }
    return flashes.verdict();
}

// Black and white, changing every `frames` pictures.
std::function<double(long)> flicker(long frames, double dark = 0, double light = 1) {
    return [=](long t) { return (t / frames) % 2 == 0 ? dark : light; };
}

TEST(FlashCheck, FourFlashesASecondFailAndThreePass) {
    const FlashCheck::Verdict four = check(flicker(15));  // 8 changes a second
    EXPECT_FALSE(four.passes) << four.text;
    EXPECT_GE(four.mostTransitions, 8);
    EXPECT_NE(four.text.find("more than three flashes"), std::string::npos) << four.text;
    const FlashCheck::Verdict three = check(flicker(20));  // 6 changes a second
    EXPECT_TRUE(three.passes) << three.text;
    EXPECT_EQ(three.mostTransitions, 6);
}

TEST(FlashCheck, DimFaintAndSmallFlickersPass) {
    EXPECT_TRUE(check(flicker(5, 0.85, 1.0)).passes) << "the darker side is above 0.8";
    EXPECT_FALSE(check(flicker(5, 0.75, 1.0)).passes) << "the darker side is below 0.8";
    EXPECT_TRUE(check(flicker(5, 0.3, 0.38)).passes) << "under a tenth of white";
    // The area is 13 x 10 cells: black to white over 3 x 3 of them moves its mean by 9 / 130,
    // under a tenth; over 4 x 4 by 16 / 130, over it.
    EXPECT_TRUE(check(flicker(5), 3).passes);
    EXPECT_FALSE(check(flicker(5), 4).passes);
}

// What only moves across an area is no flash: black and white stripes, each a cell wide,
// sliding by a cell a picture (as a room scrolls by) keep every area's mean.
TEST(FlashCheck, StripesScrollingByAreNoFlash) {
    FlashCheck flashes(kColumns, kRows, kCell, kRate);
    std::vector<double> lum(kColumns * kRows), reds(kColumns * kRows, 0);
    for (long t = 0; t < 2 * kRate; ++t) {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) lum[static_cast<std::size_t>(y * kColumns + x)] = static_cast<double>((x + t) % 2);
        flashes.picture(lum, reds);
    }
    const FlashCheck::Verdict v = flashes.verdict();
    EXPECT_TRUE(v.passes) << v.text;
    // And the same stripes standing still while all of them swap at once: a flash.
    FlashCheck swapping(kColumns, kRows, kCell, kRate);
    for (long t = 0; t < 2 * kRate; ++t) {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) lum[static_cast<std::size_t>(y * kColumns + x)] = t / 5 % 2 == 0;
        swapping.picture(lum, reds);
    }
    EXPECT_FALSE(swapping.verdict().passes);
}

TEST(FlashCheck, TheFadeOverAndOverPasses) {
    // 62 pictures darker and darker, then the next room at once: as at each level's end.
    const auto fade = [](long t) { return 1.0 - static_cast<double>(t % 63) / 62.0; };
    const FlashCheck::Verdict v = check(fade);
    EXPECT_TRUE(v.passes) << v.text;
    EXPECT_LE(v.mostTransitions, 5) << "two a fade, so two and a half flashes a second at most";
}

TEST(FlashCheck, ASaturatedRedFlickerIsARedFlash) {
    // Red and a grey of the same luminance: no general flash, but a red one.
    const double red = FlashCheck::redValue(255, 0, 0);
    EXPECT_EQ(FlashCheck::redValue(124, 124, 124), 0);
    EXPECT_EQ(FlashCheck::redValue(200, 30, 30), 0) << "not saturated enough";
    const FlashCheck::Verdict v = check([](long) { return 0.2126; }, kColumns, flicker(10, 0, red));
    EXPECT_FALSE(v.passes);
    EXPECT_NE(v.text.find("red flashes"), std::string::npos) << v.text;
}

}  // namespace
}  // namespace quill
