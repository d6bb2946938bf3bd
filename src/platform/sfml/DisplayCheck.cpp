// DisplayCheck.cpp — whether the X display opens, asked before SFML is (SFML's X11
// window aborts the program when it cannot open one). Kept apart from the SFML code:
// Xlib's headers define macros (None, Status, ...) that clash with our names.
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/sfml/DisplayCheck.h"

namespace quill {

std::optional<std::string> displayProblem() {
    ::Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return std::string("cannot open a display: DISPLAY is not set; is an X server running?");
    return "cannot open the display '" + std::string(name) + "'; is an X server running?";
}

}  // namespace quill
