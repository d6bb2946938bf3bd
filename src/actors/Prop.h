// Prop.h — the passive objects of a level: the action item and the two flying pieces
// (Prop), and the goal marker (GoalMarker). They fall, slide to a stop and collide with
// the tiles and the room's edges; they take no input and have no animation.
#pragma once

#include "world/Drawing.h"
#include "world/SheetLayout.h"

namespace quill {

class TileMap;
struct Player;

// Nearness between centres: the stranger and the cat talk to Vodiv, and he can use the
// action item, from a centre distance below kNear; he touches the goal marker below
// kGoalReach.
constexpr float kNear = 64.0f;
constexpr float kGoalReach = 32.0f;
// An actor's centre is (x + kCentreOffset, y + kCentreOffset): the middle of its cell.
constexpr float kCentreOffset = 16.0f;

// What the action item does when used, by the type the level file gives it; a flying
// piece is a Prop of its own type. Any other type does nothing.
enum ItemType : int {
    kHydrantItem = 0,      // throws the two pieces and knocks the stranger back
    kValveItem = 1,   // turns while X is held, then opens the tile under it
    kSpringItem = 2,    // flings the stranger up
    kFlyingPiece = 3,
    kWorkingItemTypes = 3,  // types 0 .. 2 act when used
};

struct Prop {
    static constexpr float kFriction = 0.15f;
    static constexpr float kSnap = 0.15f;  // below this |vx| stops; there is no speed limit

    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    Sprite sprite;         // opaque white, no image until set up; only the item of type 1 turns
    int type = 0;          // the item's type as the level gives it; 3 for a flying piece
    bool visible = true;   // a flying piece is drawn only while this is set

    void setCell(ImageId image, int left, int top) { sprite.setCell(image, left, top); }
    void setCell(ImageId image, sheet::Cell cell) { sprite.setCell(image, cell.left, cell.top); }
    // Places the Prop 2 px above (x, y), at rest and unturned, and dresses it by type:
    // 0 gush, 1 turning, 2 spring, 3 flying piece (hidden), anything else the odd cell.
    void setupActionItem(ImageId sheet, int type, float x, float y);
    // The motion step; the same rule moves the goal marker.
    void update(const TileMap& map);
};

struct GoalMarker {
    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    Sprite sprite;
    bool itemUsed = false;  // the level's action item has taken effect: shown, moved, reachable

    // Places the marker 2 px above (x, y), still and hidden; the last level's form on level 5.
    void setupGoalMarker(bool lastLevel, ImageId sheet, float x, float y);
    void update(const TileMap& map);
};

// Where the goal marker comes to rest once revealed, falling from where it stands (its
// own place kept; the solver, the previewer and the editor show or aim for it).
GoalMarker restingPlace(GoalMarker marker, const TileMap& map);

// Vodiv touches the revealed goal marker: centre distance below 32 and itemUsed set.
bool reachesGoal(const Player& player, const GoalMarker& goal);
// Vodiv can use the action item: centre distance below 64.
bool withinReach(const Prop& item, const Player& player);
// The tile under the centre of the cell at (x, y), its column and row with fractions
// dropped toward zero; false when that lies outside the grid. The turning item opens it.
bool tileUnderCentre(float x, float y, int& column, int& row);
// The distance between the centres (x + 16, y + 16) of two cells, in single precision.
float centreDistance(float ax, float ay, float bx, float by);

}  // namespace quill
