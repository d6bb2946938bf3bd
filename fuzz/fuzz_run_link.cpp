// fuzz_run_link — libFuzzer target for run links (record/RunLink.h).
//
// Whatever the text, the reader must end without a crash, a hang or a huge allocation,
// with either a problem in words or a run; and a run it read must make that very text as
// its link (one run, one text), which reads back to the very same run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "record/RunLink.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "run link: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<quill::Run> run = quill::readRunLink(text, problem);
    if (!run) {
        if (problem.empty()) broken("a text refused without a reason");
        return 0;
    }
    const std::string again = quill::runLink(*run);
    if (again != text) broken("a text read that is not the link of what it holds");
    std::string problemAgain;
    const std::optional<quill::Run> back = quill::readRunLink(again, problemAgain);
    if (!back) broken(("a link made here does not read back: " + problemAgain).c_str());
    if (quill::formatScript(quill::recordingOf(*back)) != quill::formatScript(quill::recordingOf(*run)) ||
        !(back->splits == run->splits) || !(back->end == run->end) ||
        back->levels.has_value() != run->levels.has_value() || (back->levels && !(*back->levels == *run->levels)))
        broken("a link reads back to another run");
    return 0;
}
