// frametap.cpp — counts the frames the real game shows, from outside the game.
//
// Loaded with LD_PRELOAD into `quillibrant` by the end-to-end tests and the frame-rate
// measurement (tests/e2e/e2e.py). It wraps glXSwapBuffers, the call with which SFML shows
// each finished frame, and appends one line per shown frame to the file named by
// QUILL_FRAME_LOG: the CLOCK_MONOTONIC time of the swap in nanoseconds. Python's
// time.monotonic() reads the same clock, so the tests can line frames up with their own
// key presses and with the process start. The game itself is not changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" {

using SwapFn = void (*)(void*, unsigned long);

void glXSwapBuffers(void* display, unsigned long drawable) {
    static SwapFn next = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static int fd = [] {
        const char* path = std::getenv("QUILL_FRAME_LOG");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (next != nullptr) next(display, drawable);
    if (fd >= 0) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%lld\n",
                                    static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
        if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) {
            // A frame that cannot be logged is simply not counted.
        }
    }
}

}  // extern "C"
