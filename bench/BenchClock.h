// BenchClock.h — the few measuring helpers the window benchmarks share: the system-wide
// monotonic clock (the same in every process, so a parent can time its child's first
// frame from before the child was started) and a process's peak resident memory.
#pragma once

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace quill::bench {

inline long long monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// A field of /proc/<pid>/status in kB (VmHWM: the peak resident set), or -1. A pid of
// 0 means this process.
inline long statusKb(long pid, const char* field) {
    const std::string path = pid == 0 ? "/proc/self/status" : "/proc/" + std::to_string(pid) + "/status";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kb);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

inline long peakResidentKb(long pid) { return statusKb(pid, "VmHWM"); }

// One line for bench/run.sh's closing table: a figure, what was measured, its goal.
inline void figure(const std::string& name, const std::string& measured, const std::string& goal) {
    std::printf("figure|%s|%s|%s\n", name.c_str(), measured.c_str(), goal.c_str());
}

inline std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// What this process holds resident now, split as the kernel counts it, for the parent to
// read: private memory (the heap, thread stacks, the audio mixer, the driver's compiled
// shaders), pages of mapped files (the code of the libraries that were used) and shared
// memory (the picture shared with the X server).
inline void printResidentSplit() {
    std::printf("kb:private=%ld\nkb:library and file pages=%ld\nkb:shared with X=%ld\n",
                statusKb(0, "RssAnon"), statusKb(0, "RssFile"), statusKb(0, "RssShmem"));
}

}  // namespace quill::bench
