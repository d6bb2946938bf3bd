// main.cpp — the desktop game's command line; then opens the SFML window and runs the
// game in it.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli/CommandLine.h"
#include "levels/Solver.h"
#include "game/Rules.h"
#include "toolkit/Assets.h"
#include "platform/sfml/BestRun.h"
#include "platform/sfml/Desktop.h"
#include "platform/sfml/DisplayCheck.h"
#include "platform/sfml/SettingsFile.h"
#include "record/Racing.h"
#include "record/Recorder.h"
#include "links/LevelLink.h"

#ifndef QUILL_VERSION
#define QUILL_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "quillibrant";

const char* const kHead =
    "usage: quillibrant [OPTION]...\n"
    "Steer Vodiv through five rooms to the Post Office, where a new computer waits.\n";

const char* const kKeys =
    "Keys: Left/Right or A/D walk; Space, Up, W or Z jump; X or C use the item;\n"
    "F11 or Alt+Enter fullscreen; M mute; Esc quit. A gamepad works too.\n"
    "F1 (or a gamepad's Back) opens the settings: the keys and buttons, the speed,\n"
    "walking and using without holding, large captions, the volumes; they are kept\n"
    "in $XDG_CONFIG_HOME/quillibrant/controls.conf (else ~/.config).\n";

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
void nameFilesWhereStarted(quill::DesktopFiles& session, std::string& levels, std::string& controls) {
    std::string base;
    if (const char* caller = std::getenv("QUILL_CALLER_DIR"); caller != nullptr && *caller != '\0') {
        base = caller;
    } else {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) return;
        base = cwd.data();
    }
    for (std::string* file : {&session.record, &session.trace, &session.replay, &levels, &controls})
        if (!file->empty() && (*file)[0] != '/') *file = base + "/" + *file;
}

}  // namespace

// The levels to play: a level link's, the file named, or the game's own. A file named that
// cannot be read is said once; the game then plays the loader's empty rooms, as it does
// for a missing file of its own. False when the link is broken (said on standard error).
bool readLevels(const std::string& file, const std::string& link, const quill::AssetPaths& paths,
                quill::LevelNumbers& levels, std::string& name) {
    if (!link.empty()) {
        std::string problem;
        const auto numbers = quill::readLevelLink(link, problem);
        if (!numbers) {
            std::fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
            return false;
        }
        levels = *numbers;
        name = "the level link";
        return true;
    }
    name = file.empty() ? paths.levels : file;
    std::string problem;
    const auto text = quill::readLevelText(name, problem);
    if (text) levels = quill::levelNumbers(*text);
    else if (!file.empty())
        std::fprintf(stderr, "%s: %s: cannot read the level file (%s); its rooms are empty\n", kProgram, name.c_str(),
                     problem.c_str());
    return true;
}

// Whether --ghost names a file rather than a run link: anything there (even a broken
// symbolic link), or a text no link could be (a link is only A-Z, a-z, 0-9, - and _).
bool ghostIsFile(const std::string& what) {
    struct stat st {};
    if (lstat(what.c_str(), &st) == 0) return true;
    return what.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
           std::string::npos;
}

// A run link named in a message: its first characters only.
std::string shortLink(const std::string& link) {
    constexpr std::size_t kShown = 16;
    return link.size() <= kShown ? link : link.substr(0, kShown) + "...";
}

// The ghost asked for: "best" (the best run kept on these levels), "route" (the solver's
// route through each room), a recording file, or a run link. False, said in one line,
// when it cannot be had.
bool ghostOf(const std::string& what, const quill::LevelNumbers& levels, quill::RacingOptions& racing) {
    std::string error;
    if (what == "route") {
        // Found as the game starts: the first way through each room and the local search
        // over it, not the whole refinement (a second or two in all, not ten).
        quill::levels::SolveOptions options;
        options.refineStates = 0;
        options.refineKicks = 0;
        std::map<int, quill::Script> routes;
        for (int level = 1; level <= quill::kLastLevel; ++level) {
            const auto r = quill::levels::solveLevel(level, levels, options);
            if (r.solved) routes[level] = r.script;
            else std::fprintf(stderr, "%s: --ghost route: level %d: %s\n", kProgram, level, quill::levels::verdict(r).c_str());
        }
        racing.ghost = quill::Ghost::ofRoutes(routes, levels);
        return true;
    }
    if (what == "best") {
        if (!racing.best) {
            std::fprintf(stderr, "%s: --ghost best: no best run on these levels yet (%s)\n", kProgram,
                         quill::bestRunPath(racing.levelsSha256).c_str());
            return false;
        }
        racing.ghost = quill::Ghost::ofRecording(quill::recordingOf(*racing.best), levels);
        return true;
    }
    std::optional<quill::Script> recording;
    const bool file = ghostIsFile(what);
    if (file) {
        recording = quill::loadScript(what, error);
        if (!recording) error = "--ghost " + error;
    } else if (const auto run = quill::readRunLink(what, error)) {
        if (run->levels && !(*run->levels == levels)) error = "--ghost: the run link was made on other levels";
        else recording = quill::recordingOf(*run);
    } else {
        error = "--ghost " + shortLink(what) + ": no such file, nor a run link (" + error + ")";
    }
    if (recording && recording->recording && recording->recording->levelsSha256 != racing.levelsSha256) {
        error = "--ghost " + (file ? what : shortLink(what)) + ": made on other levels than these";
        recording.reset();
    }
    if (!recording) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return false;
    }
    racing.ghost = quill::Ghost::ofRecording(*recording, levels);
    return true;
}

// The player's settings: from the file named (or the usual one), the speed asked for on
// the command line kept in it. A file that cannot be used is said in one line and the
// defaults are played with; false when the file named is not one that can be kept.
bool useSettings(quill::SfmlPlatform& platform, const std::string& named, int speed) {
    std::string said;
    quill::SettingsFile file = quill::readSettingsFile(named.empty() ? quill::defaultSettingsPath() : named, said);
    if (!said.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, said.c_str());
    const bool remember = speed != 0 && speed != file.settings.speed;
    if (speed != 0) file.settings.speed = speed;
    const bool broken = file.broken;
    platform.useSettings(std::move(file));
    if (remember && broken)
        std::fprintf(stderr, "%s: --speed %d is for this game only: the settings file is left as it is\n", kProgram,
                     speed);
    else if (remember)
        platform.saveSettings();
    return true;
}

int main(int argc, char** argv) {
    quill::WindowOptions window;
    quill::DesktopFiles recordings;
    std::string levelsFile, levelsLink;
    double startLevel = 0;
    bool version = false, timer = false;
    std::string ghost, controls;
    double speed = 0;
    const auto file = "a file name";
    quill::cli::CommandLine cli(kProgram, kHead, kKeys);
    cli.whole("--scale", "N", "a whole number from 1 to 8",
              "open the window N times as large as 640 x 384 (1 to 8; default 1)", 1,
              quill::WindowOptions::kMaxScale, window.scale)
        .flag("--fullscreen", "start fullscreen (F11 or Alt+Enter switches back)", window.fullscreen)
        .text("--record", "FILE", "write a recording of this game to FILE (a bug report, a speed run)",
              recordings.record, file)
        .text("--trace", "FILE", "write what happens in every frame to FILE (JSON Lines)", recordings.trace, file)
        .text("--replay", "FILE", "play a recording (or a simulator script) instead of the keyboard",
              recordings.replay, file)
        .flag("--force", "with --replay: play a recording made on other levels", recordings.force)
        .text("--levels", "FILE", "play the level file FILE (from any folder) instead of the game's own",
              levelsFile, file)
        .text("--levels-link", "TEXT", "play the levels of a level link (quillibrant-check --link makes one)",
              levelsLink, "a level link")
        .whole("--start-level", "N", "a level number from 1 to " + std::to_string(quill::kLastLevel),
               "begin play at level N (1.." + std::to_string(quill::kLastLevel) +
                   "): level 1 as at start-up, 2..5 as after a level change",
               1, quill::kLastLevel, startLevel)
        .flag("--timer", "show the run's time and its splits, beside the best run's", timer)
        .text("--ghost", "WHAT",
              "replay another run behind Vodiv, room by room: best (your best\n"
              "on these levels), route (the solver's way through each room), a\n"
              "recording FILE, or a run link",
              ghost, "best, route, a recording or a run link")
        .text("--controls", "FILE", "read (and keep) the settings in FILE instead of\n"
                                    "$XDG_CONFIG_HOME/quillibrant/controls.conf",
              controls, file)
        .whole("--speed", "N", "50, 60, 70, 80, 90 or 100",
               "show the game at N % of its speed (50 to 100 in steps of 10; kept in the\n"
               "settings); a run made below 100 % is marked as assisted",
               quill::kSlowestSpeed, quill::kFullSpeed, speed)
        .flag("--version", "print the version and exit", version);
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (version) {
        std::printf("%s %s\n", kProgram, QUILL_VERSION);
        return 0;
    }
    if (!levelsFile.empty() && !levelsLink.empty())
        return cli.fail("--levels and --levels-link do not go together");
    if (speed != 0 && !quill::isGameSpeed(static_cast<int>(speed)))
        return cli.fail("--speed takes 50, 60, 70, 80, 90 or 100, not '" + std::to_string(static_cast<int>(speed)) + "'");
    if (!ghost.empty() && ghost != "best" && ghost != "route" && ghostIsFile(ghost) && ghost[0] != '/') {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) != nullptr) ghost = std::string(cwd.data()) + "/" + ghost;
    }
    nameFilesWhereStarted(recordings, levelsFile, controls);
    useInstalledData();
    const quill::AssetPaths paths;
    quill::LevelNumbers levels;
    std::string levelsName;
    if (!readLevels(levelsFile, levelsLink, paths, levels, levelsName)) return 2;
    quill::DesktopGame session;
    if (std::string error; !session.open(recordings, levelsName, levels, static_cast<int>(startLevel), error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 2;
    }
    // A recording or a ghost that can't be used is refused first: that needs no display.
    quill::RacingOptions racing;
    racing.timer = timer;
    racing.levelsSha256 = quill::levelsSha256(levels);
    racing.startLevel = session.startLevel();
    quill::KeptBest best = quill::loadBestRun(racing.levelsSha256);
    if (!best.note.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, best.note.c_str());
    racing.best = std::move(best.run);
    if (!ghost.empty() && !ghostOf(ghost, levels, racing)) return 2;
    const quill::DisplayCheck display;  // open until the game ends
    if (const auto& problem = display.problem()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, problem->c_str());
        return 1;
    }
    quill::SfmlPlatform platform(window);
    if (!useSettings(platform, controls, static_cast<int>(speed))) return 2;
    session.run(platform, paths, std::move(racing));
    return 0;  // a normal quit is a success
}
