// quill-run-variants — prints run links for the server's tests and benchmarks: COUNT
// different runs of the whole game (tests/support/RunVariants.h), one a line, on the
// shipped levels or on level set variant V (then the level link comes first).
//   quill-run-variants COUNT [V [FIRST]]
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "RunVariants.h"
#include "links/LevelLink.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: quill-run-variants COUNT [LEVELS-VARIANT [FIRST]]\n";
        return 2;
    }
    const int count = std::stoi(argv[1]);
    const int variant = argc > 2 ? std::stoi(argv[2]) : 0;
    const int first = argc > 3 ? std::stoi(argv[3]) : 0;
    const quill::LevelNumbers levels = quill::testsupport::tweakedLevels(variant);
    if (variant > 0) std::cout << quill::levelLink(levels).value() << '\n';
    // On every core: each link is a replay of the whole game.
    std::vector<std::string> links(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 0; t < cores; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < count; i += cores)
                links[static_cast<std::size_t>(i)] = quill::testsupport::wholeGameRun(levels, first + i);
        });
    for (std::thread& t : threads) t.join();
    for (const std::string& link : links) std::cout << link << '\n';
    return 0;
}
