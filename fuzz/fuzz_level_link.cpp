// fuzz_level_link — libFuzzer target for level links (links/LevelLink.h).
//
// Byte 0 picks what the rest is. Even: a text given as a level link. Whatever it is, the
// reader must end without a crash, a hang or a huge allocation, with either a problem in
// words or numbers (no more than a link holds); and numbers it read must make that very
// text as their link (one file, one text), whose tidy file reads back to them too. Odd:
// a level file; its numbers must make a link that reads back to them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "links/LevelLink.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "level link: %s\n", what);
    std::abort();
}

// A link of `numbers` reads back to them, and so does its tidy file.
void roundTrip(const quill::LevelNumbers& numbers) {
    const std::optional<std::string> link = quill::levelLink(numbers);
    if (!link) {
        if (numbers.values.size() <= quill::kMaxLinkNumbers) broken("no link for a file a link can hold");
        return;
    }
    std::string problem;
    const std::optional<quill::LevelNumbers> back = quill::readLevelLink(*link, problem);
    if (!back) broken(("a link made here does not read back: " + problem).c_str());
    if (!(*back == numbers)) broken("a link reads back to other numbers");
    if (!(quill::levelNumbers(quill::tidyLevelText(*back)) == numbers)) broken("the tidy file reads other numbers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        roundTrip(quill::levelNumbers(rest));
        return 0;
    }
    std::string problem;
    const std::optional<quill::LevelNumbers> numbers = quill::readLevelLink(rest, problem);
    if (!numbers) {
        if (problem.empty()) broken("a text refused without a reason");
        return 0;
    }
    if (!problem.empty()) broken("a text read with a problem set");
    if (numbers->values.size() > quill::kMaxLinkNumbers) broken("more numbers than a link holds");
    if (quill::levelLink(*numbers) != rest) broken("a text read that is not the link of what it holds");
    roundTrip(*numbers);
    return 0;
}
