// ShownTextTest.cpp — every text the game shows, as plain text with who says it (what the
// desktop's large captions and the page's live region read): the screens, the pause
// notice, the ending, the help and each speaker's line, named as the manual names them;
// and the large captions' panel: 18 px at 1x, white and yellow on black at 7 : 1 or more
// over any picture, the width of the picture, within its band below it.
#include <gtest/gtest.h>

#include <string>

#include "ScenarioSupport.h"
#include "game/Game.h"
#include "toolkit/Captions.h"
#include "toolkit/Luminance.h"

namespace quill {
namespace {

// A surface that only measures: every character as wide as `perChar` of its size.
class Ruler final : public Canvas {
public:
    explicit Ruler(float perChar = 0.75f) : perChar_(perChar) {}
    void clear(Color) override {}
    void sprite(ImageId, const CellRect&, float, float, float, float, bool, float, Color) override {}
    void text(std::string_view, float, float, unsigned, float, Color) override {}
    void rect(float, float, float, float, Color) override {}
    float textWidth(std::string_view text, unsigned size) const override {
        return static_cast<float>(text.size()) * perChar_ * static_cast<float>(size);
    }

private:
    float perChar_;
};

TEST(ShownText, EveryScreenAndEverySpeakerAsPlainText) {
    struct Case {
        const char* what;
        std::function<void(GameState&)> set;
        const char* speaker;
        const char* text;  // "" for no text at all
    } cases[] = {
        {"the title", [](GameState& g) { g.screen = Screen::Title; }, "",
         "Quillibrant\nTollerfest 22, Theme: 'Alone' by: morvane (Ostrevalline)"},
        {"the story", [](GameState& g) { g.screen = Screen::Intro; }, "",
         "Vodiv likes to be alone. He spends time alone at the computer most days.\n"
         "Today, though, he got a delivery note saying he had a new computer waiting for him at the Post Office.\n"
         "press a key to begin..."},
        {"the help", [](GameState& g) { g.caption.line = Line::Help; }, "",
         "Arrows Move, 'Space' Jumps, 'X' or 'C': Actions"},
        {"the pause notice", [](GameState& g) { g.paused = true; g.screenText.line = Line::Paused; }, "", "PAUSED"},
        {"paused on the ending: a black frame", [](GameState& g) { g.paused = g.gameFinished = true; }, "", ""},
        {"the ending", [](GameState& g) { g.gameFinished = true; g.caption.line = Line::Ending; }, "",
         "So Vodiv signed for his new computer at the Post Office.\n"
         "However, since he is all alone, there is no one to help him carry it home.\nThe End."},
        {"a room with no caption", [](GameState& g) { g.caption.line = Line::None; }, "", ""},
        {"Vodiv", [](GameState& g) { g.caption.line = Line::Vodiv; }, "Vodiv", "I just want to be alone!"},
        {"the old lady", [](GameState& g) { g.caption.line = Line::Lady; }, "the old lady",
         "Can you help me cross the street?."},
        {"the insurance seller", [](GameState& g) { g.caption.line = Line::Insurer; }, "the insurance seller",
         "I can offer you a GREAT deal on life insurance!"},
        {"the show-off", [](GameState& g) { g.caption.line = Line::ShowOff; }, "the show-off",
         "Heh. You'll never become as cool as me."},
        {"Vodiv's aunt", [](GameState& g) { g.caption.line = Line::Aunt; }, "Vodiv's aunt",
         "You never call since you entered Tollerfest..."},
        {"the delivery clerk", [](GameState& g) { g.caption.line = Line::DeliveryClerk; }, "the delivery clerk",
         "I have your package, sir."},
        {"the cat", [](GameState& g) { g.caption.line = Line::Cat; }, "the cat", "=^.^="},
    };
    for (const Case& c : cases) {
        GameState g;
        g.screen = Screen::Play;
        g.paused = false;
        c.set(g);
        const std::optional<Caption> caption = captionOf(g);
        if (std::string(c.text).empty()) {
            EXPECT_FALSE(caption) << c.what;
            continue;
        }
        ASSERT_TRUE(caption) << c.what;
        EXPECT_EQ(caption->speaker, c.speaker) << c.what;
        EXPECT_EQ(caption->text, c.text) << c.what;
    }
}

// In a real game: the old lady speaks as Vodiv comes near, and Vodiv when he uses the
// hydrant; the caption follows the state frame by frame.
TEST(ShownText, TheCaptionFollowsTheGame) {
    scenario::Scenario s({scenario::room(0, 0, 6, 10, 7, 10, 18, 10)});  // the cat far off
    s.placeVodiv(200);
    s.run("frames 2\n");
    ASSERT_TRUE(captionOf(s.state()));
    EXPECT_EQ(captionOf(s.state())->speaker, "the old lady");
    s.run("press X\nframes 2\n");
    ASSERT_TRUE(captionOf(s.state()));
    EXPECT_EQ(captionOf(s.state())->speaker, "Vodiv");
    EXPECT_EQ(captionOf(s.state())->text, "I just want to be alone!");
}

TEST(ShownText, LargeCaptionsAreLargeReadableAndFitTheirBand) {
    const Ruler ruler;
    for (const Line line : {Line::Title, Line::Intro, Line::Help, Line::Ending, Line::Paused, Line::Vodiv, Line::Lady,
                            Line::Insurer, Line::ShowOff, Line::Aunt, Line::DeliveryClerk, Line::Cat}) {
        const Caption caption{line, speakerOf(line), plainText(lineText(line))};
        const DrawPanel below = captionPanel(caption, false, ruler);
        const DrawPanel over = captionPanel(caption, true, ruler);
        for (const DrawPanel* p : {&below, &over}) {
            EXPECT_GE(p->size, 18u);
            EXPECT_EQ(p->x, 0);
            EXPECT_EQ(p->width, kPictureWidth);
            for (const DrawPanel::Line& l : p->lines)
                EXPECT_LE(ruler.textWidth(l.text, p->size), kPictureWidth - 2 * p->padX) << l.text;
        }
        // Below the picture: within the band, every word there (no line cut short).
        const float height = static_cast<float>(below.lines.size()) * (static_cast<float>(below.size) + below.lineGap) + 2 * below.padY;
        EXPECT_EQ(below.y, 0);
        EXPECT_LE(height, kBelowCaptionHeight) << plainText(lineText(line));
        for (const DrawPanel::Line& l : below.lines) EXPECT_EQ(l.text.find(" ..."), std::string::npos) << l.text;
        // Over it: on its bottom edge.
        const float overHeight = static_cast<float>(over.lines.size()) * (static_cast<float>(over.size) + over.lineGap) + 2 * over.padY;
        EXPECT_FLOAT_EQ(over.y + overHeight, kPictureHeight);
        // The speaker first, named.
        if (!caption.speaker.empty()) {
            EXPECT_EQ(over.lines.front().text.back(), ':');
        }
    }
    // At least 7 : 1 over the brightest and the darkest picture.
    for (const Color behind : {Color{255, 255, 255, 255}, Color{0, 0, 0, 255}, Color{255, 255, 0, 255}}) {
        const Color band = composite(kCaptionBand, behind);
        EXPECT_GE(contrastRatio(kCaptionText, band), 7.0);
        EXPECT_GE(contrastRatio(kCaptionSpeaker, band), 7.0);
    }
}

TEST(ShownText, WordsWrapToTheWidth) {
    const Ruler ruler(1.0f);  // a character 10 px wide at size 10
    EXPECT_EQ(wrapWords("one two three four", 90, 10, ruler), (std::vector<std::string>{"one two", "three", "four"}));
    EXPECT_EQ(wrapWords("  a   b  ", 90, 10, ruler), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(wrapWords("unbreakableword x", 50, 10, ruler), (std::vector<std::string>{"unbreakableword", "x"}));
    EXPECT_TRUE(wrapWords("", 50, 10, ruler).empty());
}

}  // namespace
}  // namespace quill
