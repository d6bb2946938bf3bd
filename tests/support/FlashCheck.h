// FlashCheck.h — whether a sequence of pictures flashes more than WCAG's three-flashes
// threshold allows (WCAG 2.x, "three flashes or below threshold"): no area big enough to
// matter may flash more than three times in any one second.
//
// How it measures, picture by picture (each given as the relative luminance and the "red"
// value of every cell of a grid, e.g. 8 x 8 pixels a cell):
//   - the area that matters is a quarter of a 10-degree field of view (WCAG's 0.006
//     steradians), taken as the picture seen full width on a 1024-pixel-wide screen: the
//     field is 213 x 160 pixels of the 640 x 384 picture, a quarter of it 104 x 80. Every
//     such area, at every cell, is followed through time by its mean luminance, so that
//     what changes in step over the area adds up and what only moves across it (the
//     rooms scrolling by as the camera follows Vodiv) evens out;
//   - an area's luminance is cut into legs: a leg runs from one turning point to the
//     next, each at least 0.1 (a tenth of white) from the one before, and is a transition
//     when its darker end is below 0.8. A slow change is one leg however long it takes
//     (the fade), so only back and forth counts;
//   - the same for saturated red (a cell whose red is at least 80 % of its colour): its
//     (R - G - B) x 320 value, legs of 20 or more, whatever the darker end;
//   - a flash is a pair of opposing transitions: an area fails when 8 transitions (four
//     flashes) fall within one second.
// A bright flash smaller than the area still moves the area's mean, so the check is
// stricter than WCAG for small flashes, never looser. Pure arithmetic, tested on made-up
// sequences; the real-window test (tests/e2e/flashcheck.cpp) feeds it the game's frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quill::testsupport {

class FlashCheck {
public:
    static constexpr double kLuminanceStep = 0.1;  // a tenth of white
    static constexpr double kDarkerBelow = 0.8;
    static constexpr double kRedStep = 20;
    static constexpr int kTransitionsTooMany = 8;  // four flashes

    // A grid of `columns` x `rows` cells, each `cellPixels` pixels; `framesPerSecond`
    // pictures a second; the field of view, in pixels (the area is a quarter of it).
    FlashCheck(int columns, int rows, int cellPixels, int framesPerSecond, int fieldWidth = 213,
               int fieldHeight = 160)
        : columns_(columns), rows_(rows), second_(framesPerSecond),
          areaColumns_(std::clamp(fieldWidth / 2 / cellPixels, 1, columns)),
          areaRows_(std::clamp(fieldHeight / 2 / cellPixels, 1, rows)), general_(areas(), kLuminanceStep, true),
          red_(areas(), kRedStep, false), sums_(static_cast<std::size_t>((columns + 1) * (rows + 1))) {}

    // One picture: each cell's relative luminance (0..1) and red value, row by row.
    void picture(const std::vector<double>& luminance, const std::vector<double>& red) {
        general_.picture(means(luminance), frame_);
        red_.picture(means(red), frame_);
        ++frame_;
    }

    struct Verdict {
        bool passes = true;
        long frame = -1;          // the picture on which an area's fourth flash falls
        int column = 0, row = 0;  // that area's top-left cell
        int mostTransitions = 0;  // the most transitions any area made within one second
        std::vector<long> transitions;  // that failing area's, within the second
        std::string text;
    };

    // Once every picture is in.
    Verdict verdict() {
        Verdict v;
        for (Channel* channel : {&general_, &red_}) {
            channel->finish();
            const char* name = channel == &general_ ? "flashes" : "red flashes";
            for (std::size_t a = 0; a < channel->times.size(); ++a) {
                const std::vector<long>& t = channel->times[a];
                std::size_t j = 0;
                for (std::size_t i = 0; i < t.size(); ++i) {
                    j = std::max(j, i);
                    while (j + 1 < t.size() && t[j + 1] - t[i] < second_) ++j;
                    const int within = static_cast<int>(j - i + 1);
                    v.mostTransitions = std::max(v.mostTransitions, within);
                    if (within >= kTransitionsTooMany && v.passes) {
                        v.passes = false;
                        v.frame = t[i + kTransitionsTooMany - 1];
                        v.column = static_cast<int>(a) % (columns_ - areaColumns_ + 1);
                        v.row = static_cast<int>(a) / (columns_ - areaColumns_ + 1);
                        v.transitions.assign(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(j + 1));
                        v.text = std::string("more than three ") + name + " in one second over a quarter of a "
                                 "10-degree field, by picture " + std::to_string(v.frame + 1) + " (the area from cell " +
                                 std::to_string(v.column) + ", " + std::to_string(v.row) + ")";
                    }
                }
            }
            if (!v.passes) return v;
        }
        v.text = "no flash over the threshold: at most " + std::to_string(v.mostTransitions) +
                 " transitions in one second in any area (" + std::to_string(kTransitionsTooMany) +
                 " are four flashes)";
        return v;
    }

    // The red value of an sRGB colour (0..255 each): (R - G - B) x 320 on a 0..1 scale when
    // red is at least 80 % of it, else 0.
    static double redValue(double r, double g, double b) {
        const double sum = r + g + b;
        if (sum <= 0 || r / sum < 0.8) return 0;
        return std::max(0.0, (r - g - b) / 255.0 * 320.0);
    }

private:
    std::size_t areas() const {
        return static_cast<std::size_t>((columns_ - areaColumns_ + 1) * (rows_ - areaRows_ + 1));
    }

    // Every area's mean of the cells' values, by the sums of the rectangles from the
    // top-left corner.
    const std::vector<double>& means(const std::vector<double>& cells) {
        const int w = columns_ + 1;
        const auto at = [w](int x, int y) { return static_cast<std::size_t>(y * w + x); };
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x)
                sums_[at(x + 1, y + 1)] = cells[static_cast<std::size_t>(y * columns_ + x)] + sums_[at(x + 1, y)] +
                                          sums_[at(x, y + 1)] - sums_[at(x, y)];
        means_.clear();
        const double n = areaColumns_ * areaRows_;
        for (int y = 0; y + areaRows_ <= rows_; ++y)
            for (int x = 0; x + areaColumns_ <= columns_; ++x)
                means_.push_back((sums_[at(x + areaColumns_, y + areaRows_)] - sums_[at(x, y + areaRows_)] -
                                  sums_[at(x + areaColumns_, y)] + sums_[at(x, y)]) /
                                 n);
        return means_;
    }

    // An area's value through time, cut into legs between turning points at least `step`
    // apart; each leg's end is a transition when its darker end is below 0.8 (or always,
    // for red).
    struct Leg {
        bool started = false;
        int direction = 0;  // +1 rising, -1 falling, 0 not yet moved a step
        double from = 0;    // the last turning point
        double extreme = 0;
        long extremeAt = 0;
    };
    struct Channel {
        Channel(std::size_t n, double legStep, bool darker) : step(legStep), darkerRule(darker), legs(n), times(n) {}
        double step;
        bool darkerRule;
        std::vector<Leg> legs;
        std::vector<std::vector<long>> times;  // each area's transitions, by their picture

        void picture(const std::vector<double>& values, long frame) {
            for (std::size_t a = 0; a < legs.size(); ++a) next(legs[a], values[a], frame, times[a]);
        }
        void next(Leg& leg, double v, long frame, std::vector<long>& t) const {
            if (!leg.started) {
                leg.started = true;
                leg.from = leg.extreme = v;
                leg.extremeAt = frame;
            } else if (leg.direction == 0) {
                if (std::fabs(v - leg.from) >= step) {
                    leg.direction = v > leg.from ? 1 : -1;
                    leg.extreme = v;
                    leg.extremeAt = frame;
                }
            } else if ((v - leg.extreme) * leg.direction > 0) {
                leg.extreme = v;
                leg.extremeAt = frame;
            } else if ((leg.extreme - v) * leg.direction >= step) {
                end(leg, t);
                leg.from = leg.extreme;
                leg.direction = -leg.direction;
                leg.extreme = v;
                leg.extremeAt = frame;
            }
        }
        void end(const Leg& leg, std::vector<long>& t) const {
            if (!darkerRule || std::min(leg.from, leg.extreme) < kDarkerBelow) t.push_back(leg.extremeAt);
        }
        void finish() {
            for (std::size_t a = 0; a < legs.size(); ++a)
                if (legs[a].direction != 0) {
                    end(legs[a], times[a]);
                    legs[a].direction = 0;
                }
        }
    };

    int columns_, rows_, second_, areaColumns_, areaRows_;
    Channel general_, red_;
    std::vector<double> sums_, means_;
    long frame_ = 0;
};

}  // namespace quill::testsupport
