// CaptionsTest.cpp — every line the shipped levels put on the screen can be read.
//
// Each level's example script (examples/levelN.txt, which finishes the level) is replayed
// headless. Whenever the caption shows a new line, or the same line at a new place, its
// box is measured as the window draws it: the font's own glyph bounds at the size the
// text lands on the window (FreeType, read the way SFML 2.5 lays out an sf::Text), at the
// whole-pixel place the SFML platform puts it. The box must lie inside the window (the
// view) and inside the room, and the frame's own pixels behind it (the recorded sprites of
// that frame, painted from the sprite sheet at window resolution) must give the line's
// colour a contrast of at least 3 : 1 (WCAG relative luminance, against the median
// luminance behind the box). The help text is measured the same way on the frame Vodiv
// first lands in level 1.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sim/Script.h"
#include "toolkit/Captions.h"
#include "platform/sfml/SettingsOverlay.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"

namespace {

const std::string kRoot = QUILL_SOURCE_DIR;
constexpr int kWindowWidth = 640, kWindowHeight = 384;

// --- the font, laid out as sf::Text lays it out -------------------------------------------

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class FontLayout {
public:
    explicit FontLayout(const std::string& path) {
        ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0;
    }
    ~FontLayout() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FontLayout(const FontLayout&) = delete;
    FontLayout& operator=(const FontLayout&) = delete;
    bool ok() const { return ok_; }

    // The local bounds of `text` at `size` pixels: the first baseline one size below the
    // top, each further line one line spacing lower; blanks count up to where they end.
    Box bounds(const std::string& text, unsigned size) {
        FT_Set_Pixel_Sizes(face_, 0, size);
        const float lineSpacing = static_cast<float>(face_->size->metrics.height) / 64.0f;
        const float space = glyph(' ').advance;
        float x = 0, y = static_cast<float>(size);
        Box b{static_cast<float>(size), static_cast<float>(size), 0, 0};
        unsigned previous = 0;
        for (const char ch : text) {
            const auto code = static_cast<unsigned char>(ch);
            x += kerning(previous, code);
            previous = code;
            if (ch == ' ' || ch == '\n') {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                if (ch == ' ') x += space;
                else { y += lineSpacing; x = 0; }
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
                continue;
            }
            const Glyph g = glyph(code);
            b.left = std::min(b.left, x + g.left);
            b.right = std::max(b.right, x + g.left + g.width);
            b.top = std::min(b.top, y + g.top);
            b.bottom = std::max(b.bottom, y + g.top + g.height);
            x += g.advance;
        }
        return b;
    }

private:
    struct Glyph {
        float advance = 0, left = 0, top = 0, width = 0, height = 0;
    };
    Glyph glyph(unsigned code) {
        Glyph g;
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT) != 0) return g;
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        g.advance = static_cast<float>(m.horiAdvance) / 64.0f;
        g.left = static_cast<float>(m.horiBearingX) / 64.0f;
        g.top = -static_cast<float>(m.horiBearingY) / 64.0f;
        g.width = static_cast<float>(m.width) / 64.0f;
        g.height = static_cast<float>(m.height) / 64.0f;
        return g;
    }
    float kerning(unsigned first, unsigned second) {
        if (first == 0 || !FT_HAS_KERNING(face_)) return 0;
        FT_Vector k{};
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, first), FT_Get_Char_Index(face_, second),
                       FT_KERNING_UNFITTED, &k);
        return static_cast<float>(k.x) / 64.0f;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

// --- colours -----------------------------------------------------------------------------

double channel(double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); }
double contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

// The colour of window pixel (px, py) in a frame's picture: its sprites and rectangles
// painted in order over the black clear colour, through the picture's view.
sf::Color pixelOfFrame(const quill::Picture& frame, const sf::Image& sheet, int px, int py) {
    double r = 0, g = 0, b = 0;
    const auto blend = [&](double sr, double sg, double sb, double alpha) {
        r = sr * alpha + r * (1 - alpha);
        g = sg * alpha + g * (1 - alpha);
        b = sb * alpha + b * (1 - alpha);
    };
    const quill::View& v = frame.view;
    for (const quill::DrawItem& call : frame.items) {
        const double scale = kWindowWidth / (2.0 * v.halfWidth);
        const double lx = v.centerX - v.halfWidth + (px + 0.5) / scale;
        const double ly = v.centerY - v.halfHeight + (py + 0.5) / scale;
        if (call.kind == quill::DrawItem::Kind::Rect) {
            const quill::DrawRect& q = call.rect;
            if (lx >= q.x && lx < q.x + q.width && ly >= q.y && ly < q.y + q.height)
                blend(q.color.r, q.color.g, q.color.b, q.color.a / 255.0);
            continue;
        }
        if (call.kind != quill::DrawItem::Kind::Sprite || call.sprite.image == quill::ImageId::None) continue;
        const quill::DrawSprite& s = call.sprite;
        // The sprite turns about its top-left corner, counter-clockwise on the screen.
        const double a = s.angle * 3.14159265358979 / 180.0;
        const double dx = lx - s.x, dy = ly - s.y;
        const double u = std::cos(a) * dx - std::sin(a) * dy;
        const double w = std::sin(a) * dx + std::cos(a) * dy;
        if (u < 0 || w < 0 || u >= s.cell.width || w >= s.cell.height) continue;
        const int tu = static_cast<int>(u), tw = static_cast<int>(w);
        const int sx = s.cell.left + (s.mirrored ? s.cell.width - 1 - tu : tu), sy = s.cell.top + tw;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(sheet.getSize().x) || sy >= static_cast<int>(sheet.getSize().y))
            continue;
        const sf::Color t = sheet.getPixel(static_cast<unsigned>(sx), static_cast<unsigned>(sy));
        blend(t.r * s.color.r / 255.0, t.g * s.color.g / 255.0, t.b * s.color.b / 255.0,
              (t.a / 255.0) * (s.color.a / 255.0));
    }
    return sf::Color(static_cast<sf::Uint8>(std::lround(r)), static_cast<sf::Uint8>(std::lround(g)),
                     static_cast<sf::Uint8>(std::lround(b)));
}

// --- one line on the screen ----------------------------------------------------------------

struct Measure {
    std::string where;  // "level N, frame F"
    std::string text;
    Box window;         // the box in window pixels
    bool insideView = false, insideRoom = false;
    double ratio = 0;
    sf::Color background;
};

Measure measure(const quill::Picture& frame, const quill::DrawItem& caption, const sf::Image& sheet,
                FontLayout& font) {
    Measure m;
    const quill::View& v = frame.view;
    const quill::DrawText& t = caption.text;
    m.text = std::string(t.text);
    // As the SFML platform draws it: rasterised at its size on the window, on whole pixels.
    const double scale = kWindowWidth / (2.0 * v.halfWidth);
    const float left = v.centerX - v.halfWidth, top = v.centerY - v.halfHeight;
    const auto size = static_cast<unsigned>(std::lround(static_cast<double>(t.size) * scale));
    const float x = std::round((t.x - left) * static_cast<float>(scale));
    const float y = std::round((t.y - top) * static_cast<float>(scale));
    const Box local = font.bounds(m.text, size);
    m.window = {x + local.left, y + local.top, x + local.right, y + local.bottom};
    m.insideView = m.window.left >= 0 && m.window.top >= 0 && m.window.right <= kWindowWidth &&
                   m.window.bottom <= kWindowHeight;
    const double roomLeft = -left * scale, roomTop = -top * scale;
    m.insideRoom = m.window.left >= roomLeft && m.window.top >= roomTop &&
                   m.window.right <= roomLeft + 640 * scale && m.window.bottom <= roomTop + 384 * scale;
    // The median luminance of what lies behind the box (the part inside the window).
    std::vector<std::pair<double, sf::Color>> behind;
    const int x0 = std::max(0, static_cast<int>(std::floor(m.window.left)));
    const int x1 = std::min(kWindowWidth, static_cast<int>(std::ceil(m.window.right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(m.window.top)));
    const int y1 = std::min(kWindowHeight, static_cast<int>(std::ceil(m.window.bottom)));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const sf::Color c = pixelOfFrame(frame, sheet, px, py);
            behind.push_back({luminance(c.r, c.g, c.b), c});
        }
    if (behind.empty()) return m;
    std::nth_element(behind.begin(), behind.begin() + static_cast<long>(behind.size() / 2), behind.end(),
                     [](const auto& p, const auto& q) { return p.first < q.first; });
    const auto& median = behind[behind.size() / 2];
    m.background = median.second;
    m.ratio = contrast(luminance(t.color.r, t.color.g, t.color.b), median.first);
    return m;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void report(const Measure& m) {
    std::printf("[ caption  ] %-18s %-58s contrast %5.2f on (%3d,%3d,%3d)  box (%.0f,%.0f)-(%.0f,%.0f)%s%s\n",
                m.where.c_str(), ("\"" + oneLine(m.text) + "\"").c_str(), m.ratio, m.background.r, m.background.g,
                m.background.b, m.window.left, m.window.top, m.window.right, m.window.bottom,
                m.insideView ? "" : "  OUTSIDE THE VIEW", m.insideRoom ? "" : "  OUTSIDE THE ROOM");
}

const quill::DrawItem* captionOf(const quill::Picture& frame) {
    for (const quill::DrawItem& call : frame.items)
        if (call.kind == quill::DrawItem::Kind::Text && !call.text.text.empty()) return &call;
    return nullptr;
}

struct Fixture {
    sf::Image sheet;
    FontLayout font{kRoot + "/assets/minecraftia.ttf"};
    Fixture() { sheet.loadFromFile(kRoot + "/assets/sprites.png"); }
};

quill::SimOptions optionsFor(int level) {
    quill::SimOptions options;
    auto& p = options.paths;
    for (std::string* path : {&p.sprites, &p.font, &p.gush, &p.click, &p.spring, &p.ding, &p.music, &p.levels})
        *path = kRoot + "/" + *path;
    options.startLevel = level;
    options.maxFrames = 20000;
    return options;
}

void expectReadable(const Measure& m) {
    EXPECT_TRUE(m.insideView) << m.where << ": \"" << oneLine(m.text) << "\" runs out of the view";
    EXPECT_TRUE(m.insideRoom) << m.where << ": \"" << oneLine(m.text) << "\" runs out of the room";
    EXPECT_GE(m.ratio, 3.0) << m.where << ": \"" << oneLine(m.text) << "\" has too little contrast";
}

// Every line that the example scripts show, each time it is shown anew.
TEST(Captions, EveryLineOfTheShippedLevelsIsInsideTheViewAndReadable) {
    Fixture f;
    ASSERT_TRUE(f.font.ok());
    ASSERT_EQ(f.sheet.getSize().x, 256u);
    for (int level = 1; level <= 5; ++level) {
        const std::string path = kRoot + "/examples/level" + std::to_string(level) + ".txt";
        std::string error;
        const auto script = quill::loadScript(path, error);
        ASSERT_TRUE(script) << error;
        quill::Simulation sim(optionsFor(level));
        std::string lastKey;
        std::map<std::string, int> linesSeen;
        sim.run(*script, [&](const quill::Simulation& s) {
            if (s.state().levelNumber != level || s.state().gameFinished) return;
            const quill::Picture frame = s.picture();
            const quill::DrawItem* caption = captionOf(frame);
            if (!caption) return;
            const quill::DrawText& t = caption->text;
            // The help text stands from start-up on; it is measured where Vodiv lands (below).
            if (t.text == quill::kHelpText) return;
            // A line newly shown, or shown at a new place: measure it on this frame.
            char place[64];
            std::snprintf(place, sizeof place, "|%d,%d,%d|%.3f,%.3f", t.color.r, t.color.g, t.color.b, t.x, t.y);
            const std::string key = std::string(t.text) + place;
            if (key == lastKey) return;
            lastKey = key;
            Measure m = measure(frame, *caption, f.sheet, f.font);
            m.where = "level " + std::to_string(level) + ", frame " + std::to_string(s.frames());
            // Print each line once (and any place where it fails); check every place.
            if (linesSeen[m.text]++ == 0 || !m.insideView || !m.insideRoom || m.ratio < 3.0) report(m);
            expectReadable(m);
        });
        // Every stranger speaks before the item is used, and the cat greets Vodiv.
        EXPECT_GE(linesSeen.size(), 3u) << "level " << level << ": the stranger, the cat and Vodiv should all speak";
    }
}

// The controls: on the frame Vodiv first lands in level 1, the whole help text is in view.
TEST(Captions, HelpTextIsInViewAndReadableWhenVodivLands) {
    Fixture f;
    ASSERT_TRUE(f.font.ok());
    quill::Simulation sim(optionsFor(1));
    bool measured = false;
    sim.runFrames(600, [&](const quill::Simulation& s) {
        const quill::Player& p = s.state().player;
        if (measured || p.y <= 0 || p.vy != 0) return;
        measured = true;
        const quill::Picture frame = s.picture();
        const quill::DrawItem* caption = captionOf(frame);
        ASSERT_NE(caption, nullptr);
        ASSERT_EQ(caption->text.text, quill::kHelpText);
        Measure m = measure(frame, *caption, f.sheet, f.font);
        m.where = "level 1, landing";
        report(m);
        expectReadable(m);
    });
    EXPECT_TRUE(measured) << "Vodiv never landed";
}

// The desktop's large captions (toolkit/Captions.h), measured with the game's own font:
// every text the game shows fits the band below the picture (no line cut short) and
// every line of either place lies within the picture's width.
class FontRuler final : public quill::Canvas {
public:
    explicit FontRuler(FontLayout& font) : font_(font) {}
    void clear(quill::Color) override {}
    void sprite(quill::ImageId, const quill::CellRect&, float, float, float, float, bool, float, quill::Color) override {}
    void text(std::string_view, float, float, unsigned, float, quill::Color) override {}
    void rect(float, float, float, float, quill::Color) override {}
    float textWidth(std::string_view text, unsigned size) const override {
        return font_.bounds(std::string(text), size).right;
    }

private:
    FontLayout& font_;
};

TEST(Captions, LargeCaptionsOfEveryTextFitInTheGamesFont) {
    FontLayout font{kRoot + "/assets/minecraftia.ttf"};
    ASSERT_TRUE(font.ok());
    const FontRuler ruler(font);
    using quill::Line;
    for (const Line line : {Line::Title, Line::Intro, Line::Help, Line::Ending, Line::Paused, Line::Vodiv, Line::Lady,
                            Line::Insurer, Line::ShowOff, Line::Aunt, Line::DeliveryClerk, Line::Cat}) {
        const quill::Caption caption{line, quill::speakerOf(line), quill::plainText(quill::lineText(line))};
        for (const bool over : {false, true}) {
            const quill::DrawPanel panel = quill::captionPanel(caption, over, ruler);
            for (const quill::DrawPanel::Line& l : panel.lines) {
                EXPECT_LE(ruler.textWidth(l.text, panel.size), quill::kPictureWidth - 2 * panel.padX) << l.text;
                EXPECT_EQ(l.text.find(" ..."), std::string::npos) << "cut short: " << l.text;
            }
            if (!over) {
                EXPECT_LE(panel.lines.size(), quill::kBelowCaptionLines) << caption.text;
            }
        }
    }
}

// The F1 settings, measured with the game's font: every row's name, its value and every
// line said at the bottom lie on the band, in each state the overlay says something.
TEST(Captions, TheSettingsOverlayFitsItsBandInTheGamesFont) {
    FontLayout font{kRoot + "/assets/minecraftia.ttf"};
    ASSERT_TRUE(font.ok());
    const FontRuler ruler(font);
    using Move = quill::SettingsOverlay::Move;
    std::vector<quill::SettingsOverlay> states;
    const auto opened = [](bool speedFixed) {
        quill::SettingsOverlay o;
        o.open(quill::Settings{}, speedFixed);
        return o;
    };
    for (int row = 0; row < 16; ++row) {  // each row chosen, with its hint
        quill::SettingsOverlay o = opened(false);
        for (int i = 0; i < row; ++i) o.move(Move::Down);
        states.push_back(o);
        o.move(Move::Choose);  // "press a key for ..." or the value changed
        states.push_back(o);
        o.move(Move::Right);
        states.push_back(o);
    }
    quill::SettingsOverlay moved = opened(false);
    for (int i = 0; i < 5; ++i) moved.move(Move::Down);  // Start
    moved.move(Move::Choose);
    moved.chosen(quill::KeyChord{*quill::keyFromName("Numpad5"), true});  // Alt+Numpad5
    states.push_back(moved);
    quill::SettingsOverlay emptied = opened(false);
    for (int i = 0; i < 2; ++i) emptied.move(Move::Down);  // Walk right
    for (int i = 0; i < 2; ++i) emptied.move(Move::Clear);
    emptied.move(Move::Right);
    emptied.move(Move::Clear);
    emptied.move(Move::Close);
    states.push_back(emptied);
    quill::SettingsOverlay fixed = opened(true);
    for (int i = 0; i < 9; ++i) fixed.move(Move::Down);
    fixed.move(Move::Left);
    states.push_back(fixed);
    for (const quill::SettingsOverlay& o : states) {
        const std::vector<quill::DrawPanel> panels = o.panels();
        ASSERT_EQ(panels.size(), 2u);
        const float right = panels[0].x + panels[0].width;
        for (const quill::DrawPanel& p : panels)
            for (const quill::DrawPanel::Line& l : p.lines)
                EXPECT_LE(p.x + p.padX + ruler.textWidth(l.text, p.size), right - panels[0].padX) << l.text;
        for (std::size_t i = 0; i + 1 < panels[0].lines.size(); ++i) {
            if (panels[1].lines[i].text.empty()) continue;
            EXPECT_LE(panels[0].x + panels[0].padX + ruler.textWidth(panels[0].lines[i].text, panels[0].size),
                      panels[1].x + panels[1].padX - 4)
                << panels[0].lines[i].text << " runs into its value";
        }
    }
}

}  // namespace
