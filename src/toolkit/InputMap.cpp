// InputMap.cpp — see InputMap.h.
#include "toolkit/InputMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/Keys.h"

namespace quill {
namespace {

// Button numbers by layout, as places. Linux: Xbox-style pads (and most others) number
// the face buttons bottom, right, left, top, then the shoulders, Back 6 and Start 7;
// Sony's number them bottom, right, top, left, the shoulders, Share 8 and Options 9; the
// d-pad is an axis. The browser's standard layout: bottom, right, left, top, the
// shoulders, Back 8, Start 9, and the d-pad as buttons 12 to 15 (up, down, left, right).
constexpr unsigned kLayoutButtons = 16;
constexpr std::optional<PadButton> kNo = std::nullopt;
using P = PadButton;
constexpr std::array<std::optional<PadButton>, kLayoutButtons> kButtons[] = {
    {P::South, P::East, P::West, P::North, P::LeftShoulder, P::RightShoulder, P::Back, P::Start,
     kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo},  // Xbox
    {P::South, P::East, P::North, P::West, P::LeftShoulder, P::RightShoulder, kNo, kNo, P::Back, P::Start,
     kNo, kNo, kNo, kNo, kNo, kNo},  // Sony
    {P::South, P::East, P::West, P::North, P::LeftShoulder, P::RightShoulder, kNo, kNo, P::Back, P::Start,
     kNo, kNo, P::Up, P::Down, P::Left, P::Right},  // Standard
};

// The key the rules read for an action done with key `code` (-1: not a key): Use keeps C
// as C, as it always has been.
int gameKeyOf(Action action, int code) {
    switch (action) {
    case Action::WalkLeft: return key::Left;
    case Action::WalkRight: return key::Right;
    case Action::Jump: return key::Space;
    case Action::Use: return code == key::C ? key::C : key::X;
    default: return key::Enter;
    }
}

WindowAction windowActionOf(Action action) {
    switch (action) {
    case Action::Mute: return WindowAction::ToggleMute;
    case Action::Fullscreen: return WindowAction::ToggleFullscreen;
    case Action::Quit: return WindowAction::Quit;
    default: return WindowAction::None;
    }
}

bool isWindowAction(Action action) { return windowActionOf(action) != WindowAction::None; }

// The keys whose holding the rules read.
bool rulesRead(int code) {
    return code == key::Left || code == key::Right || code == key::Space || code == key::X || code == key::C;
}

}  // namespace

void InputMap::setControls(const Controls& controls, std::vector<Event>& out) {
    releaseAll(out);
    controls_ = controls;
}

void InputMap::setHoldFree(HoldFree holdFree, std::vector<Event>& out) {
    releaseAll(out);
    holdFree_ = holdFree;
}

WindowAction InputMap::keyPressed(int code, bool alt, std::vector<Event>& out) {
    if (code < 0 || code >= key::Count) {
        // A key the library cannot name still counts as a key for the screens.
        out.push_back({EventType::KeyPressed, code});
        return WindowAction::None;
    }
    if (code == key::F1) return WindowAction::Settings;
    if (code == key::LAlt || code == key::RAlt) return WindowAction::None;
    if (const std::optional<Action> action = controls_.actionOfKey(code, alt))
        return actionDown(keySource(code), *action, gameKeyOf(*action, code), out);
    press(keySource(code), rulesRead(code) ? kNoName : code, out);
    return WindowAction::None;
}

void InputMap::keyReleased(int code, std::vector<Event>& out) {
    if (code < 0 || code >= key::Count) {
        out.push_back({EventType::KeyReleased, code});
        return;
    }
    release(keySource(code), out);  // a window key was never held: nothing goes out
}

std::optional<PadButton> InputMap::padButtonOf(PadLayout layout, unsigned button) {
    if (button >= kLayoutButtons) return std::nullopt;
    return kButtons[static_cast<std::size_t>(layout)][button];
}

std::optional<PadButton> InputMap::padDirection(PadAxis axis, float position) {
    const bool across = axis == PadAxis::X || axis == PadAxis::PovX;
    const bool upDown = axis == PadAxis::Y || axis == PadAxis::PovY;
    if (!across && !upDown) return std::nullopt;
    if (position <= -kDeadZone) return across ? PadButton::Left : PadButton::Up;
    if (position >= kDeadZone) return across ? PadButton::Right : PadButton::Down;
    return std::nullopt;
}

WindowAction InputMap::padButton(unsigned pad, unsigned button, bool down, std::vector<Event>& out) {
    if (pad >= kPads) return WindowAction::None;
    const Source source = padSource(pad, kButton, button);
    if (!down) {
        release(source, out);
        return WindowAction::None;
    }
    const std::optional<PadButton> place = padButtonOf(layouts_[pad], button);
    return place ? buttonDown(source, *place, out) : WindowAction::None;
}

WindowAction InputMap::buttonDown(const Source& source, PadButton button, std::vector<Event>& out) {
    if (button == PadButton::Back) return WindowAction::Settings;
    const std::optional<Action> action = controls_.actionOfButton(button);
    return action ? actionDown(source, *action, gameKeyOf(*action, -1), out) : WindowAction::None;
}

WindowAction InputMap::padAxis(unsigned pad, PadAxis axis, float position, std::vector<Event>& out) {
    if (pad >= kPads) return WindowAction::None;
    const Source source = padSource(pad, kAxis, static_cast<unsigned>(axis));
    const std::optional<PadButton> direction = padDirection(axis, position);
    if (axis == PadAxis::X) {
        // The stick walks, whatever the buttons do.
        const int wanted = direction == PadButton::Left ? key::Left : direction == PadButton::Right ? key::Right : -1;
        const Hold* held = find(source);
        if (held != nullptr && held->key == wanted) return WindowAction::None;
        release(source, out);
        if (wanted < 0) return WindowAction::None;
        return actionDown(source, wanted == key::Left ? Action::WalkLeft : Action::WalkRight, wanted, out);
    }
    if (axis != PadAxis::PovX && axis != PadAxis::PovY) return WindowAction::None;
    std::optional<PadButton>& now = pov_[pad][axis == PadAxis::PovX ? 0 : 1];
    if (now == direction) return WindowAction::None;
    release(source, out);
    now = direction;
    return direction ? buttonDown(source, *direction, out) : WindowAction::None;
}

void InputMap::padDisconnected(unsigned pad, std::vector<Event>& out) {
    if (pad >= kPads) return;
    std::vector<Source> gone;
    for (const Hold& h : holds_)
        if ((h.source.kind == kButton || h.source.kind == kAxis) && h.source.pad == pad) gone.push_back(h.source);
    for (const Source& s : gone) release(s, out);
    pov_[pad] = {};
}

void InputMap::touch(TouchControl control, bool down, std::vector<Event>& out) {
    const auto index = static_cast<unsigned>(control);
    if (index >= kTouchControls) return;
    const Source source{kTouch, 0, static_cast<std::uint16_t>(index)};
    if (!down) {
        release(source, out);
        return;
    }
    static constexpr Action kActionOf[kTouchControls] = {Action::WalkLeft, Action::WalkRight, Action::Jump,
                                                         Action::Use, Action::Start};
    actionDown(source, kActionOf[index], gameKeyOf(kActionOf[index], -1), out);
}

WindowAction InputMap::actionDown(const Source& source, Action action, int k, std::vector<Event>& out) {
    if (isWindowAction(action)) return windowActionOf(action);
    if (holdFree_.walk && (action == Action::WalkLeft || action == Action::WalkRight)) {
        toggle(kWalkLatch, k, out);
        return WindowAction::None;
    }
    if (holdFree_.use && action == Action::Use) {
        toggle(kUseLatch, k, out);
        return WindowAction::None;
    }
    press(source, k, out);
    return WindowAction::None;
}

// A tap of a latch's key: lets go when it is holding anything (a tap of the other walk key
// stops too), else holds `k`.
void InputMap::toggle(std::uint16_t which, int k, std::vector<Event>& out) {
    if (find(latch(which)) != nullptr) {
        release(latch(which), out);
        return;
    }
    press(latch(which), k, out);
    (which == kWalkLatch ? walkLatchedInPlay_ : useLatchedInPlay_) = inPlay_;
    if (which == kUseLatch) itemDistance_ = std::numeric_limits<float>::max();
}

void InputMap::frameDone(const GameState& state, std::vector<Event>& out) {
    const bool inPlay = state.screen == Screen::Play && !state.gameFinished;
    const bool roomChanged = state.levelNumber != room_;
    const bool playStopped = !inPlay || roomChanged;
    if (find(latch(kWalkLatch)) != nullptr && (playStopped || !walkLatchedInPlay_)) release(latch(kWalkLatch), out);
    if (find(latch(kUseLatch)) != nullptr) {
        const float distance = std::fabs(state.player.x - state.actionItem.x);
        if (playStopped || !useLatchedInPlay_ || state.goalMarker.itemUsed || distance > itemDistance_)
            release(latch(kUseLatch), out);
        itemDistance_ = distance;
    }
    inPlay_ = inPlay;
    room_ = state.levelNumber;
}

void InputMap::releaseAll(std::vector<Event>& out) {
    while (!holds_.empty()) release(holds_.front().source, out);
}

const InputMap::Hold* InputMap::find(const Source& source) const {
    auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.source == source; });
    return it == holds_.end() ? nullptr : &*it;
}

bool InputMap::keyHeld(int k) const {
    return std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.key == k; });
}

void InputMap::press(const Source& source, int k, std::vector<Event>& out) {
    if (find(source) != nullptr) return;
    // A key without a name is a press of its own each time (two of them are two keys).
    if (k == kNoName || !keyHeld(k)) out.push_back({EventType::KeyPressed, k});
    holds_.push_back({source, k});
}

void InputMap::release(const Source& source, std::vector<Event>& out) {
    auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.source == source; });
    if (it == holds_.end()) return;
    const int k = it->key;
    holds_.erase(it);
    if (k == kNoName || !keyHeld(k)) out.push_back({EventType::KeyReleased, k});
}

}  // namespace quill
