// xhelper.cpp — the few X11 requests the end-to-end tests make that xdotool cannot:
// find a window by its exact title, read its client size, screenshot it, ask it to close
// the way a window manager's close button does (a WM_DELETE_WINDOW ClientMessage; xdotool's
// windowclose destroys the window instead), and take the keyboard focus away with a
// window of our own, as a player switching to another program would.
//
// Called by tests/e2e/e2e.py, one request per run:
//   quill-xhelper ping                prints "WIDTH HEIGHT" of the screen (the server answers)
//   quill-xhelper find TITLE          prints the id of a viewable window titled TITLE
//   quill-xhelper size WID            prints "WIDTH HEIGHT" of the window's client area
//   quill-xhelper place WID           prints "X Y WIDTH HEIGHT": the client area on the screen
//   quill-xhelper shot WID FILE       writes the window's picture as a binary PPM (P6)
//   quill-xhelper close WID           sends the window a close request
//   quill-xhelper other-window        maps a small window far from the game, gives it the
//                                     focus, prints "ready" and keeps it until stdin closes
// Exit status 0 on success, 1 when the window is not there, 2 on a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool hadXError = false;

int onXError(Display*, XErrorEvent*) {
    hadXError = true;
    return 0;
}

Window parseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

std::string windowTitle(Display* dpy, Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(dpy, w, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

bool findTitled(Display* dpy, Window parent, const std::string& title, Window& found) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return false;
    bool ok = false;
    for (unsigned i = 0; i < count && !ok; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
            windowTitle(dpy, children[i]) == title) {
            found = children[i];
            ok = true;
        } else {
            ok = findTitled(dpy, children[i], title, found);
        }
    }
    if (children != nullptr) XFree(children);
    return ok;
}

int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

int shot(Display* dpy, Window w, const char* path) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return 1;
    XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (img == nullptr) return 1;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 3);
    std::size_t k = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            rgb[k++] = static_cast<unsigned char>(channel(p, img->red_mask));
            rgb[k++] = static_cast<unsigned char>(channel(p, img->green_mask));
            rgb[k++] = static_cast<unsigned char>(channel(p, img->blue_mask));
        }
    }
    XDestroyImage(img);
    const std::string tmp = std::string(path) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) return 2;
    std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    if (std::fclose(f) != 0 || !written) return 2;
    return std::rename(tmp.c_str(), path) == 0 ? 0 : 2;
}

int closeRequest(Display* dpy, Window w) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(dpy, w, False, NoEventMask, &e)) return 1;
    XSync(dpy, False);
    return hadXError ? 1 : 0;
}

int otherWindow(Display* dpy) {
    const int screen = DefaultScreen(dpy);
    const int x = DisplayWidth(dpy, screen) - 80, y = 10;  // away from the centred game window
    Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), x, y, 64, 64, 0,
                                   BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XStoreName(dpy, w, "another program");
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    XEvent e;
    do XNextEvent(dpy, &e);
    while (e.type != MapNotify);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ping | find TITLE | size WID | place WID | shot WID FILE | close WID | "
                             "other-window\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "%s: cannot open display %s\n", argv[0],
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 2;
    }
    XSetErrorHandler(onXError);
    const std::string what = argv[1];
    int rc = 2;
    if (what == "ping" && argc == 2) {
        std::printf("%d %d\n", DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
        rc = 0;
    } else if (what == "find" && argc == 3) {
        Window found = 0;
        rc = findTitled(dpy, DefaultRootWindow(dpy), argv[2], found) ? 0 : 1;
        if (rc == 0) std::printf("%lu\n", static_cast<unsigned long>(found));
    } else if (what == "size" && argc == 3) {
        XWindowAttributes a;
        rc = XGetWindowAttributes(dpy, parseWindow(argv[2]), &a) ? 0 : 1;
        if (rc == 0) std::printf("%d %d\n", a.width, a.height);
    } else if (what == "place" && argc == 3) {
        XWindowAttributes a;
        Window child = 0;
        int x = 0, y = 0;
        const Window w = parseWindow(argv[2]);
        rc = XGetWindowAttributes(dpy, w, &a) &&
                     XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)
                 ? 0
                 : 1;
        if (rc == 0) std::printf("%d %d %d %d\n", x, y, a.width, a.height);
    } else if (what == "shot" && argc == 4) {
        rc = shot(dpy, parseWindow(argv[2]), argv[3]);
    } else if (what == "close" && argc == 3) {
        rc = closeRequest(dpy, parseWindow(argv[2]));
    } else if (what == "other-window" && argc == 2) {
        rc = otherWindow(dpy);
    } else {
        std::fprintf(stderr, "%s: unknown request '%s'\n", argv[0], what.c_str());
    }
    if (hadXError && rc == 0) rc = 1;
    XCloseDisplay(dpy);
    return rc;
}
