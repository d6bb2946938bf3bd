// Prop.cpp — set-up of the action item, the flying pieces and the goal marker, their
// shared motion step, and the two distance tests.
#include "actors/Prop.h"

#include <cmath>

#include "actors/Motion.h"
#include "actors/Player.h"
#include "world/TileMap.h"

namespace quill {
namespace {

struct ItemLook {
    sheet::Cell cell;
    bool visible;
};

// By type 0..3; the last row serves every other type, negative ones included.
constexpr ItemLook kItemLook[] = {
    {sheet::kHydrant, true},   // 0: gushes, throws the pieces, pushes the stranger
    {sheet::kValve, true},     // 1: turns, opens the tile under it
    {sheet::kSpring, true},    // 2: a spring that flings the stranger
    {sheet::kSplash, false},   // 3: a flying piece
    {sheet::kOddItem, true},   // any other: does nothing
};

// The motion step of every prop and of the goal marker.
void moveProp(const TileMap& map, float& x, float& y, float& vx, float& vy) {
    applyFriction(vx, Prop::kFriction, Prop::kSnap);
    x = x + vx;
    if (blockedInRoom(map, x, y)) {
        x = x - vx;
        vx = 0;
    }
    applyGravity(vy);
    y = y + vy;
    if (blockedInRoom(map, x, y) && vy != 0) {
        y = y - vy;
        vy = 0;
    }
}

}  // namespace

void Prop::setupActionItem(ImageId image, int newType, float newX, float newY) {
    visible = true;
    sprite.angle = 0;
    x = newX;
    y = newY - kDropHeight;
    type = newType;
    vx = 0;
    vy = 0;
    const ItemLook& look = kItemLook[newType >= 0 && newType <= kFlyingPiece ? newType : kFlyingPiece + 1];
    setCell(image, look.cell);
    visible = look.visible;
}

void Prop::update(const TileMap& map) { moveProp(map, x, y, vx, vy); }

void GoalMarker::setupGoalMarker(bool lastLevel, ImageId image, float newX, float newY) {
    x = newX;
    y = newY - kDropHeight;
    vx = 0;
    vy = 0;
    itemUsed = false;
    sprite.image = image;
    sprite.cell = (lastLevel ? sheet::kComputer : sheet::kLetter).rect();
}

void GoalMarker::update(const TileMap& map) { moveProp(map, x, y, vx, vy); }

// Rounded to float exactly three times: each centre coordinate, the sum of the two
// squared differences, and the square root. The differences and their squares are
// taken in double, where they are exact for positions anywhere near the room (a
// float difference would round a fourth time and flip the < 64 and < 32 tests for a
// few positions right at the limit).
float centreDistance(float ax, float ay, float bx, float by) {
    const float acx = ax + kCentreOffset, acy = ay + kCentreOffset;
    const float bcx = bx + kCentreOffset, bcy = by + kCentreOffset;
    const double dx = static_cast<double>(acx) - static_cast<double>(bcx);
    const double dy = static_cast<double>(acy) - static_cast<double>(bcy);
    const float sum = static_cast<float>(dx * dx + dy * dy);
    return std::sqrt(sum);
}

GoalMarker restingPlace(GoalMarker marker, const TileMap& map) {
    constexpr int kRestUpdates = 2000;  // more than any fall across the room takes
    marker.itemUsed = true;
    for (int i = 0; i < kRestUpdates; ++i) {
        const float y = marker.y;
        marker.update(map);
        if (i > 2 && marker.vy == 0 && marker.y == y) break;
    }
    return marker;
}

bool reachesGoal(const Player& player, const GoalMarker& goal) {
    return centreDistance(player.x, player.y, goal.x, goal.y) < kGoalReach && goal.itemUsed;
}

bool withinReach(const Prop& item, const Player& player) {
    return centreDistance(item.x, item.y, player.x, player.y) < kNear;
}

bool tileUnderCentre(float x, float y, int& column, int& row) {
    const float c = std::trunc((x + kCentreOffset) / kTileSize);
    const float r = std::trunc((y + kCentreOffset) / kTileSize);
    if (!(c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows)) return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

}  // namespace quill
