// DisplayCheck.h — whether a window can open here at all.
#pragma once

#include <optional>
#include <string>

namespace quill {

// Asks whether the X display answers, before anything of SFML runs: SFML aborts the
// program when it finds no display. Built by main first, and kept until the game ends:
// the connection that answered stays open meanwhile, because closing the last
// connection of an X server with no other client (Xvfb, a kiosk) makes the server reset
// itself, and the window that SFML opens next would wait for that reset (about 30 ms on
// a quiet machine, a third of a second on a busy one).
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Why no window can open, in one line for the player ("cannot open the display ':5';
    // is an X server running?"), or nothing when the X display answered.
    const std::optional<std::string>& problem() const { return problem_; }

private:
    void* display_ = nullptr;  // Xlib's Display, kept opaque (its header's macros clash with our names)
    std::optional<std::string> problem_;
};

// The same check for the tools, made once, its connection kept until the program ends
// (closed at once, it would reset a fresh Xvfb, such as xvfb-run's, just as the tool's
// window tries to connect, and that connection can fail).
std::optional<std::string> displayProblem();

}  // namespace quill
