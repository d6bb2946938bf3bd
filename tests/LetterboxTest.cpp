// LetterboxTest.cpp — the picture in windows of every shape: the largest whole multiple
// that fits, centred between black bars; the largest exact fit in a window smaller than
// the picture; nothing in a window of no size.
#include <gtest/gtest.h>

#include "toolkit/Letterbox.h"

namespace quill {
namespace {

TEST(Letterbox, ThePictureKeepsItsShapeInEveryWindow) {
    struct Case {
        int width, height;
        PictureRect picture;
    } cases[] = {
        {640, 384, {0, 0, 640, 384}},          // the window as it opens
        {1280, 768, {0, 0, 1280, 768}},        // --scale 2
        {1279, 768, {319, 192, 640, 384}},     // one pixel short of 2x: 1x
        {1280, 800, {0, 16, 1280, 768}},       // a 16:10 screen: bars above and below
        {1920, 1080, {320, 156, 1280, 768}},   // 3x would be 1152 tall: 2x
        {1920, 1200, {0, 24, 1920, 1152}},     // 3x fits
        {2560, 1440, {320, 144, 1920, 1152}},  // 4x fits the width only: 3x
        {3000, 400, {1180, 8, 640, 384}},      // very wide: bars left and right
        {320, 384, {0, 96, 320, 192}},         // smaller: the exact half
        {100, 1000, {0, 470, 100, 60}},        // narrow: 100 / 640 of the height
        {0, 384, {0, 0, 0, 0}},
        {640, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureRect p = fitPicture(c.width, c.height);
        EXPECT_EQ(p, c.picture) << c.width << " x " << c.height << " gave " << p.x << "," << p.y
                                << " " << p.width << " x " << p.height;
    }
}

}  // namespace
}  // namespace quill
