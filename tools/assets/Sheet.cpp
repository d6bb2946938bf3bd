// Sheet.cpp — the pixel art of the sprite sheet. People are built from one body plan
// (head, torso, legs) drawn facing right, dressed per person with hair, clothes and
// props, outlined, and mirrored when they face left (every stranger faces Vodiv, who
// comes from the left). Props and tiles are painted from small text pictures and
// a little arithmetic; nothing here is random.
#include "Sheet.h"

#include <cmath>
#include <functional>

#include "Paint.h"
#include "actors/Character.h"

namespace quillassets {
namespace {

const sf::Color kClear = sf::Color::Transparent;
const sf::Color kInk(34, 28, 46);          // outlines
const sf::Color kWhite(250, 250, 245);
const sf::Color kEye(30, 26, 40);

// ---------------------------------------------------------------------------------
// People
// ---------------------------------------------------------------------------------

// Body plan, facing right. Head rows 0-9, torso 10-18, legs 19-25; placed so that the
// feet stand on the cell's bottom row.
const Art kHead = {
    "...SSSSSS...",
    "..SSSSSSSS..",
    ".SSSSSSSSSS.",
    ".SSSSSSSSSS.",
    ".SSSSSSSESS.",
    ".sSSSSSSESSS",
    ".sSSSSSSSSS.",
    "..sSSSSSSMS.",
    "...ssSSSSS..",
    "....sssSS...",
};
const Art kTorso = {
    "...CCCCCC...",
    "..CCCCCCCC..",
    ".CCCCCCCCCC.",
    ".CCCCCCCCCC.",
    ".CCCCCCCCCC.",
    ".CCCCCCCCCC.",
    ".CCCCCCCCCC.",
    "..CCCCCCCC..",
    "..BBBBBBBB..",
};
// The near arm hangs along the front of the torso, ending in a hand.
const Art kArm = {
    "......aa....",
    "......aaa...",
    ".......aa...",
    ".......aa...",
    ".......aa...",
    ".......hh...",
};
const Art kLegsStand = {
    "..PPPPPPPP..",
    "..PPPPPPPP..",
    "..PPPp.PPP..",
    "..PPP..PPP..",
    "..PPP..PPP..",
    "..FFFF.FFFF.",
    "..FFFF.FFFF.",
};
const Art kLegsStride = {
    "..PPPPPPPP..",
    ".PPPPPPPPPP.",
    ".PPPp..PPPP.",
    "PPPp....PPP.",
    "PPP.....PPPP",
    "FFF......FFF",
    "FFFF.....FFF",
};
const Art kLegsPass = {
    "..PPPPPPPP..",
    "..PPPPPPPP..",
    "...PPPPPPP..",
    "...PPP.PPP..",
    "...PPP.PPFF.",
    "..FFFF.PFF..",
    "..FFFF......",
};
const Art kLegsDangle = {
    "..PPPPPPPP..",
    ".PPPPPPPPPP.",
    "PPPp....PPP.",
    "PPP......PPP",
    "FF........FF",
    "FFF.......FF",
    "............",
};
const Art kSkirt = {
    "..KKKKKKKK..",
    "..KKKKKKKK..",
    ".KKKKKKKKKK.",
    ".KKkKKKKKKK.",
    "KKKkKKKKKKKK",
    "...SS..SS...",
    "..FFFF.FFFF.",
};

struct Look {
    sf::Color skin{240, 190, 150};
    sf::Color coat;
    sf::Color arm;      // sleeve
    sf::Color belt;
    sf::Color legs;
    sf::Color shoes;
    sf::Color skirt{0, 0, 0, 0};
};

enum class Pose { Stand, Stride, Pass, Airborne };
// What a figure wears below the torso, and whether its near arm hangs at its side (a
// figure that holds something, or is flung off its feet, draws its own).
enum class Legs { Trousers, Skirt };
enum class Arm { AtSide, Own };
// A figure copied as painted (facing right) or mirrored to face left.
enum class Facing { Right, Left };

// A 32 x 32 scratch cell in which one figure is drawn, outlined and then copied.
struct Scratch {
    sf::Image image;
    Canvas canvas;
    Scratch() : image(), canvas(image, 0, 0) { image.create(kCell, kCell, kClear); }
    void copyTo(sf::Image& sheet, layout::Cell at, Facing facing) {
        for (unsigned y = 0; y < kCell; ++y)
            for (unsigned x = 0; x < kCell; ++x) {
                const sf::Color c = image.getPixel(facing == Facing::Left ? kCell - 1 - x : x, y);
                if (c.a) sheet.setPixel(static_cast<unsigned>(at.left) + x, static_cast<unsigned>(at.top) + y, c);
            }
    }
};

constexpr int kFigureX = 10;   // left of the 12-wide body plan in the cell
constexpr int kFigureTop = 6;  // head row 0; the feet end on row 31

Palette bodyPalette(const Look& l) {
    return {{'S', l.skin}, {'s', shade(l.skin, -40)}, {'E', kEye},
            {'M', shade(l.skin, -80)}, {'C', l.coat}, {'c', shade(l.coat, -35)},
            {'a', l.arm}, {'h', l.skin}, {'B', l.belt}, {'P', l.legs},
            {'p', shade(l.legs, -30)}, {'F', l.shoes}, {'K', l.skirt},
            {'k', shade(l.skirt, -30)}};
}

// Paints the body plan; `bob` lowers head and torso by a pixel (the idle breath).
void paintBody(Canvas& c, const Look& look, Pose pose, int bob, Legs legsWorn, Arm arm = Arm::AtSide) {
    const Palette pal = bodyPalette(look);
    const Art* legs = &kLegsStand;
    if (legsWorn == Legs::Skirt) legs = &kSkirt;
    else if (pose == Pose::Stride) legs = &kLegsStride;
    else if (pose == Pose::Pass) legs = &kLegsPass;
    else if (pose == Pose::Airborne) legs = &kLegsDangle;
    const int up = pose == Pose::Airborne ? -1 : 0;
    c.stamp(kFigureX, kFigureTop + 19 + up, *legs, pal);
    c.stamp(kFigureX, kFigureTop + 10 + bob + up, kTorso, pal);
    // Shading down the back of the torso.
    for (int y = 12; y <= 16; ++y) c.set(kFigureX + 1, kFigureTop + y + bob + up, shade(look.coat, -35));
    if (arm == Arm::AtSide) c.stamp(kFigureX, kFigureTop + 11 + bob + up, kArm, pal);
    c.stamp(kFigureX, kFigureTop + bob + up, kHead, pal);
}

// Offsets into the figure: head row r, column k of the body plan.
struct Figure {
    Canvas& c;
    int bob;
    int up = 0;
    void px(int k, int r, sf::Color col) { c.set(kFigureX + k, kFigureTop + r + bob + up, col); }
    void art(int k, int r, const Art& a, const Palette& p) { c.stamp(kFigureX + k, kFigureTop + r + bob + up, a, p); }
};

// --- Vodiv ------------------------------------------------------------------------
void paintVodiv(sf::Image& sheet, int frame) {
    Scratch s;
    const Look look{{244, 200, 160}, {64, 132, 196}, {52, 112, 172}, {40, 70, 120},
                    {58, 74, 120}, {226, 84, 64}};
    const Pose pose = frame == 2 ? Pose::Stride : frame == 3 ? Pose::Pass : Pose::Stand;
    const int bob = frame == 1 ? 1 : frame == 3 ? 1 : 0;
    paintBody(s.canvas, look, pose, bob, Legs::Trousers);
    Figure f{s.canvas, bob};
    // Messy brown hair over the top and the back of the head, a fringe over the eyes.
    const Art hair = {
        "..H.HH.H....",
        ".HHHHHHHHH..",
        "HHHHHHHHHHH.",
        "HHHHHHHHHHHH",
        "HHHHHHHh.hH.",
        "HHHHH.......",
        "HHHH........",
        ".HH.........",
    };
    f.art(0, -2, hair, {{'H', sf::Color(92, 58, 40)}, {'h', sf::Color(120, 80, 56)}});
    // Hood lying on the shoulders, drawstrings, a pocket.
    const sf::Color hood(44, 100, 160);
    for (int k = 2; k <= 5; ++k) f.px(k, 10, hood);
    f.px(1, 11, hood);
    f.px(8, 12, kWhite);
    f.px(8, 13, kWhite);
    for (int k = 4; k <= 9; ++k) f.px(k, 16, shade(look.coat, -25));
    // Shy eyes glance down a little; a small straight mouth.
    f.px(8, 4, look.skin);
    f.px(8, 5, kEye);
    f.px(9, 7, shade(look.skin, -30));
    s.canvas.outline(kInk);
    s.copyTo(sheet, layout::vodivFrame(frame), Facing::Right);
}

// --- Strangers ----------------------------------------------------------------------

// Type 0: an old lady with a bun, round glasses, a shawl and a walking stick.
void paintOldLady(sf::Image& sheet, layout::Cell at, int bob) {
    Scratch s;
    const Look look{{238, 196, 170}, {150, 96, 160}, {136, 84, 146}, {150, 96, 160},
                    {0, 0, 0}, {92, 60, 50}, {96, 74, 120}};
    paintBody(s.canvas, look, Pose::Stand, bob, Legs::Skirt);
    Figure f{s.canvas, bob};
    const Art hair = {
        ".GGG........",
        "GWWGGGG.....",
        "GWGGGGGGG...",
        ".GGGGGGGGG..",
        "..GGGGGG....",
        "..GGGG......",
        "..GGG.......",
        "...G........",
    };
    f.art(-2, -2, hair, {{'G', sf::Color(200, 200, 210)}, {'W', sf::Color(236, 236, 240)}});
    // Round glasses.
    const sf::Color frame(70, 60, 70);
    f.px(7, 3, frame); f.px(8, 3, frame); f.px(9, 3, frame);
    f.px(7, 5, frame); f.px(9, 5, frame); f.px(10, 4, frame);
    f.px(8, 4, sf::Color(200, 230, 250));
    // Shawl over the shoulders.
    const sf::Color shawl(214, 170, 90);
    for (int k = 2; k <= 9; ++k) f.px(k, 10, shawl);
    for (int k = 1; k <= 10; ++k) f.px(k, 11, shawl);
    for (int k = 3; k <= 7; ++k) f.px(k, 12, shade(shawl, -30));
    // The walking stick, held out in front.
    const sf::Color stick(120, 76, 40);
    for (int r = 16; r <= 25 - bob; ++r) s.canvas.set(kFigureX + 11, kFigureTop + r + bob, stick);
    f.px(10, 16, stick);
    f.px(9, 16, look.skin);
    f.px(8, 16, look.skin);
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Left);
}

// Type 1: an insurance seller in a navy suit with a red tie, a wide grin and a briefcase.
void paintSeller(sf::Image& sheet, layout::Cell at, int bob, Pose pose) {
    const bool airborne = pose == Pose::Airborne;
    Scratch s;
    const Look look{{236, 190, 150}, {40, 56, 104}, {34, 48, 92}, {28, 28, 36},
                    {40, 56, 104}, {30, 30, 34}};
    paintBody(s.canvas, look, pose, bob, Legs::Trousers, airborne ? Arm::Own : Arm::AtSide);
    Figure f{s.canvas, bob, airborne ? -1 : 0};
    const Art hair = {
        "............",
        "..HHHHHHH...",
        ".HHHHHHHHHh.",
        "HHHHHHHHHH..",
        "HHHH........",
        "HHH.........",
        "HH..........",
    };
    f.art(0, -1, hair, {{'H', sf::Color(36, 30, 30)}, {'h', sf::Color(80, 70, 70)}});
    // White collar and a red tie.
    f.px(5, 10, kWhite); f.px(6, 10, kWhite); f.px(7, 10, kWhite);
    f.px(6, 11, sf::Color(210, 40, 40));
    f.px(6, 12, sf::Color(210, 40, 40));
    f.px(6, 13, sf::Color(180, 30, 30));
    f.px(6, 14, sf::Color(210, 40, 40));
    f.px(4, 11, kWhite); f.px(8, 11, kWhite);
    const sf::Color brief(120, 70, 36);
    if (!airborne) {
        // A big salesman's grin.
        f.px(8, 7, kWhite); f.px(9, 7, kWhite); f.px(7, 7, shade(look.skin, -80));
        // Briefcase in the front hand.
        for (int r = 17; r <= 21; ++r)
            for (int k = 7; k <= 12; ++k) f.px(k, r, brief);
        for (int k = 7; k <= 12; ++k) f.px(k, 19, shade(brief, -30));
        f.px(9, 16, brief); f.px(10, 16, brief);
        f.px(8, 16, look.skin);
    } else {
        // Arms thrown up in shock, mouth wide open, eyes wide.
        const sf::Color sleeve = look.arm;
        for (int r = 4; r <= 10; ++r) { f.px(-1, r, sleeve); f.px(11, r, sleeve); }
        f.px(0, 10, sleeve); f.px(10, 10, sleeve);
        f.px(-1, 3, look.skin); f.px(11, 3, look.skin); f.px(-1, 2, look.skin); f.px(11, 2, look.skin);
        f.px(8, 7, kEye); f.px(8, 8, kEye); f.px(9, 7, kEye);
        f.px(8, 3, kWhite); f.px(9, 4, kEye); f.px(8, 4, kWhite);
        // The briefcase flies away from him.
        for (int r = 0; r <= 3; ++r)
            for (int k = 14; k <= 18; ++k) s.canvas.set(k + 8, r + 4, brief);
    }
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Left);
}

// Type 2: a show-off with spiky yellow hair, sunglasses, a red jacket and a thumb up.
void paintShowOff(sf::Image& sheet, layout::Cell at, int bob) {
    Scratch s;
    const Look look{{226, 170, 128}, {214, 44, 52}, {190, 36, 44}, {40, 40, 48},
                    {60, 90, 150}, {240, 240, 240}};
    paintBody(s.canvas, look, Pose::Stand, bob, Legs::Trousers, Arm::Own);
    Figure f{s.canvas, bob};
    const Art hair = {
        "..Y...Y.Y...",
        ".YY..YY.YY..",
        "YYYYYYYYYYY.",
        ".YYYYYYYYYYY",
        "YYYYYYYYYY..",
        "YYYY........",
        ".YY.........",
    };
    f.art(0, -3, hair, {{'Y', sf::Color(250, 210, 60)}});
    // Sunglasses.
    for (int k = 5; k <= 10; ++k) f.px(k, 4, kEye);
    f.px(6, 5, kEye); f.px(7, 5, kEye); f.px(9, 5, kEye); f.px(10, 5, kEye);
    f.px(7, 4, sf::Color(120, 160, 220));
    f.px(9, 4, sf::Color(120, 160, 220));
    // Smirk.
    f.px(8, 7, shade(look.skin, -80)); f.px(9, 6, shade(look.skin, -80));
    // White T-shirt under the open jacket, a gold chain.
    for (int r = 10; r <= 16; ++r) { f.px(6, r, kWhite); f.px(7, r, kWhite); }
    f.px(6, 11, sf::Color(250, 200, 40)); f.px(7, 12, sf::Color(250, 200, 40));
    // Thumb up: arm bent forward, fist raised.
    const sf::Color sleeve = look.arm;
    f.px(8, 11, sleeve); f.px(9, 12, sleeve); f.px(10, 12, sleeve); f.px(11, 11, sleeve);
    f.px(11, 10, look.skin); f.px(12, 10, look.skin); f.px(11, 9, look.skin); f.px(12, 11, look.skin);
    f.px(11, 8, look.skin);
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Left);
}

// Type 3: Vodiv's aunt: curly orange hair, a green dress, pearls and a handbag.
void paintAunt(sf::Image& sheet, layout::Cell at, int bob) {
    Scratch s;
    const Look look{{242, 196, 164}, {70, 160, 96}, {60, 140, 84}, {70, 160, 96},
                    {0, 0, 0}, {150, 40, 60}, {70, 160, 96}};
    paintBody(s.canvas, look, Pose::Stand, bob, Legs::Skirt);
    Figure f{s.canvas, bob};
    const Art hair = {
        "..O.O.O.....",
        ".OOOOOOOO...",
        "OOOOOOOOOOO.",
        "OOOOOOOOOOOO",
        "OOOOO..oO.O.",
        "OOOO......O.",
        "OOOO........",
        "OOO.........",
        ".OO.........",
    };
    f.art(-1, -2, hair, {{'O', sf::Color(230, 120, 50)}, {'o', sf::Color(250, 160, 80)}});
    // Lipstick and pearls.
    f.px(9, 7, sf::Color(200, 30, 60)); f.px(8, 7, sf::Color(200, 30, 60));
    for (int k = 4; k <= 8; k += 2) f.px(k, 11, kWhite);
    // A handbag on the arm.
    const sf::Color bag(200, 60, 120);
    for (int r = 15; r <= 18; ++r)
        for (int k = 7; k <= 11; ++k) f.px(k, r, bag);
    f.px(8, 14, bag); f.px(10, 14, bag);
    f.px(9, 16, sf::Color(250, 210, 80));
    // Dress pattern: a few dots.
    f.px(3, 14, shade(look.coat, 40)); f.px(5, 17, shade(look.coat, 40));
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Left);
}

// Type 4: a delivery clerk in a brown uniform and cap, holding out a taped parcel.
void paintClerk(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const Look look{{214, 160, 120}, {150, 104, 56}, {136, 92, 48}, {60, 40, 24},
                    {110, 76, 42}, {50, 34, 24}};
    paintBody(s.canvas, look, Pose::Stand, 0, Legs::Trousers, Arm::Own);
    Figure f{s.canvas, 0};
    const Art cap = {
        "..CCCCCCC...",
        ".CCCCCCCCC..",
        "CCCCCCCCCCVV",
        "HHHH......VV",
        "HHH.........",
    };
    f.art(0, -1, cap, {{'C', sf::Color(120, 80, 40)}, {'V', sf::Color(80, 52, 28)},
                       {'H', sf::Color(40, 30, 26)}});
    f.px(3, 0, sf::Color(250, 200, 40));  // badge on the cap
    f.px(3, 13, sf::Color(250, 200, 40));  // badge on the chest
    // The parcel: a cardboard box with tape and a label, held in both hands.
    const sf::Color box(206, 160, 96), tape(236, 216, 160);
    for (int r = 12; r <= 19; ++r)
        for (int k = 6; k <= 14; ++k) f.px(k, r, box);
    for (int k = 6; k <= 14; ++k) f.px(k, 12, shade(box, 20));
    for (int r = 12; r <= 19; ++r) f.px(10, r, tape);
    f.px(7, 16, kWhite); f.px(8, 16, kWhite); f.px(7, 17, kWhite); f.px(8, 17, kWhite);
    f.px(6, 15, look.skin); f.px(14, 15, look.skin);
    s.canvas.outline(kInk);
    // Parcel edges drawn after the outline so the box reads as a box.
    for (int k = 6; k <= 14; ++k) f.px(k, 19, shade(box, -50));
    for (int r = 12; r <= 19; ++r) f.px(14, r, shade(box, -50));
    s.copyTo(sheet, at, Facing::Left);
}

// --- The cat --------------------------------------------------------------------------
void paintCat(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const Art cat = {
        "..O...O.........",
        "..OO.OO.........",
        "..OOOOO.........",
        ".OOGOGOO........",
        ".OOOOOOO........",
        "..OOPOO.........",
        "...OOOO.........",
        "...OOOOO........",
        "..OOOOOOO.......",
        "..OOWOOOOO......",
        "..OWWOOOOO....TT",
        "..OWWOOOOOO..TT.",
        "..OWWOOOOOOO.T..",
        "..OWWOOOOOOOOT..",
        "..OOWOOOOOOOOO..",
        "..WWOWWOOOOOOO..",
    };
    const sf::Color fur(236, 150, 64);
    s.canvas.stamp(8, 16, cat, {{'O', fur}, {'G', sf::Color(90, 170, 60)}, {'P', sf::Color(240, 130, 150)},
                                 {'W', kWhite}, {'T', shade(fur, -20)}});
    // Tabby stripes.
    for (int k : {4, 6}) s.canvas.set(8 + k, 16 + 0 + 2, shade(fur, -40));
    for (int r : {8, 10, 12}) { s.canvas.set(8 + 8, 16 + r, shade(fur, -40)); s.canvas.set(8 + 9, 16 + r + 1, shade(fur, -40)); }
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// ---------------------------------------------------------------------------------
// Props
// ---------------------------------------------------------------------------------

// The fire hydrant (item type 0) and the same hydrant gushing after use.
void paintHydrant(sf::Image& sheet, layout::Cell at, bool used) {
    Scratch s;
    const Art hydrant = {
        "....RRRR....",
        "...RRRRRR...",
        "..YYYYYYYY..",
        "...RRRRRR...",
        "...RrRRRR...",
        ".NNRrRRRRNN.",
        ".NNRrRRRRNN.",
        "...RrRRRR...",
        "...RrRRRR...",
        "...RrRRRR...",
        "...RrRRRR...",
        "...RrRRRR...",
        "..RRRRRRRR..",
        ".GGGGGGGGGG.",
    };
    const sf::Color red(216, 48, 40);
    s.canvas.stamp(10, 18, hydrant, {{'R', red}, {'r', shade(red, 40)}, {'Y', sf::Color(240, 200, 60)},
                                    {'N', shade(red, -40)}, {'G', sf::Color(110, 110, 120)}});
    if (used) {
        // The left cap is off and water bursts out to the left.
        const sf::Color water(90, 170, 240), foam(210, 236, 255);
        s.canvas.set(11, 23, sf::Color(40, 30, 30));
        s.canvas.set(11, 24, sf::Color(40, 30, 30));
        for (int x = 0; x <= 10; ++x) {
            const int spread = (10 - x) / 3;
            for (int y = 23 - spread; y <= 24 + spread; ++y) s.canvas.set(x, y, water);
        }
        for (int x = 1; x <= 9; x += 2) s.canvas.set(x, 23 - (10 - x) / 3, foam);
        for (int x = 2; x <= 8; x += 3) s.canvas.set(x, 24 + (10 - x) / 3, foam);
        s.canvas.set(3, 17, water); s.canvas.set(6, 19, water); s.canvas.set(1, 29, water);
    }
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// A splash of water thrown by the hydrant (the flying pieces).
void paintSplash(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const Art drop = {
        "......W...",
        ".....WB...",
        "....WBBB..",
        "...WBBBBB.",
        "..WBBBBBBB",
        "..BBBBBBBB",
        ".WBBBBBBBb",
        ".BBBBBBBbb",
        "..BBBBBbb.",
        "...bbbbb..",
    };
    s.canvas.stamp(11, 20, drop, {{'B', sf::Color(80, 160, 236)}, {'b', sf::Color(50, 110, 200)},
                                  {'W', sf::Color(220, 240, 255)}});
    s.canvas.set(7, 27, sf::Color(80, 160, 236));
    s.canvas.set(23, 24, sf::Color(80, 160, 236));
    s.canvas.outline(sf::Color(30, 60, 120));
    s.copyTo(sheet, at, Facing::Right);
}

// The wheel valve set into a wall (item type 1): turning it opens the wall.
void paintValve(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const sf::Color plate(120, 124, 136), rim(200, 50, 40), hub(240, 200, 70);
    // Riveted steel plate filling the tile.
    s.canvas.fill(2, 2, 28, 28, plate);
    for (int i = 2; i < 30; ++i) {
        s.canvas.set(i, 2, shade(plate, 40));
        s.canvas.set(2, i, shade(plate, 40));
        s.canvas.set(i, 29, shade(plate, -40));
        s.canvas.set(29, i, shade(plate, -40));
    }
    for (int x : {4, 27})
        for (int y : {4, 27}) s.canvas.set(x, y, shade(plate, -60));
    // The wheel: a ring with four spokes and a hub.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= 9.0f && d < 12.0f) s.canvas.set(x, y, d < 10.0f ? shade(rim, 40) : rim);
            else if (d < 9.0f && (std::fabs(dx) < 1.0f || std::fabs(dy) < 1.0f)) s.canvas.set(x, y, shade(rim, -30));
            if (d < 3.0f) s.canvas.set(x, y, hub);
        }
    s.canvas.set(15, 15, kWhite);
    // Knob on the rim to show the turn.
    s.canvas.fill(24, 14, 3, 3, hub);
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// The spring (item type 2), pressed down, and sprung up after use.
void paintSpring(sf::Image& sheet, layout::Cell at, bool sprung) {
    Scratch s;
    const sf::Color metal(190, 196, 210), dark(110, 116, 136), pad(220, 60, 60), base(90, 90, 100);
    const int baseY = 29;
    s.canvas.fill(6, baseY, 20, 3, base);
    const int coils = sprung ? 5 : 3;
    const int pitch = sprung ? 4 : 3;
    int y = baseY - 1;
    for (int i = 0; i < coils; ++i) {
        for (int x = 9; x <= 22; ++x) s.canvas.set(x, y, (x + i) % 2 ? metal : dark);
        s.canvas.set(8, y - 1, metal);
        s.canvas.set(23, y - 1, dark);
        y -= pitch;
    }
    const int padY = y - 1;
    s.canvas.fill(5, padY, 22, 3, pad);
    s.canvas.fill(5, padY, 22, 1, shade(pad, 50));
    if (sprung) {
        // Motion lines above the pad.
        for (int x : {8, 15, 22}) { s.canvas.set(x, padY - 4, kWhite); s.canvas.set(x, padY - 6, kWhite); }
    }
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// The goal marker: the delivery note, a letter with a red seal, with a little shine.
void paintLetter(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const Art letter = {
        "WWWWWWWWWWWWWWWWWWWW",
        "WFWWWWWWWWWWWWWWWWFW",
        "WWFFWWWWWWWWWWWWFFWW",
        "WWWWFFWWWWWWWWFFWWWW",
        "WWWWWWFFWWWWFFWWWWWW",
        "WWWWWWWWFRRFWWWWWWWW",
        "WWWWWWWWRRRRWWWWWWWW",
        "WWWWWWWWWRRWWWWWWWWW",
        "WWWWWWWWWWWWWWWWWWWW",
        "WWWWWWWWWWWWWWWWWWWW",
        "WWWWWWWWWWWWWWWWWWWW",
        "WWWWWWWWWWWWWWWWWWWW",
    };
    s.canvas.stamp(6, 18, letter, {{'W', sf::Color(252, 248, 232)}, {'F', sf::Color(200, 190, 170)},
                                   {'R', sf::Color(210, 30, 40)}});
    // Shine around it so it stands out against any room.
    const sf::Color glow(255, 230, 90);
    for (int k : {3, 16, 28}) s.canvas.set(k, 14, glow);
    s.canvas.set(2, 22, glow); s.canvas.set(29, 22, glow);
    s.canvas.set(16, 13, glow); s.canvas.set(16, 15, glow); s.canvas.set(15, 14, glow); s.canvas.set(17, 14, glow);
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// The goal of the last room: Vodiv's new computer, a monitor on its system unit.
void paintComputer(sf::Image& sheet, layout::Cell at) {
    Scratch s;
    const Art pc = {
        "..BBBBBBBBBBBBBBBBBB..",
        "..BddddddddddddddddB..",
        "..BdSSSSSSSSSSSSSSdB..",
        "..BdSLLSSSSSSSSSSSdB..",
        "..BdSSSSLLLSSSSSSSdB..",
        "..BdSLLLSSSSSSSSSSdB..",
        "..BdSSSSSSSSSSSSSSdB..",
        "..BdSLLLLLSSSSSSSSdB..",
        "..BdSS_SSSSSSSSSSSdB..",
        "..BddddddddddddddddB..",
        "..BBBBBBBBBBBBBBBBBB..",
        "........BBBBBB........",
        "BBBBBBBBBBBBBBBBBBBBBB",
        "BbbbbbbbbbbbbbbbbbGbbB",
        "BbbbbbbbbbbbbbbbbbbbbB",
        "BBBBBBBBBBBBBBBBBBBBBB",
    };
    s.canvas.stamp(5, 15, pc, {{'B', sf::Color(226, 218, 196)}, {'b', sf::Color(196, 188, 166)},
                               {'d', sf::Color(90, 90, 100)}, {'S', sf::Color(40, 80, 200)},
                               {'L', sf::Color(160, 230, 255)}, {'_', kWhite}, {'G', sf::Color(60, 220, 80)}});
    // A red bow: it is a present.
    const sf::Color bow(220, 40, 60);
    s.canvas.set(25, 12, bow); s.canvas.set(26, 13, bow); s.canvas.set(27, 12, bow);
    s.canvas.set(26, 14, bow);
    s.canvas.outline(kInk);
    s.copyTo(sheet, at, Facing::Right);
}

// ---------------------------------------------------------------------------------
// Tiles: one sheet row per room, each code in its cell (layout::tileLeft): the ground
// (code 0), the background (1), the wall (2) and the decorations (4, 5, 6).
// ---------------------------------------------------------------------------------

using PixelFn = std::function<sf::Color(int x, int y)>;

// A canvas over the tile of `code` in the sheet row `row`.
Canvas tileCanvas(sf::Image& sheet, int code, int row) {
    return Canvas(sheet, static_cast<int>(layout::tileLeft(code)), static_cast<int>(layout::tileTop(row)));
}

// A whole tile, every pixel from `fn`.
void paintTile(sf::Image& sheet, int code, int row, const PixelFn& fn) {
    Canvas c = tileCanvas(sheet, code, row);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.set(x, y, fn(x, y));
}

// A decoration: the room's background with a picture on top.
void paintDecor(sf::Image& sheet, int code, int row, const PixelFn& background,
                const Art& art, const Palette& pal, int x = 0, int y = 0) {
    paintTile(sheet, code, row, background);
    Canvas c = tileCanvas(sheet, code, row);
    c.stamp(x, y, art, pal);
}

sf::Color mix(sf::Color a, sf::Color b, float t) {
    return sf::Color(static_cast<sf::Uint8>(a.r + (b.r - a.r) * t), static_cast<sf::Uint8>(a.g + (b.g - a.g) * t),
                     static_cast<sf::Uint8>(a.b + (b.b - a.b) * t));
}

// Bricks in courses of `h` pixels, `w` wide, every other course offset by half.
sf::Color brick(int x, int y, int w, int h, sf::Color face, sf::Color mortar, int seed) {
    const int course = y / h;
    const int bx = (x + (course % 2) * (w / 2)) % 32;
    if (y % h == h - 1 || bx % w == w - 1) return mortar;
    const int id = bx / w + course * 7;  // wrapped: a brick cut by the cell's edge is one brick
    sf::Color c = shade(face, static_cast<int>(noise(id, course, seed) * 24) - 12);
    if (y % h == 0) c = shade(c, 22);
    if (noise(x, y, seed + 1) < 0.08f) c = shade(c, -16);
    return c;
}

// --- Level 1: the street outside Vodiv's home, a bright morning ---------------------
// Vodiv's house front: pale sand-lime bricks, light enough for the brown help text that
// stands on it at the start of the game to read clearly.
sf::Color houseWall(int x, int y) {
    return brick(x, y, 16, 8, sf::Color(226, 208, 168), sf::Color(244, 236, 214), 5);
}

void paintStreet(sf::Image& sheet, int row) {
    // A pale morning sky (pale enough for Vodiv's red line), with a faint dither that
    // repeats every 32 pixels so that the cells meet without a seam.
    const sf::Color sky(214, 234, 250);
    const PixelFn background = [=](int x, int y) {
        return ((x * 5 + y * 3) % 16 == 0) ? shade(sky, 4) : sky;
    };
    paintTile(sheet, 0, row, [](int x, int y) {
        // Pavement: kerb on top, slabs below.
        if (y < 2) return sf::Color(214, 214, 206);
        if (y < 5) return sf::Color(170, 170, 164);
        if (y == 5) return sf::Color(110, 110, 110);
        if (y % 13 == 5 || (x + (y / 13) * 16) % 32 == 0) return sf::Color(120, 120, 124);
        return shade(sf::Color(150, 150, 156), static_cast<int>(noise(x, y, 3) * 14) - 7);
    });
    paintTile(sheet, 1, row, background);
    paintTile(sheet, 2, row, houseWall);
    // 4: a cloud.
    paintDecor(sheet, 4, row, background,
               {"..........WWWW..........",
                "........WWWWWWWW........",
                "...WWW.WWWWWWWWWW.......",
                "..WWWWWWWWWWWWWWWWWWW...",
                ".WWWWWWWWWWWWWWWWWWWWWW.",
                "WWWWWWWWWWWWWWWWWWWWWWWW",
                "WWWWWWWWWWWWWWWWWWWWWWWW",
                ".wwwwwwwwwwwwwwwwwwwwww."},
               {{'W', sf::Color(250, 252, 255)}, {'w', sf::Color(214, 230, 244)}}, 4, 10);
    // 5: a window in the house front, in a dark wooden frame.
    paintTile(sheet, 5, row, [](int x, int y) {
        const sf::Color wall = houseWall(x, y);
        if (x < 5 || x > 26 || y < 4 || y > 27) return wall;
        if (x < 7 || x > 24 || y < 6 || y > 25 || x == 15 || x == 16 || y == 15) return sf::Color(120, 84, 60);
        const bool shine = (x - y) > 2 && (x - y) < 6;
        return shine ? sf::Color(200, 230, 250) : sf::Color(96, 150, 196);
    });
    // 6: a round bush on the ground, whole within its cell.
    paintTile(sheet, 6, row, [=](int x, int y) {
        const float dx = (static_cast<float>(x) - 15.5f) / 14.0f;
        if (std::fabs(dx) >= 1) return background(x, y);
        const float top = 31 - 21 * std::sqrt(1 - dx * dx) + 1.5f * std::sin(static_cast<float>(x) * 1.3f);
        if (static_cast<float>(y) < top) return background(x, y);
        const float n = noise(x, y, 9);
        sf::Color c(60, 150, 70);
        if (n < 0.25f) c = sf::Color(40, 118, 56);
        else if (n > 0.85f) c = sf::Color(110, 190, 90);
        if (static_cast<float>(y) < top + 1) c = sf::Color(36, 96, 50);
        return c;
    });
}

// --- Level 2: an insurance office lobby --------------------------------------------------
void paintOffice(sf::Image& sheet, int row) {
    const PixelFn background = [](int x, int y) {
        // Striped wallpaper with a small diamond print.
        if ((x % 16 == 12) && (y % 16 == 4)) return sf::Color(214, 200, 164);
        return (x % 8 < 2) ? sf::Color(234, 226, 200) : sf::Color(244, 238, 214);
    };
    paintTile(sheet, 0, row, [](int x, int y) {
        // Polished floor tiles in a checker, a bright edge on top.
        if (y < 2) return sf::Color(200, 210, 220);
        const bool dark = ((x / 16) + ((y - 2) / 15)) % 2;
        sf::Color c = dark ? sf::Color(80, 96, 120) : sf::Color(130, 148, 170);
        if ((x + y) % 11 == 0) c = shade(c, 24);
        return c;
    });
    paintTile(sheet, 1, row, background);
    paintTile(sheet, 2, row, [](int x, int y) {
        // Walnut wall panelling: raised panels in a dark frame, lit from the top left.
        const int px = x % 16, py = y % 16;
        if (px == 0 || py == 0) return sf::Color(150, 100, 62);
        if (px == 15 || py == 15) return sf::Color(70, 44, 28);
        if (px == 1 || py == 1) return sf::Color(132, 86, 52);
        const bool grain = (x * 3 + y / 5) % 7 == 0;
        return grain ? sf::Color(104, 66, 40) : sf::Color(116, 74, 44);
    });
    // 4: a window onto the city.
    paintTile(sheet, 4, row, [=](int x, int y) {
        if (x < 3 || x > 28 || y < 3 || y > 28) return background(x, y);
        if (x < 5 || x > 26 || y < 5 || y > 26) return sf::Color(70, 74, 86);
        if (x == 15 || x == 16) return sf::Color(70, 74, 86);
        const int h = 26 - (10 + static_cast<int>(noise(x / 4, 0, 13) * 12));
        if (y > 26 - h) {
            const bool lit = (x % 3 == 1) && (y % 3 == 0) && noise(x, y, 14) < 0.5f;
            return lit ? sf::Color(250, 230, 130) : sf::Color(70, 90, 130);
        }
        return mix(sf::Color(140, 196, 240), sf::Color(220, 236, 250), static_cast<float>(y) / 32.0f);
    });
    // 5: a potted plant.
    paintDecor(sheet, 5, row, background,
               {"......L..L.....",
                "..L...LL.LL..L.",
                "..LL..LLLLL.LL.",
                "...LLLlLLLlLL..",
                ".LL.LLLLLLLL.LL",
                "..LLlLLLLLLlLL.",
                "....LLLLLLLL...",
                "......LLL......",
                "....OOOOOOO....",
                "...OOOOOOOOO...",
                "....ooooooo....",
                "....OOOOOOO....",
                ".....OOOOO.....",
                ".....OOOOO....."},
               {{'L', sf::Color(60, 150, 70)}, {'l', sf::Color(110, 200, 100)},
                {'O', sf::Color(200, 110, 70)}, {'o', sf::Color(160, 80, 50)}},
               8, 18);
    // 6: a framed poster of a smiling family under an umbrella (insurance!).
    paintTile(sheet, 6, row, [=](int x, int y) {
        if (x < 6 || x > 25 || y < 4 || y > 25) return background(x, y);
        if (x < 8 || x > 23 || y < 6 || y > 23) return sf::Color(120, 80, 50);
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 13.0f;
        if (dy < 0 && dx * dx + dy * dy < 36) return (x / 3) % 2 ? sf::Color(220, 50, 60) : kWhite;
        if (x == 15 && y >= 13 && y < 20) return sf::Color(60, 40, 30);
        if (y >= 19 && y <= 21 && (x == 11 || x == 13 || x == 18 || x == 20)) return sf::Color(240, 180, 140);
        return sf::Color(250, 240, 200);
    });
}

// --- Level 3: the park, green and sunny -------------------------------------------------
void paintPark(sf::Image& sheet, int row) {
    // A pale summer sky; its faint dither repeats every 32 pixels, so no seam shows.
    const sf::Color sky(218, 240, 236);
    const PixelFn background = [=](int x, int y) { return ((x + 2 * y) % 16 == 0) ? shade(sky, 5) : sky; };
    paintTile(sheet, 0, row, [](int x, int y) {
        // Grass on top of brown earth.
        const int blade = static_cast<int>(noise(x, 0, 21) * 3);
        if (y < 1 + blade) return (x % 3 == 0 && y >= blade) ? sf::Color(110, 200, 80) : sf::Color(0, 0, 0, 0);
        if (y < 6) return (noise(x, y, 22) < 0.3f) ? sf::Color(70, 170, 60) : sf::Color(96, 190, 70);
        if (y == 6) return sf::Color(60, 130, 50);
        sf::Color c(140, 96, 60);
        const float n = noise(x, y, 23);
        if (n < 0.1f) c = sf::Color(110, 74, 46);
        else if (n > 0.93f) c = sf::Color(176, 140, 100);
        return c;
    });
    // Blades of grass above the top row show the sky behind them.
    {
        Canvas c = tileCanvas(sheet, 0, row);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 32; ++x)
                if (c.get(x, y).a == 0) c.set(x, y, background(x, y));
    }
    paintTile(sheet, 1, row, background);
    paintTile(sheet, 2, row, [](int x, int y) {
        // Mossy stone blocks.
        sf::Color c = brick(x, y, 16, 16, sf::Color(150, 150, 140), sf::Color(96, 100, 90), 25);
        if (y % 16 < 3 && noise(x, y, 26) < 0.5f) c = sf::Color(90, 160, 70);
        return c;
    });
    // 4: a tree trunk.
    paintTile(sheet, 4, row, [=](int x, int y) {
        if (x < 11 || x > 20) return background(x, y);
        sf::Color c(130, 90, 56);
        if (x < 13) c = sf::Color(104, 70, 44);
        if (x > 18) c = sf::Color(160, 116, 74);
        if ((y + x * 5) % 9 == 0) c = shade(c, -30);
        return c;
    });
    // 5: a tree crown.
    paintTile(sheet, 5, row, [=](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float r = 14.5f + 1.5f * std::sin(std::atan2(dy, dx) * 5);
        if (dx * dx + dy * dy > r * r) return background(x, y);
        const float n = noise(x / 2, y / 2, 27);
        sf::Color c(60, 150, 64);
        if (n < 0.3f) c = sf::Color(44, 120, 52);
        if (n > 0.8f || (dx < -4 && dy < -4 && n > 0.5f)) c = sf::Color(110, 196, 90);
        if (noise(x, y, 28) < 0.006f) c = sf::Color(230, 60, 60);  // an apple
        return c;
    });
    // 6: flowers in the grass.
    paintDecor(sheet, 6, row, background,
               {"..R.......Y.......P....",
                ".RyR.....YyY.....PyP...",
                "..R...R...Y...Y...P....",
                "..G..RyR..G..YyY..G..R.",
                "..G...R...G...Y...G.RyR",
                "G.G.G.G.G.G.G.G.G.G.GRG",
                "GGGGGGGGGGGGGGGGGGGGGGG"},
               {{'R', sf::Color(230, 60, 70)}, {'Y', sf::Color(250, 210, 50)}, {'P', sf::Color(200, 110, 230)},
                {'y', sf::Color(255, 240, 160)}, {'G', sf::Color(70, 160, 60)}},
               5, 25);
}

// --- Level 4: the old town underpass at dusk -----------------------------------------
void paintUnderpass(sf::Image& sheet, int row) {
    const PixelFn background = [](int x, int y) {
        // Pale lime-washed brick under the street lamps, light enough for every line.
        return brick(x, y, 16, 8, sf::Color(238, 232, 242), sf::Color(214, 206, 222), 31);
    };
    paintTile(sheet, 0, row, [](int x, int y) {
        // Cobblestones.
        if (y < 2) return sf::Color(160, 150, 140);
        const int cy = (y - 2) / 6, cx = (x + (cy % 2) * 4) / 8;
        if ((y - 2) % 6 == 5 || (x + (cy % 2) * 4) % 8 == 7) return sf::Color(60, 56, 60);
        return shade(sf::Color(130, 120, 116), static_cast<int>(noise(cx, cy, 32) * 30) - 15);
    });
    paintTile(sheet, 1, row, background);
    paintTile(sheet, 2, row, [](int x, int y) {
        return brick(x, y, 32, 16, sf::Color(150, 116, 96), sf::Color(80, 60, 56), 33);
    });
    // 4: a warm wall lamp.
    paintTile(sheet, 4, row, [=](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 14.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (x >= 13 && x <= 18 && y >= 9 && y <= 19) {
            if (y == 9 || y == 19) return sf::Color(40, 36, 40);
            return (x == 13 || x == 18) ? sf::Color(40, 36, 40) : sf::Color(255, 226, 130);
        }
        if (x >= 14 && x <= 17 && y > 19 && y < 23) return sf::Color(40, 36, 40);
        const sf::Color bg = background(x, y);
        if (d < 14) return mix(bg, sf::Color(250, 190, 110), 0.45f * (1 - d / 14));
        return bg;
    });
    // 5: a drainpipe running down the wall.
    paintTile(sheet, 5, row, [=](int x, int y) {
        if (x >= 12 && x <= 19) {
            sf::Color c(96, 140, 120);
            if (x == 12) c = sf::Color(150, 190, 170);
            if (x == 19) c = sf::Color(60, 90, 80);
            if (y == 8 || y == 24) c = sf::Color(60, 90, 80);
            return c;
        }
        return background(x, y);
    });
    // 6: a concert bill pasted flat on the wall: paper with a curled corner, a red sun,
    // lines of print, and a pin at the top.
    paintTile(sheet, 6, row, [=](int x, int y) {
        if (x < 7 || x > 24 || y < 5 || y > 28) return background(x, y);
        if (x == 15 && y < 8) return sf::Color(60, 56, 60);                        // the pin
        if (x > 20 && y > 24 && (x - 20) + (y - 24) > 4) return background(x, y);  // curled corner
        if (x == 7 || x == 24 || y == 5 || y == 28) return sf::Color(176, 164, 150);
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 13.0f;
        if (dx * dx + dy * dy < 16) return sf::Color(220, 70, 60);
        if (y >= 20 && y % 3 == 2 && x >= 10 && x <= 21) return sf::Color(70, 60, 80);
        return sf::Color(250, 244, 228);
    });
}

// --- Level 5: the Post Office ------------------------------------------------------------
void paintPostOffice(sf::Image& sheet, int row) {
    const PixelFn background = [](int x, int y) {
        // Plaster with a faint lattice of the Post Office's own yellow.
        if ((x + y) % 16 == 0 || (x - y + 32) % 16 == 0) return sf::Color(240, 228, 184);
        return sf::Color(248, 240, 206);
    };
    paintTile(sheet, 0, row, [](int x, int y) {
        // Parquet in a herringbone-ish pattern.
        if (y < 2) return sf::Color(220, 170, 110);
        const int band = ((x / 8) + ((y - 2) / 10)) % 2;
        sf::Color c = band ? sf::Color(186, 130, 76) : sf::Color(166, 112, 62);
        if ((y - 2) % 10 == 9 || x % 8 == 7) c = sf::Color(110, 70, 40);
        return c;
    });
    paintTile(sheet, 1, row, background);
    paintTile(sheet, 2, row, [](int x, int y) {
        // The wooden counter front: panels with a bevel.
        const int px = x % 16, py = y % 16;
        if (px == 0 || py == 0) return sf::Color(230, 170, 110);
        if (px == 15 || py == 15) return sf::Color(92, 54, 30);
        if (px > 3 && px < 12 && py > 3 && py < 12) return sf::Color(150, 92, 52);
        return sf::Color(176, 112, 64);
    });
    // 4: a big framed postage stamp on the wall: perforated white edge, blue sky, a
    // green hill and a yellow sun.
    paintTile(sheet, 4, row, [=](int x, int y) {
        if (x < 5 || x > 26 || y < 4 || y > 27) return background(x, y);
        const bool edge = x < 7 || x > 24 || y < 6 || y > 25;
        if (edge) {
            const bool hole = (x == 5 || x == 26) ? (y % 3 == 0) : (y == 4 || y == 27) ? (x % 3 == 0) : false;
            return hole ? background(x, y) : sf::Color(252, 250, 244);
        }
        const float hill = 20 - 4 * std::sin(static_cast<float>(x - 7) * 0.22f);
        if (static_cast<float>(y) > hill) return sf::Color(80, 160, 90);
        const float dx = static_cast<float>(x) - 19.5f, dy = static_cast<float>(y) - 11.5f;
        if (dx * dx + dy * dy < 9) return sf::Color(250, 210, 60);
        return sf::Color(110, 170, 230);
    });
    // 5: a wall clock.
    paintTile(sheet, 5, row, [=](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 11.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > 9.5f) return background(x, y);
        if (d > 8.0f) return sf::Color(60, 50, 50);
        if ((x == 15 || x == 16) && y >= 5 && y <= 12) return sf::Color(30, 30, 30);
        if (y == 12 && x >= 15 && x <= 20) return sf::Color(30, 30, 30);
        return kWhite;
    });
    // 6: pigeonholes full of letters.
    paintTile(sheet, 6, row, [=](int x, int y) {
        if (x < 2 || x > 29 || y < 2 || y > 29) return background(x, y);
        const int cx = (x - 2) % 7, cy = (y - 2) % 7;
        if (cx == 0 || cy == 0) return sf::Color(120, 74, 40);
        if (cy >= 3 && cx >= 2 && cx <= 5 && noise((x - 2) / 7, (y - 2) / 7, 41) < 0.7f)
            return (cy == 3) ? sf::Color(250, 250, 240) : sf::Color(230, 226, 210);
        return sf::Color(70, 44, 26);
    });
}

}  // namespace

sf::Image paintSheet() {
    sf::Image sheet;
    sheet.create(layout::kWidth, layout::kHeight, kClear);
    // Vodiv: standing (frames 0, 1) and walking (frames 2, 3).
    for (int frame = 0; frame < layout::kVodivFrames; ++frame) paintVodiv(sheet, frame);
    // Strangers: base cell, and the breathing frame in the cell below.
    const auto stranger = [](quill::CharacterType type) { return layout::kStrangers[type].base; };
    paintOldLady(sheet, stranger(quill::kLadyType), 0);
    paintOldLady(sheet, stranger(quill::kLadyType).down(1), 1);
    paintSeller(sheet, stranger(quill::kInsurerType), 0, Pose::Stand);
    paintSeller(sheet, stranger(quill::kInsurerType).down(1), 1, Pose::Stand);
    paintSeller(sheet, layout::kInsurerStartled, 0, Pose::Airborne);
    paintShowOff(sheet, stranger(quill::kShowOffType), 0);
    paintShowOff(sheet, stranger(quill::kShowOffType).down(1), 1);
    paintAunt(sheet, stranger(quill::kAuntType), 0);
    paintAunt(sheet, stranger(quill::kAuntType).down(1), 1);
    paintClerk(sheet, stranger(quill::kDeliveryClerkType));
    paintCat(sheet, layout::kCat.base);
    // Props.
    paintHydrant(sheet, layout::kHydrant, false);
    paintHydrant(sheet, layout::kHydrantGushing, true);
    paintSplash(sheet, layout::kSplash);
    paintValve(sheet, layout::kValve);
    paintSpring(sheet, layout::kSpring, false);
    paintSpring(sheet, layout::kSpringSprung, true);
    paintLetter(sheet, layout::kLetter);
    paintComputer(sheet, layout::kComputer);
    // The rooms.
    paintStreet(sheet, layout::roomTileRow(1));
    paintOffice(sheet, layout::roomTileRow(2));
    paintPark(sheet, layout::roomTileRow(3));
    paintUnderpass(sheet, layout::roomTileRow(4));
    paintPostOffice(sheet, layout::roomTileRow(5));
    return sheet;
}

sf::Image paintIcon(const sf::Image& sheet) {
    sf::Image icon;
    icon.create(64, 64, kClear);
    // A round sky-blue badge with a darker rim.
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32.0f, dy = static_cast<float>(y) + 0.5f - 32.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 30.0f) icon.setPixel(x, y, sf::Color(156, 208, 240));
            else if (d < 32.0f) icon.setPixel(x, y, sf::Color(64, 110, 170));
        }
    // Vodiv, doubled; his feet rest on the lower part of the badge.
    for (unsigned y = 4; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            const sf::Color c = sheet.getPixel(static_cast<unsigned>(layout::kVodiv.left) + x,
                                               static_cast<unsigned>(layout::kVodiv.top) + y);
            if (!c.a) continue;
            for (unsigned j = 0; j < 2; ++j)
                for (unsigned i = 0; i < 2; ++i) icon.setPixel(2 * x + i, 2 * (y - 4) + j + 2, c);
        }
    return icon;
}

}  // namespace quillassets
