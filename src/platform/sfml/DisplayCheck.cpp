// DisplayCheck.cpp — whether the X display opens, asked before SFML is (SFML's X11
// window aborts the program when it cannot open one). Kept apart from the SFML code:
// Xlib's headers define macros (None, Status, ...) that clash with our names.
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/sfml/DisplayCheck.h"

namespace quill {

DisplayCheck::DisplayCheck() {
    display_ = XOpenDisplay(nullptr);
    if (display_ != nullptr) return;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        problem_ = "cannot open a display: DISPLAY is not set; is an X server running?";
    else
        problem_ = "cannot open the display '" + std::string(name) + "'; is an X server running?";
}

DisplayCheck::~DisplayCheck() {
    if (display_ != nullptr) XCloseDisplay(static_cast<::Display*>(display_));
}

std::optional<std::string> displayProblem() {
    static const DisplayCheck check;
    return check.problem();
}

}  // namespace quill
