// BareWindow.cpp — the yardstick for start-up time and memory: a bare SFML window with
// the game's window settings (640 x 384, 32 bpp, resizable with a close button, depth 24,
// stencil 8, no anti-aliasing), cleared and shown at 120 frames per second.
//
//   quill_bench_bare HOLD_SECONDS
//
// Started by quill_bench_window, which reads what it prints on exit: the monotonic
// clock reading just after its first frame was shown, and its peak resident memory
// after HOLD_SECONDS.
#include <SFML/Graphics.hpp>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "BenchClock.h"
#include "game/Game.h"

int main(int argc, char** argv) {
    const double hold = argc > 1 ? std::atof(argv[1]) : 3.0;
    sf::RenderWindow window(sf::VideoMode(quill::kPictureWidth, quill::kPictureHeight, 32),
                            std::string(quill::kWindowTitle), sf::Style::Resize | sf::Style::Close,
                            sf::ContextSettings(24, 8, 0));
    window.setFramerateLimit(quill::kFrameRate);
    window.clear(sf::Color::Black);
    window.display();
    const long long firstDisplay = quill::bench::monotonicNanoseconds();
    while (quill::bench::monotonicNanoseconds() - firstDisplay < static_cast<long long>(hold * 1e9)) {
        sf::Event event;
        while (window.pollEvent(event)) {
        }
        window.clear(sf::Color::Black);
        window.display();
    }
    std::printf("first_display_ns=%lld\nhwm_kb=%ld\n", firstDisplay, quill::bench::peakResidentKb(0));
    quill::bench::printResidentSplit();
    return 0;
}
