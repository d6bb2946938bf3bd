// Args.h — numbers on the command lines of our tools: written alone (nothing before or
// after), in decimal, within the bounds the option allows. Nothing is read otherwise.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace quill {

inline std::optional<double> numberArg(const std::string& text, double low, double high) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !(v >= low && v <= high)) return std::nullopt;
    return v;
}

inline std::optional<long> wholeNumberArg(const std::string& text, long low, long high) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace quill
