// Sequences.h — reading what a test recorded frame by frame.
#pragma once

#include <utility>
#include <vector>

namespace quill::testsupport {

// Run-length form of a sequence: (value, how many in a row), e.g. {3, 3, 5} gives
// {(3, 2), (5, 1)}.
inline std::vector<std::pair<int, int>> runs(const std::vector<int>& values) {
    std::vector<std::pair<int, int>> out;
    for (int v : values) {
        if (!out.empty() && out.back().first == v)
            ++out.back().second;
        else
            out.push_back({v, 1});
    }
    return out;
}

}  // namespace quill::testsupport
