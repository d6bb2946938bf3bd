// main.cpp — the desktop game's command line; then builds the SFML platform and runs the
// game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game/Game.h"
#include "platform/sfml/DisplayCheck.h"
#include "platform/sfml/SfmlPlatform.h"
#include "record/Session.h"
#include "cli/Args.h"

#ifndef QUILL_VERSION
#define QUILL_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "quillibrant";

struct Settings {
    quill::WindowOptions window;
    quill::SessionOptions session;
    bool help = false, version = false;
};

// One option: its name, the name of its value (nullptr for none) and what the value must
// be, one line of help, and what it does with the value (false: not a value it takes).
struct Option {
    const char* name;
    const char* value;
    const char* takes;  // what the value must be, for the error line
    const char* help;
    std::function<bool(Settings&, const std::string&)> apply;
};

const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"--scale", "N", "a whole number from 1 to 8", "open the window N times as large as 640 x 384 (1 to 8; default 1)",
         [](Settings& s, const std::string& v) {
             const auto n = quill::wholeNumberArg(v, 1, quill::WindowOptions::kMaxScale);
             if (n) s.window.scale = static_cast<unsigned>(*n);
             return n.has_value();
         }},
        {"--fullscreen", nullptr, nullptr, "start fullscreen (F11 or Alt+Enter switches back)",
         [](Settings& s, const std::string&) { return s.window.fullscreen = true; }},
        {"--record", "FILE", "a file name", "write a recording of this game to FILE (a bug report, a speed run)",
         [](Settings& s, const std::string& v) { s.session.record = v; return !v.empty(); }},
        {"--trace", "FILE", "a file name", "write what happens in every frame to FILE (JSON Lines)",
         [](Settings& s, const std::string& v) { s.session.trace = v; return !v.empty(); }},
        {"--replay", "FILE", "a file name", "play a recording (or a simulator script) instead of the keyboard",
         [](Settings& s, const std::string& v) { s.session.replay = v; return !v.empty(); }},
        {"--force", nullptr, nullptr, "with --replay: play a recording made on another level file",
         [](Settings& s, const std::string&) { return s.session.force = true; }},
        {"--help", nullptr, nullptr, "show this help and exit",
         [](Settings& s, const std::string&) { return s.help = true; }},
        {"--version", nullptr, nullptr, "print the version and exit",
         [](Settings& s, const std::string&) { return s.version = true; }},
    };
    return table;
}

void printUsage(FILE* out) {
    std::fprintf(out, "usage: %s [OPTION]...\n"
                      "Steer Vodiv through five rooms to the Post Office, where a new computer waits.\n\n",
                 kProgram);
    for (const Option& o : options()) {
        const std::string head = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(out, "  %-16s %s\n", head.c_str(), o.help);
    }
    std::fprintf(out, "\nKeys: Left/Right or A/D walk; Space, Up, W or Z jump; X or C use the item;\n"
                      "F11 or Alt+Enter fullscreen; M mute; Esc quit. A gamepad works too.\n");
}

// Reads the command line into `s`; false (with a line on standard error) when it is wrong.
bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option* found = nullptr;
        for (const Option& o : options())
            if (arg == o.name) found = &o;
        if (found == nullptr) {
            std::fprintf(stderr, "%s: unknown option '%s'\n", kProgram, arg.c_str());
            return false;
        }
        std::string value;
        if (found->value != nullptr) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: %s needs a value (%s)\n", kProgram, found->name, found->value);
                return false;
            }
            value = argv[++i];
        }
        if (!found->apply(s, value)) {
            std::fprintf(stderr, "%s: %s takes %s, not '%s'\n", kProgram, found->name, found->takes,
                         value.c_str());
            return false;
        }
    }
    return true;
}

// The game reads assets/ from its working directory. An installed game (in /usr/games,
// its data in /usr/share/games/quillibrant) starts from its data folder wherever it was
// started from; a game built in a source tree reads the folder it is started in.
void useInstalledData() {
    std::vector<char> exe(4096);
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return;
    std::string dir(exe.data(), static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    const std::string data = dir + "../share/games/quillibrant";
    struct stat st {};
    if (stat((data + "/assets").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (chdir(data.c_str()) != 0) std::perror(kProgram);
    }
}

// The recordings' files are named relative to where the player started the game: the
// installed launcher says where that was (it has moved to the data folder since), and an
// installed game moves there itself (useInstalledData), so every relative name is made
// whole first.
void nameFilesWhereStarted(quill::SessionOptions& session) {
    std::string base;
    if (const char* caller = std::getenv("QUILL_CALLER_DIR"); caller != nullptr && *caller != '\0') {
        base = caller;
    } else {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) return;
        base = cwd.data();
    }
    for (std::string* file : {&session.record, &session.trace, &session.replay})
        if (!file->empty() && (*file)[0] != '/') *file = base + "/" + *file;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        printUsage(stderr);
        return 2;
    }
    if (settings.help) {
        printUsage(stdout);
        return 0;
    }
    if (settings.version) {
        std::printf("%s %s\n", kProgram, QUILL_VERSION);
        return 0;
    }
    nameFilesWhereStarted(settings.session);
    useInstalledData();
    quill::SfmlPlatform platform(settings.window);
    quill::Session session(platform);
    const quill::AssetPaths paths;
    if (std::string error; !session.open(settings.session, paths.levels, error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 2;
    }
    // A recording that can't be used is refused first: that needs no display.
    const quill::DisplayCheck display;  // open until the game ends
    if (const auto& problem = display.problem()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, problem->c_str());
        return 1;
    }
    quill::Game game(session, paths);
    session.run(game);
    return 0;  // a normal quit is a success
}
