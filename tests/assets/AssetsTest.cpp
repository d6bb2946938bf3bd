// AssetsTest.cpp — the files in assets/ are exactly what tools/assets makes, and the
// game's library reads them as the game needs: the sheet has a picture in every cell
// that the shipped levels can show, the sounds decode at sensible lengths without
// clipping or clicks, the music loops without a jump, and the levels keep their shape.
#include <gtest/gtest.h>

#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "game/Game.h"
#include "world/LevelFile.h"
#include "world/SheetLayout.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = std::string(QUILL_SOURCE_DIR) + "/assets/";
const char* const kGeneratedFiles[] = {"sprites.png", "minecraftia.ttf", "gush.wav",   "click.wav", "spring.wav",
                                       "ding.wav",    "vezorezove.ogg",  "level1.txt", "icon.png"};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int runGenerator(const std::string& args) {
    const std::string command = std::string("\"") + QUILL_ASSET_GENERATOR + "\" " + args;
    return std::system(command.c_str());
}

// --- the pipeline -----------------------------------------------------------------------

TEST(AssetPipeline, CommittedAssetsAreWhatTheGeneratorMakes) {
    const quill::testsupport::TempDir dir;
    const fs::path& out = dir.path();
    ASSERT_EQ(runGenerator("\"" + out.string() + "\""), 0);
    for (const char* name : kGeneratedFiles) {
        SCOPED_TRACE(name);
        const std::string made = readBytes((out / name).string());
        ASSERT_FALSE(made.empty()) << "the generator did not write it";
        EXPECT_TRUE(made == readBytes(kAssets + name))
            << "assets/" << name << " differs from the generator's output: run tools/assets/make-assets.sh";
    }
}

TEST(AssetPipeline, GeneratorNamesAFolderItCannotWriteInto) {
    const quill::testsupport::TempDir dir;
    const fs::path missing = dir.path() / "no-such-folder" / "deeper";
    const std::string log = dir.missing("error.txt");
    EXPECT_NE(runGenerator("\"" + missing.string() + "\" 2> \"" + log + "\""), 0);
    EXPECT_NE(readBytes(log).find(missing.string()), std::string::npos) << readBytes(log);
}

// --- the levels --------------------------------------------------------------------------

using quill::LevelBlock;
namespace layout = quill::sheet;

// The shipped levels, read as the game's tools read them; a block cut short or a token
// that is not a number ends the list there.
std::vector<LevelBlock> loadShippedLevels() {
    quill::LevelFile file(kAssets + "level1.txt");
    std::vector<LevelBlock> levels;
    for (LevelBlock block; levels.size() < 5 && quill::readBlock(file, block);) levels.push_back(block);
    return levels;
}

TEST(ShippedLevels, FiveTidyBlocksOneStrangerEachInStoryOrder) {
    const std::vector<LevelBlock> levels = loadShippedLevels();
    ASSERT_EQ(levels.size(), 5u);
    std::set<int> itemTypes;
    for (std::size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n + 1));
        const LevelBlock& l = levels[n];
        EXPECT_EQ(l.strangerType, static_cast<int>(n));
        itemTypes.insert(l.itemType);
        // Vodiv starts in the top-left tile: it must be open.
        EXPECT_FALSE(quill::solidTileCode(l.code(0, 0)));
        // Each room has its own row of tiles, below the actors' cells.
        EXPECT_EQ(l.tileRow, layout::roomTileRow(static_cast<int>(n) + 1));
        // A turning item opens the tile it sits in. That tile is solid but drawn as
        // background (code 3), so the item itself is what the player sees in the way,
        // and once it has turned the way shows open.
        if (l.itemType == quill::kValveItem) {
            EXPECT_EQ(l.code(l.itemColumn, l.itemRow), 3) << "the turning item's tile";
        }
    }
    EXPECT_EQ(itemTypes, (std::set<int>{0, 1, 2}));

    // 13 lines a block: the header, then 12 rows of 20 codes.
    std::ifstream in(kAssets + "level1.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u * 13u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        const auto count = static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(words), {}));
        EXPECT_EQ(count, i % 13 == 0 ? 9u : 20u) << "line " << i + 1;
    }
}

// --- the sprite sheet ----------------------------------------------------------------------

using Cell = layout::Cell;

Cell tileCell(int code, int tileRow) {
    return {static_cast<int>(layout::tileLeft(quill::storedTileCode(code))),
            static_cast<int>(layout::tileTop(tileRow))};
}

// The pixel (x, y) of a cell, counted from its top-left corner.
sf::Color pixelOf(const sf::Image& sheet, Cell cell, int x, int y) {
    return sheet.getPixel(static_cast<unsigned>(cell.left + x), static_cast<unsigned>(cell.top + y));
}

std::string describe(Cell cell) {
    return "cell (" + std::to_string(cell.left) + ", " + std::to_string(cell.top) + ")";
}

// Every cell of a figure standing in the room: Vodiv's frames, the strangers' (both frames
// of a breathing one) and the cat's.
std::vector<Cell> standingFigureCells() {
    std::vector<Cell> cells;
    for (int frame = 0; frame < layout::kVodivFrames; ++frame) cells.push_back(layout::vodivFrame(frame));
    for (const layout::Figure& figure : layout::kStrangers) {
        cells.push_back(figure.base);
        if (figure.breathes) cells.push_back(figure.base.down(1));
    }
    cells.push_back(layout::kCat.base);
    return cells;
}

// Every figure's and prop's cell that the layout names, each frame of an animation too.
std::vector<Cell> namedActorCells() {
    std::vector<Cell> cells = standingFigureCells();
    for (Cell prop : {layout::kInsurerStartled, layout::kHydrant, layout::kHydrantGushing, layout::kSplash,
                      layout::kValve, layout::kSpring, layout::kSpringSprung, layout::kLetter, layout::kComputer})
        cells.push_back(prop);
    return cells;
}

// Every cell that the game can show with the shipped levels, by the game's own rules.
std::set<Cell> cellsDrawn(const std::vector<LevelBlock>& levels) {
    std::set<Cell> cells = {layout::kCat.base};
    for (int frame = 0; frame < layout::kVodivFrames; ++frame) cells.insert(layout::vodivFrame(frame));
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const LevelBlock& l = levels[n];
        for (const auto& row : l.codes)
            for (int code : row) cells.insert(tileCell(code, l.tileRow));
        const bool stranger = l.strangerType >= 0 && l.strangerType < quill::kStrangerTypeCount;
        const layout::Figure figure = stranger ? layout::kStrangers[l.strangerType] : layout::kCat;
        cells.insert(figure.base);
        if (figure.breathes) cells.insert(figure.base.down(1));
        switch (l.itemType) {
            case quill::kHydrantItem:
                cells.insert({layout::kHydrant, layout::kHydrantGushing, layout::kSplash});
                break;
            case quill::kValveItem:
                cells.insert(layout::kValve);
                if (l.strangerType == quill::kInsurerType) cells.insert(layout::kInsurerStartled);
                break;
            case quill::kSpringItem: cells.insert({layout::kSpring, layout::kSpringSprung}); break;
            case quill::kFlyingPiece: cells.insert(layout::kSplash); break;
            default: cells.insert(layout::kOddItem); break;
        }
        cells.insert(n + 1 == levels.size() ? layout::kComputer : layout::kLetter);  // the goal marker
    }
    return cells;
}

int paintedPixels(const sf::Image& sheet, Cell cell) {
    int painted = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (pixelOf(sheet, cell, x, y).a != 0) ++painted;
    return painted;
}

TEST(SpriteSheet, EveryCellTheLevelsCanShowHasAPicture) {
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(kAssets + "sprites.png"));
    ASSERT_EQ(sheet.getSize().x, static_cast<unsigned>(layout::kWidth));
    ASSERT_EQ(sheet.getSize().y, static_cast<unsigned>(layout::kHeight));
    const std::vector<LevelBlock> levels = loadShippedLevels();
    ASSERT_EQ(levels.size(), 5u);
    const std::set<Cell> cells = cellsDrawn(levels);
    for (const Cell& cell : cells) {
        ASSERT_LE(cell.left + layout::kCell, layout::kWidth);
        ASSERT_LE(cell.top + layout::kCell, layout::kHeight);
        // A figure or a prop needs more than a speck to be seen at all.
        EXPECT_GE(paintedPixels(sheet, cell), 40) << describe(cell);
    }
    // Tiles cover their whole square: the black clear colour would show through a hole.
    for (const LevelBlock& l : levels)
        for (const auto& row : l.codes)
            for (int code : row) {
                const Cell tile = tileCell(code, l.tileRow);
                EXPECT_EQ(paintedPixels(sheet, tile), 32 * 32) << "tile " << describe(tile);
            }
}

// The layout gives every picture a cell of its own (the odd item borrows the clerk's, on
// purpose), and the sheet has pictures in exactly the cells the layout names: the
// figures and props in rows 0-3, the tiles of codes 0-2 and 4-6 in each room's row.
// A picture painted where the game never looks, or a name pointing at an empty or
// shared cell, shows here.
TEST(SpriteSheet, PicturesAreExactlyWhereTheLayoutSays) {
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(kAssets + "sprites.png"));
    std::set<Cell> named;
    for (const Cell cell : namedActorCells())
        EXPECT_TRUE(named.insert(cell).second) << describe(cell) << " is named twice";
    for (int level = 1; level <= layout::kRoomCount; ++level)
        for (int code : {0, 1, 2, 4, 5, 6}) named.insert(tileCell(code, layout::roomTileRow(level)));
    for (int top = 0; top < layout::kHeight; top += layout::kCell)
        for (int left = 0; left < layout::kWidth; left += layout::kCell) {
            const Cell cell{left, top};
            EXPECT_EQ(paintedPixels(sheet, cell) > 0, named.count(cell) == 1) << describe(cell);
        }
}

TEST(SpriteSheet, ActorsStandOnTheBottomRowOfTheirCell) {
    // The body box ends at the cell's bottom edge, so a figure whose feet stop short of
    // row 31 would hover above the floor.
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(kAssets + "sprites.png"));
    for (const Cell& cell : standingFigureCells()) {
        int feet = 0;
        for (int x = 0; x < 32; ++x) feet += pixelOf(sheet, cell, x, 31).a != 0;
        EXPECT_GT(feet, 0) << describe(cell);
    }
}

// How much the colour changes from one line of pixels to the next: the mean over the
// line of the largest channel step.
double lineStep(const sf::Image& sheet, Cell a, Cell b, bool across, int ia, int ib) {
    double sum = 0;
    for (int k = 0; k < 32; ++k) {
        const sf::Color p = across ? pixelOf(sheet, a, ia, k) : pixelOf(sheet, a, k, ia);
        const sf::Color q = across ? pixelOf(sheet, b, ib, k) : pixelOf(sheet, b, k, ib);
        sum += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
    return sum / 32;
}

// The background cells of each room (code 1 and 3, and the decorations 4 and up) meet
// without a seam: where two of them stand side by side in a shipped level, and the plain
// background with itself every way, the step from the one's last column (row) to the other's first is no larger
// than the largest step between neighbouring columns (rows) inside either cell.
TEST(SpriteSheet, BackgroundCellsMeetWithoutASeam) {
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(kAssets + "sprites.png"));
    const std::vector<LevelBlock> levels = loadShippedLevels();
    ASSERT_EQ(levels.size(), 5u);
    const auto cellOf = [](const LevelBlock& l, int code) { return tileCell(code, l.tileRow); };
    const auto background = [](int code) { return code == 1 || code >= 3; };
    const auto inside = [&](Cell c, bool across) {
        double most = 0;
        for (int i = 0; i + 1 < 32; ++i) most = std::max(most, lineStep(sheet, c, c, across, i, i + 1));
        return most;
    };
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const LevelBlock& l = levels[n];
        std::set<std::pair<std::pair<int, int>, bool>> pairs;  // (left/upper code, right/lower code), across
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 20; ++c) {
                const int code = l.code(c, r);
                if (!background(code)) continue;
                if (code == 1 || code == 3) {  // the plain background repeats every way
                    pairs.insert({{code, code}, true});
                    pairs.insert({{code, code}, false});
                }
                if (c + 1 < 20 && background(l.code(c + 1, r))) pairs.insert({{code, l.code(c + 1, r)}, true});
                if (r + 1 < 12 && background(l.code(c, r + 1))) pairs.insert({{code, l.code(c, r + 1)}, false});
            }
        for (const auto& [codes, across] : pairs) {
            const Cell a = cellOf(l, codes.first), b = cellOf(l, codes.second);
            const double seam = lineStep(sheet, a, b, across, 31, 0);
            const double within = std::max(inside(a, across), inside(b, across));
            EXPECT_LE(seam, within + 0.5) << "level " << n + 1 << ": codes " << codes.first << " and " << codes.second
                                          << (across ? " side by side" : " one above the other");
        }
    }
}

// --- the sounds and the font ------------------------------------------------------------------

struct Decoded {
    sf::SoundBuffer buffer;
    double seconds() const { return buffer.getDuration().asSeconds(); }
    const sf::Int16* samples() const { return buffer.getSamples(); }
    std::size_t count() const { return static_cast<std::size_t>(buffer.getSampleCount()); }
    int peak() const {
        int p = 0;
        for (std::size_t i = 0; i < count(); ++i) p = std::max(p, std::abs(static_cast<int>(samples()[i])));
        return p;
    }
};

TEST(Sounds, EffectsAreShortLoudCleanAndDistinct) {
    const char* effects[] = {"gush.wav", "click.wav", "spring.wav", "ding.wav"};
    std::set<std::size_t> lengths;
    for (const char* name : effects) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(d.buffer.loadFromFile(kAssets + name));
        EXPECT_GT(d.seconds(), 0.1);
        EXPECT_LT(d.seconds(), 1.0);
        // Normalised close to full scale, but never clipping.
        EXPECT_LT(d.peak(), 32767);
        EXPECT_GT(d.peak(), 32767 * 8 / 10);
        // Faded in and out: no click at either end.
        EXPECT_LT(std::abs(static_cast<int>(d.samples()[0])), 100);
        EXPECT_LT(std::abs(static_cast<int>(d.samples()[d.count() - 1])), 100);
        lengths.insert(d.count());
    }
    EXPECT_EQ(lengths.size(), 4u) << "two effects are the same length: are they the same sound?";
}

TEST(Sounds, MusicDecodesWholeAndLoopsWithoutAJump) {
    // Open the audio device first (the game has done so by then), so that the time
    // below is the decoding alone.
    Decoded warmUp;
    ASSERT_TRUE(warmUp.buffer.loadFromFile(kAssets + "click.wav"));
    Decoded d;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(d.buffer.loadFromFile(kAssets + "vezorezove.ogg"));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ figure ] vezorezove.ogg: " << d.seconds() << " s of music decoded in " << ms << " ms\n";
    EXPECT_GE(d.seconds(), 20.0);
    EXPECT_LE(d.seconds(), 45.0);
    EXPECT_LT(d.peak(), 32767);
    // The seam: going from the last sample back to the first is no bigger a step than
    // the steps inside the track.
    int largestStep = 0;
    for (std::size_t i = 1; i < d.count(); ++i)
        largestStep = std::max(largestStep, std::abs(d.samples()[i] - d.samples()[i - 1]));
    EXPECT_LE(std::abs(d.samples()[0] - d.samples()[d.count() - 1]), largestStep);
}

// The share of the signal's energy between `low` and `high` Hz (Hann-windowed blocks of
// 4096 samples, a plain radix-2 FFT; the DC bin left out of the whole).
double bandShare(const Decoded& d, double low, double high) {
    constexpr std::size_t kBlock = 4096;
    const double rate = d.buffer.getSampleRate();
    double inBand = 0, total = 0;
    std::vector<std::complex<double>> x(kBlock);
    for (std::size_t at = 0; at + kBlock <= d.count(); at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kBlock);
            x[i] = hann * d.samples()[at + i] / 32768.0;
        }
        for (std::size_t i = 1, j = 0; i < kBlock; ++i) {  // bit-reversed order
            std::size_t bit = kBlock >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (std::size_t len = 2; len <= kBlock; len <<= 1) {
            const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
            for (std::size_t i = 0; i < kBlock; i += len) {
                std::complex<double> w = 1;
                for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                    const auto u = x[i + k], v = x[i + k + len / 2] * w;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (std::size_t k = 1; k < kBlock / 2; ++k) {
            const double hz = static_cast<double>(k) * rate / kBlock, power = std::norm(x[k]);
            total += power;
            if (hz >= low && hz <= high) inBand += power;
        }
    }
    return total > 0 ? inBand / total : 0;
}

// No DC offset (a click at the start and at every pause and resume), and a bass line that
// small speakers can play: a good share of the energy between 100 and 300 Hz, not all
// of it below 100 Hz where laptop speakers give nothing.
TEST(Sounds, MusicIsCentredAndItsBassCarriesOnSmallSpeakers) {
    Decoded d;
    ASSERT_TRUE(d.buffer.loadFromFile(kAssets + "vezorezove.ogg"));
    ASSERT_GT(d.count(), 0u);
    double sum = 0;
    for (std::size_t i = 0; i < d.count(); ++i) sum += d.samples()[i];
    const double mean = sum / static_cast<double>(d.count());
    const double bass = bandShare(d, 100, 300), deep = bandShare(d, 40, 80);
    std::cout << "[ figure ] vezorezove.ogg: mean sample " << mean << " (" << 100 * mean / 32768
              << " % of full scale); energy at 100-300 Hz " << 100 * bass << " %, at 40-80 Hz " << 100 * deep
              << " %\n";
    EXPECT_LE(std::fabs(mean), 0.001 * 32768) << "a DC offset";
    EXPECT_GE(bass, 0.15) << "too little of the energy at 100-300 Hz";
}

TEST(Font, LoadsAsTheGameLoadsIt) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kAssets + "minecraftia.ttf"));
    EXPECT_EQ(font.getInfo().family, "Quillibrant Pixel");
}

// Each full-window text fits in the part of the level its screen shows: the title and
// intro in the 384-unit start-up view, the eleven lines of the ending in its 372-unit view.
// SFML puts the first baseline one character size below the text's top and each further
// line one line spacing lower; a quarter of the size leaves room for the descenders.
TEST(Font, ScreenTextsFitTheirScreens) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kAssets + "minecraftia.ttf"));
    struct Case {
        const char* screen;
        std::string_view text;
        unsigned size;
        float y, viewHeight;
    };
    const Case cases[] = {
        {"title", quill::kTitleText, 30, 75, 384},
        {"intro", quill::kIntroText, 24, 0, 384},
        {"ending", quill::kEndingText, 30, 16, 372},
    };
    for (const Case& c : cases) {
        const auto breaks = std::count(c.text.begin(), c.text.end(), '\n');
        const float size = static_cast<float>(c.size);
        const float bottom = c.y + size + static_cast<float>(breaks) * font.getLineSpacing(c.size) + size / 4;
        EXPECT_LE(bottom, c.viewHeight) << "the " << c.screen << " text runs off the bottom";
    }
}

}  // namespace
