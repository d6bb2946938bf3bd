// SimulatorTest.cpp — quillibrant-sim as a user runs it: the command line, the error line
// for a bad option or a malformed script, and the JSON trace, read back field by field and
// checked against figures worked out from the game's rules.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Replay.h"
#include "platform/scripted/RunCheck.h"
#include "ScenarioSupport.h"
#include "TestLevels.h"
#include "game/Game.h"
#include "record/Sha256.h"

#ifndef QUILL_SIM_BINARY
#define QUILL_SIM_BINARY ""
#endif

namespace quill {
namespace {

namespace fs = std::filesystem;
using testlevels::LevelBlock;
using testlevels::TempDir;

// ---------------------------------------------------------------------------------------
// A small JSON reader: enough for the trace, strict enough to reject what is not JSON.

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's value, or a number as written
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    std::vector<std::string> order;  // field names as written

    const Json& operator[](const std::string& name) const {
        static const Json missing;
        const auto it = fields.find(name);
        return it == fields.end() ? missing : it->second;
    }
    const Json& operator[](std::size_t i) const { return items.at(i); }
    bool isInteger() const {
        return type == Type::Number && text.find_first_of(".eE") == std::string::npos;
    }
    float asFloat() const { return std::strtof(text.c_str(), nullptr); }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    bool read(Json& out) {
        if (!value(out)) return false;
        space();
        return i_ == s_.size();
    }

private:
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool literal(const char* word) {
        const std::string w = word;
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (s_[i_] != '"') return false;
        for (++i_; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++i_ >= s_.size()) return false;
            switch (s_[i_]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (i_ + 4 >= s_.size()) return false;
                out += static_cast<char>(std::stoi(s_.substr(i_ + 1, 4), nullptr, 16));
                i_ += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    bool value(Json& out) {
        space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            out.type = Json::Type::Object;
            ++i_;
            space();
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            while (true) {
                space();
                std::string name;
                if (i_ >= s_.size() || !string(name)) return false;
                space();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                Json v;
                if (!value(v) || out.fields.count(name)) return false;
                out.order.push_back(name);
                out.fields[name] = std::move(v);
                space();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            out.type = Json::Type::Array;
            ++i_;
            space();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            while (true) {
                Json v;
                if (!value(v)) return false;
                out.items.push_back(std::move(v));
                space();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.text);
        }
        if (literal("true")) { out.type = Json::Type::Bool; out.boolean = true; return true; }
        if (literal("false")) { out.type = Json::Type::Bool; return true; }
        if (literal("null")) { out.type = Json::Type::Null; return true; }
        const std::size_t start = i_;
        if (s_[i_] == '-') ++i_;
        while (i_ < s_.size() && std::string("0123456789.eE+-").find(s_[i_]) != std::string::npos) ++i_;
        if (i_ == start) return false;
        out.type = Json::Type::Number;
        out.text = s_.substr(start, i_ - start);
        char* end = nullptr;
        out.number = std::strtod(out.text.c_str(), &end);
        return end == out.text.c_str() + out.text.size();
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

// ---------------------------------------------------------------------------------------
// Running the tool

struct SimRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> outLines() const { return lines(out); }
    std::vector<std::string> errLines() const { return lines(err); }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs quillibrant-sim from the repository root with `args` (already quoted as needed)
// and `input` on its standard input.
SimRun runSim(const std::string& args, const std::string& input = "") {
    static TempDir dir;
    static int n = 0;
    const std::string id = std::to_string(n++);
    const std::string in = dir.write("in" + id, input);
    const fs::path out = dir.path() / ("out" + id), err = dir.path() / ("err" + id);
    const std::string command = "cd '" + std::string(QUILL_SOURCE_DIR) + "' && '" +
                                std::string(QUILL_SIM_BINARY) + "' " + args + " <'" + in + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    SimRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

std::vector<Json> traceOf(const SimRun& r) {
    std::vector<Json> frames;
    for (const std::string& line : r.outLines()) {
        Json j;
        EXPECT_TRUE(JsonReader(line).read(j)) << "not one JSON object: " << line;
        frames.push_back(std::move(j));
    }
    return frames;
}

std::string g9(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// A float field: written with %.9g, so the text reads back to the very float expected.
void expectFloat(const Json& j, float expected, const std::string& what) {
    ASSERT_EQ(j.type, Json::Type::Number) << what;
    EXPECT_EQ(j.text, g9(expected)) << what;
    EXPECT_EQ(j.asFloat(), expected) << what;
}

class SimulatorTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(QUILL_SIM_BINARY))
            << "quillibrant-sim was not built at '" << QUILL_SIM_BINARY << "'";
    }
    // A level file of the given blocks in a folder of the test's own.
    std::string levels(const std::vector<LevelBlock>& blocks) {
        return "--levels '" + dir_.write("levels.txt", testlevels::format(blocks)) + "' ";
    }
    std::string script(const std::string& text) { return "'" + dir_.write("script.txt", text) + "'"; }
    std::string scriptPath() { return (dir_.path() / "script.txt").string(); }

    TempDir dir_;
};

// A room with a floor in row 11; the stranger (type 0) at column 14, the item of `itemType`
// at column 1 beside Vodiv's landing place, the cat at column 9.
LevelBlock plainRoom(int itemType = 2) {
    LevelBlock b;
    b.floorRow(11).setHeader({0, 0, itemType, 14, 10, 1, 10, 9, 10});
    return b;
}

// ---------------------------------------------------------------------------------------
// Command line

// --verify-link plays a run link again: "Verified" (what it verified) with status 0, "Not
// verified" naming the split with status 1, and status 2 with one line for a run made on
// other levels, one that carries levels other than --levels, or a broken text; --json
// says the same as one JSON object.
TEST_F(SimulatorTool, VerifyLinkSaysWhetherTheRunIsWhatItSays) {
    std::string error;
    const std::string root = QUILL_SOURCE_DIR;
    const auto recording = loadScript(root + "/examples/whole-game.rec", error);
    ASSERT_TRUE(recording.has_value()) << error;
    const LevelNumbers shipped = readLevelNumbers(root + "/assets/level1.txt");
    const quill::Run run = runOf(*recording, shipped, false);
    quill::Run changed = run;
    for (ScriptCommand& c : changed.commands)
        if (c.kind == ScriptCommand::Kind::Frames && c.frames > 100) {
            c.frames += 60;  // a second's pause of the hands, somewhere in room 1
            break;
        }
    struct Case {
        std::string args;
        int status;
        std::string out, err;
    };
    const std::string sha = levelsSha256(shipped);
    LevelNumbers more = shipped;
    more.values.push_back(7);  // past the fifth level: played the same, but other levels
    Script onMore = *recording;
    onMore.recording->levelsSha256 = levelsSha256(more);
    const quill::Run carried = runOf(onMore, more, true);
    const Case cases[] = {
        {"--verify-link " + runLink(run), 0,
         "Verified: the whole game on the shipped levels, 4129 frames (34.41 s)\n"
         "  room 1: 819 frames (6.83 s), total 819 frames (6.83 s)\n"
         "  room 2: 899 frames (7.49 s), total 1718 frames (14.32 s)\n",
         ""},
        {"--verify-link " + runLink(carried), 0,
         "Verified: the whole game on levels " + levelsSha256(more).substr(0, 8) + "\u2026, 4129 frames (34.41 s)\n", ""},
        {"--levels assets/level1.txt --verify-link " + runLink(carried), 2, "",
         "quillibrant-sim: assets/level1.txt: the run link carries its own levels (SHA-256 " + levelsSha256(more) +
             "), not these (SHA-256 " + sha + ")\n"},
        {"--json --verify-link " + runLink(run), 0,
         "{\"verified\":true,\"verdict\":\"Verified: the whole game on the shipped levels, 4129 frames (34.41 s)\","
         "\"levelsSha256\":\"" + sha + "\",\"shippedLevels\":true,\"carriedLevels\":false,\"firstRoom\":1,"
         "\"lastRoom\":5,\"finished\":true,\"frames\":4129,\"seconds\":34.41,\"framesShown\":4132,\"speed\":100,\"splits\":["
         "{\"room\":1,\"frames\":819,\"total\":819,\"left\":true},",
         ""},
        {"--json --verify-link " + runLink(run).substr(0, 100), 2,
         "{\"verified\":false,\"refused\":\"the run link is cut short\"}\n", ""},
        {"--json " + script("frames 1\n"), 2, "", "quillibrant-sim: --json goes with --verify-link"},
        {"--verify-link " + runLink(changed), 1, "Not verified: ", ""},
        {levels({plainRoom()}) + "--verify-link " + runLink(run), 2, "", "quillibrant-sim: the run was made on other levels"},
        {"--verify-link " + runLink(run).substr(0, 100), 2, "", "quillibrant-sim: the run link is cut short\n"},
        {"--verify-link " + runLink(run) + " " + script("frames 1\n"), 2, "", "quillibrant-sim: --verify-link takes no script"},
    };
    for (const Case& c : cases) {
        const SimRun r = runSim(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

TEST_F(SimulatorTool, HelpListsEveryOption) {
    const SimRun r = runSim("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: quillibrant-sim"), std::string::npos);
    for (const char* option :
         {"--levels", "--start-level", "--screens", "--startup-seconds", "--trace", "--frames",
          "--expect", "--force", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.err, "");
}

TEST_F(SimulatorTool, ABadOptionGivesOneLineAndStatusTwo) {
    const std::string s = script("frames 1\n");
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"--bogus " + s, "unknown option '--bogus'"},
        {"--start-level 6 " + s, "--start-level"},
        {"--start-level 0 " + s, "--start-level"},
        {"--start-level 2.5 " + s, "--start-level"},
        {"--start-level", "--start-level"},
        {"--frames ten " + s, "--frames"},
        {"--frames -1 " + s, "--frames"},
        {"--startup-seconds soon " + s, "--startup-seconds"},
        {"--levels", "--levels"},
        {"--levels /nonexistent/levels.txt " + s, "quillibrant-sim: /nonexistent/levels.txt: cannot read the level file"},
        {"", "no script"},
        {s + " " + s, "unexpected argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SimRun r = runSim(c.args);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(SimulatorTool, AMalformedScriptIsNamedByFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"frames 1\njump 3\n", 2, "unknown command 'jump'"},
        {"frames ten\n", 1, "bad frame count 'ten'"},
        {"frames -3\n", 1, "bad frame count '-3'"},
        {"frames 1.5\n", 1, "bad frame count '1.5'"},
        {"frames 99999999999999999999\n", 1, "bad frame count"},
        {"frames\n", 1, "'frames' takes one number"},
        {"frames 1 2\n", 1, "'frames' takes one number"},
        {"# a comment\n\npress Left Banana\n", 3, "unknown key 'Banana'"},
        {"press\n", 1, "needs at least one key"},
        {"release left\n", 1, "unknown key 'left'"},
        {"press X   # hold it\nframes 2\nevent explode\n", 3, "unknown event 'explode'"},
        {"event Closed\n", 1, "unknown event 'Closed'"},
        {"event\n", 1, "'event' takes one event name"},
        // The lines of a recording.
        {"recording 1 levels-sha256 none startup-seconds 0\nframes 1\nfra", 3, "cut short"},
        {"recording 1 levels-sha256 none startup-seconds 0\nframes 12", 2, "cut short"},
        {"frames 1\nrecording 1 levels-sha256 none startup-seconds 0\n", 2, "on the first line"},
        {"recording 2 levels-sha256 none startup-seconds 0\n", 1, "version '2'"},
        {"recording 1 levels-sha256 abc startup-seconds 0\n", 1, "bad level file SHA-256 'abc'"},
        {"recording 1 levels-sha256 none startup-seconds -1\n", 1, "bad start-up seconds '-1'"},
        {"recording 1 levels none\n", 1, "a recording starts 'recording VERSION"},
        {"held Right Banana\n", 1, "unknown key 'Banana'"},
        {"clock soon\n", 1, "bad clock 'soon'"},
        {"clock\n", 1, "'clock' takes one number"},
        {"event keypress\n", 1, "'event keypress' takes one key"},
        {"event keyrelease Banana\n", 1, "unknown key 'Banana'"},
        {"event other X\n", 1, "'event other' takes nothing more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = script(c.text);
        const SimRun r = runSim("--trace " + s);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        const std::string where = scriptPath() + ":" + std::to_string(c.line) + ": ";
        EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing runs when the script is malformed";
    }
}

TEST_F(SimulatorTool, AMissingOrUnreadableScriptIsNamed) {
    for (const std::string& path : {(dir_.path() / "nowhere.txt").string(), dir_.path().string()}) {
        SCOPED_TRACE(path);
        const SimRun r = runSim("--trace '" + path + "'");
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(path + ": cannot "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(SimulatorTool, AnyBytesAsAScriptGiveAnErrorLineNeverACrash) {
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    const SimRun r = runSim("--trace " + script(noise));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errLines().size(), 1u) << r.err;
}

// ---------------------------------------------------------------------------------------
// The trace

void expectCell(const Json& cell, int left, int top, const std::string& what) {
    ASSERT_EQ(cell.items.size(), 2u) << what;
    EXPECT_EQ(cell[0].number, left) << what;
    EXPECT_EQ(cell[1].number, top) << what;
}

// Every field the trace promises, each of its kind.
void expectShape(const Json& f) {
    using T = Json::Type;
    const auto has = [](const Json& obj, const std::vector<std::pair<std::string, char>>& fields,
                        const std::string& where) {
        ASSERT_EQ(obj.type, T::Object) << where;
        std::vector<std::string> names;
        for (const auto& [name, kind] : fields) {
            names.push_back(name);
            const Json& v = obj[name];
            const std::string what = where + "." + name;
            switch (kind) {
            case 'i': EXPECT_TRUE(v.isInteger()) << what; break;
            case 'n': EXPECT_EQ(v.type, T::Number) << what; break;
            case 'b': EXPECT_EQ(v.type, T::Bool) << what; break;
            case 's': EXPECT_EQ(v.type, T::String) << what; break;
            case 'z': EXPECT_TRUE(v.type == T::String || v.type == T::Null) << what; break;
            case 'h':  // 16 lower-case hex digits
                ASSERT_EQ(v.type, T::String) << what;
                EXPECT_EQ(v.text.size(), 16u) << what;
                EXPECT_EQ(v.text.find_first_not_of("0123456789abcdef"), std::string::npos) << what;
                break;
            case 'c':
                ASSERT_EQ(v.type, T::Array) << what;
                ASSERT_EQ(v.items.size(), 2u) << what;
                for (const Json& x : v.items) EXPECT_TRUE(x.isInteger()) << what;
                break;
            default: ASSERT_NE(v.type, T::Null) << what; break;  // checked below
            }
        }
        EXPECT_EQ(obj.order, names) << where << ": the fields, in this order";
    };
    has(f,
        {{"frame", 'i'}, {"screen", 's'}, {"level", 'i'}, {"paused", 'b'}, {"levelComplete", 'b'},
         {"gameFinished", 'b'}, {"quitRequested", 'b'}, {"fadeAlpha", 'i'}, {"event", 'z'},
         {"view", '*'}, {"player", '*'}, {"stranger", '*'}, {"cat", '*'}, {"item", '*'},
         {"pieces", '*'}, {"goal", '*'}, {"caption", '*'}, {"sounds", '*'}, {"music", 's'},
         {"solid", 'i'}, {"hash", 'h'}},
        "trace");
    ASSERT_EQ(f["view"].items.size(), 4u);
    for (const Json& v : f["view"].items) EXPECT_EQ(v.type, T::Number);
    has(f["player"],
        {{"x", 'n'}, {"y", 'n'}, {"vx", 'n'}, {"vy", 'n'}, {"jumping", 'b'}, {"liftDone", 'b'},
         {"jumpFrames", 'i'}, {"facingLeft", 'b'}, {"animFrame", 'i'}, {"animTicks", 'i'}, {"cell", 'c'}},
        "player");
    for (const char* who : {"stranger", "cat"})
        has(f[who],
            {{"type", 'i'}, {"x", 'n'}, {"y", 'n'}, {"vx", 'n'}, {"vy", 'n'}, {"liftDone", 'b'},
             {"animated", 'b'}, {"animFrame", 'i'}, {"cell", 'c'}, {"speech", 's'}},
            who);
    has(f["item"],
        {{"type", 'i'}, {"x", 'n'}, {"y", 'n'}, {"vx", 'n'}, {"vy", 'n'}, {"visible", 'b'},
         {"angle", 'n'}, {"cell", 'c'}},
        "item");
    ASSERT_EQ(f["pieces"].items.size(), 2u);
    for (const Json& piece : f["pieces"].items)
        has(piece, {{"x", 'n'}, {"y", 'n'}, {"vx", 'n'}, {"vy", 'n'}, {"visible", 'b'}, {"cell", 'c'}},
            "piece");
    has(f["goal"], {{"x", 'n'}, {"y", 'n'}, {"vx", 'n'}, {"vy", 'n'}, {"itemUsed", 'b'}, {"cell", 'c'}},
        "goal");
    has(f["caption"], {{"text", 's'}, {"color", '*'}, {"x", 'n'}, {"y", 'n'}, {"size", 'i'}}, "caption");
    ASSERT_EQ(f["caption"]["color"].items.size(), 4u);
    for (const Json& c : f["caption"]["color"].items) EXPECT_TRUE(c.isInteger());
    ASSERT_EQ(f["sounds"].type, T::Array);
    for (const Json& s : f["sounds"].items) EXPECT_EQ(s.type, T::String);
}

TEST_F(SimulatorTool, TheTraceHasEveryFieldOfEveryFrame) {
    const SimRun r = runSim("--trace " + levels({plainRoom()}) +
                         script("frames 2\nevent lostfocus\nframes 2\npress X\nframes 2\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = traceOf(r);
    ASSERT_EQ(frames.size(), 6u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        expectShape(frames[i]);
        EXPECT_EQ(frames[i]["frame"].number, static_cast<double>(i + 1));
    }
}

TEST_F(SimulatorTool, TheFirstFramesOfLevelOneAsTheRulesGiveThem) {
    const SimRun r = runSim("--trace " + levels({plainRoom()}) + script("frames 3\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = traceOf(r);
    ASSERT_EQ(frames.size(), 3u);
    const Json& f = frames[0];
    EXPECT_EQ(f["screen"].text, "play");
    EXPECT_EQ(f["level"].number, 1);
    EXPECT_FALSE(f["paused"].boolean);
    EXPECT_FALSE(f["levelComplete"].boolean);
    EXPECT_FALSE(f["gameFinished"].boolean);
    EXPECT_FALSE(f["quitRequested"].boolean);
    EXPECT_EQ(f["fadeAlpha"].number, 0);
    EXPECT_EQ(f["event"].type, Json::Type::Null);

    // Vodiv falls from (0, 0): one step of gravity a frame.
    float vy = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        vy = vy + 0.15f;
        y = y + vy;
        const Json& p = frames[static_cast<std::size_t>(i)]["player"];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        expectFloat(p["x"], 0, "player.x");
        expectFloat(p["y"], y, "player.y");
        expectFloat(p["vy"], vy, "player.vy");
        EXPECT_TRUE(p["liftDone"].boolean) << "not landed yet";
        expectCell(p["cell"], 0, 0, "player.cell");
        // The camera after the frame: x below 192 gives 160, y + 32 below the clamp.
        const Json& v = frames[static_cast<std::size_t>(i)]["view"];
        expectFloat(v[0], 160, "view cx");
        expectFloat(v[1], y + 32.0f, "view cy");
        expectFloat(v[2], 160, "view half width");
        expectFloat(v[3], 96, "view half height");
    }
    EXPECT_EQ(frames[0]["player"]["y"].text, "0.150000006") << "%.9g";

    // The header: stranger (14, 10), item of type 2 at (1, 10), cat (9, 10), each 2 px up,
    // then one step of gravity; the hidden goal marker does not move.
    const Json& s = f["stranger"];
    EXPECT_EQ(s["type"].number, 0);
    expectFloat(s["x"], 448, "stranger.x");
    expectFloat(s["y"], 318.0f + 0.15f, "stranger.y");
    expectCell(s["cell"], 128, 0, "stranger.cell");
    EXPECT_EQ(s["speech"].text, "Can you help me cross\nthe street?.");
    EXPECT_EQ(f["cat"]["type"].number, 5);
    expectFloat(f["cat"]["x"], 288, "cat.x");
    EXPECT_EQ(f["cat"]["speech"].text, "            =^.^=");
    EXPECT_FALSE(f["cat"]["animated"].boolean);
    const Json& item = f["item"];
    EXPECT_EQ(item["type"].number, 2);
    expectFloat(item["x"], 32, "item.x");
    expectFloat(item["y"], 318.0f + 0.15f, "item.y");
    expectCell(item["cell"], 64, 96, "item.cell");
    expectFloat(item["angle"], 0, "item.angle");
    for (const Json& piece : f["pieces"].items) {
        EXPECT_FALSE(piece["visible"].boolean);
        expectCell(piece["cell"], 192, 0, "piece.cell");
    }
    expectFloat(f["goal"]["x"], 608, "goal.x");
    expectFloat(f["goal"]["y"], 200, "goal.y");
    expectCell(f["goal"]["cell"], 224, 64, "goal.cell");
    EXPECT_FALSE(f["goal"]["itemUsed"].boolean);

    const Json& c = f["caption"];
    EXPECT_EQ(c["text"].text, kHelpText);
    EXPECT_EQ(c["color"][0].number, 128);
    EXPECT_EQ(c["color"][1].number, 96);
    EXPECT_EQ(c["color"][2].number, 71);
    EXPECT_EQ(c["color"][3].number, 255);
    expectFloat(c["x"], 12, "caption.x");
    expectFloat(c["y"], 260, "caption.y");
    EXPECT_EQ(c["size"].number, 9);
    EXPECT_TRUE(f["sounds"].items.empty());
    const bool musicFile = fs::is_regular_file(fs::path(QUILL_SOURCE_DIR) / AssetPaths{}.music);
    EXPECT_EQ(f["music"].text, musicFile ? "playing" : "stopped");
    EXPECT_EQ(f["solid"].number, 20) << "the floor";
}

TEST_F(SimulatorTool, TheSpringInTheTrace) {
    // Vodiv lands at column 0, beside the spring at column 1, and holds X.
    const SimRun r = runSim("--trace " + levels({plainRoom(2)}) + script("frames 100\npress X\nframes 2\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = traceOf(r);
    ASSERT_EQ(frames.size(), 102u);
    const Json& before = frames[99];
    const Json& f = frames[100];
    EXPECT_EQ(f["event"].text, "keypress");
    ASSERT_EQ(f["sounds"].items.size(), 1u);
    EXPECT_EQ(f["sounds"][0].text, "spring");
    expectCell(f["item"]["cell"], 96, 96, "used spring");
    EXPECT_TRUE(f["goal"]["itemUsed"].boolean);
    expectFloat(f["goal"]["y"], 200.0f + 0.15f, "the revealed marker falls in the same frame");
    // The stranger stood at rest: (1.5, -28.5), then friction 0.05 and gravity 0.15.
    expectFloat(before["stranger"]["vx"], 0, "stranger at rest");
    expectFloat(f["stranger"]["vx"], 1.5f - 0.05f, "stranger.vx");
    expectFloat(f["stranger"]["vy"], -28.5f + 0.15f, "stranger.vy");
    expectFloat(f["stranger"]["x"], 448.0f + (1.5f - 0.05f), "stranger.x");
    // Vodiv's line in red, 60 px left of and 16 px above where he stood.
    const Json& c = f["caption"];
    EXPECT_EQ(c["text"].text, "I just want to be alone!");
    EXPECT_EQ(c["color"][0].number, 255);
    EXPECT_EQ(c["color"][1].number, 0);
    expectFloat(c["x"], 0.0f - 60.0f, "caption.x");
    expectFloat(c["y"], before["player"]["y"].asFloat() - 16.0f, "caption.y");
    EXPECT_TRUE(frames[101]["sounds"].items.empty()) << "used once";
}

TEST_F(SimulatorTool, EventsPauseAndCloseAsInTheWindow) {
    const SimRun r = runSim("--trace " + levels({plainRoom()}) +
                         script("event lostfocus\nframes 2\nevent mousepress\nframes 1\n"
                                "event closed\nframes 50\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = traceOf(r);
    ASSERT_EQ(frames.size(), 4u) << "the game quits after the frame that takes the close";
    EXPECT_EQ(frames[0]["event"].text, "lostfocus");
    EXPECT_TRUE(frames[0]["paused"].boolean);
    EXPECT_EQ(frames[0]["music"].type, Json::Type::String);
    EXPECT_TRUE(frames[1]["paused"].boolean);
    EXPECT_EQ(frames[2]["event"].text, "mousepress");
    EXPECT_FALSE(frames[2]["paused"].boolean);
    EXPECT_EQ(frames[3]["event"].text, "closed");
    EXPECT_TRUE(frames[3]["quitRequested"].boolean);
}

TEST_F(SimulatorTool, OptionsChooseTheStartAndTheLimit) {
    const std::vector<LevelBlock> five(5, plainRoom());
    struct Case {
        std::string args;
        std::size_t lines;
        const char* firstScreen;
        int level;
    };
    const Case cases[] = {
        {"--frames 4", 4, "play", 1},
        {"--screens", 10, "title", 1},
        {"--screens --startup-seconds 4", 10, "intro", 1},
        {"--screens --startup-seconds 9", 10, "play", 1},
        {"--start-level 3", 10, "play", 3},
        {"--start-level 5 --frames 0", 0, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SimRun r = runSim("--trace " + c.args + " " + levels(five) + script("frames 10\n"));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto frames = traceOf(r);
        ASSERT_EQ(frames.size(), c.lines);
        if (frames.empty()) continue;
        EXPECT_EQ(frames[0]["screen"].text, c.firstScreen);
        EXPECT_EQ(frames[0]["level"].number, c.level);
    }

    // --screens from 8.5 s: 60 intro frames (to 9.0 s), then play.
    const SimRun intro = runSim("--trace --screens --startup-seconds 8.5 " + levels(five) +
                             script("frames 62\n"));
    const auto frames = traceOf(intro);
    ASSERT_EQ(frames.size(), 62u);
    EXPECT_EQ(frames[59]["screen"].text, "intro");
    EXPECT_EQ(frames[60]["screen"].text, "play");

    // --start-level 5: the last level's marker, placed 2 px up, still hidden.
    const SimRun last = runSim("--trace --start-level 5 " + levels(five) + script("frames 1\n"));
    const auto lastFrames = traceOf(last);
    ASSERT_EQ(lastFrames.size(), 1u);
    expectCell(lastFrames[0]["goal"]["cell"], 224, 96, "level 5's marker");
    expectFloat(lastFrames[0]["goal"]["x"], 576, "goal.x");
    expectFloat(lastFrames[0]["goal"]["y"], 190, "goal.y");
    EXPECT_EQ(lastFrames[0]["caption"]["text"].text, "");
}

// ---------------------------------------------------------------------------------------
// Recordings and --expect

class SimulatorRecording : public SimulatorTool {
protected:
    // A recording made on five plain rooms: the title for 30 frames (from 0.25 s), a
    // key, then Vodiv walks right and jumps.
    void SetUp() override {
        SimulatorTool::SetUp();
        levelsPath_ = dir_.write("levels.txt", testlevels::format(std::vector<LevelBlock>(5, plainRoom())));
        const std::string header =
            "recording 1 levels-sha256 " + testsupport::fileSha256(levelsPath_) + " startup-seconds 0.25\n";
        recording_ = dir_.write("game.rec", header + kBody);
        const SimRun r = runSim("--trace --levels '" + levelsPath_ + "' '" + recording_ + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        trace_ = dir_.write("game.trace", r.out);
    }
    SimRun expect(const std::string& recording, const std::string& extra = "") {
        return runSim("--expect '" + trace_ + "' --levels '" + levelsPath_ + "' " + extra + " '" +
                      recording + "'");
    }
    std::string changed(std::string from, const std::string& to) {
        std::string text = readFile(recording_);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return dir_.write("changed.rec", text);
    }

    static constexpr const char* kBody =
        "frames 30\nevent keypress Return\nheld Return\nframes 1\nevent keyrelease Return\n"
        "held Right\nframes 40\nevent keypress Space\nheld Right Space\nframes 20\n";
    std::string levelsPath_, recording_, trace_;
};

TEST_F(SimulatorRecording, ARecordingSetsTheTitleAndClockItself) {
    const auto frames = traceOf(runSim("--trace --levels '" + levelsPath_ + "' '" + recording_ + "'"));
    ASSERT_EQ(frames.size(), 91u);
    EXPECT_EQ(frames[0]["screen"].text, "title");
    EXPECT_EQ(frames[30]["screen"].text, "title") << "the key ends the title after its frame";
    EXPECT_EQ(frames[31]["screen"].text, "play");
    EXPECT_GT(frames[40]["player"]["x"].number, 0) << "Right is held";

    // The same body without its header is a plain script: no title.
    const SimRun plain = runSim("--trace --levels '" + levelsPath_ + "' '" + dir_.write("plain.txt", kBody) + "'");
    EXPECT_EQ(traceOf(plain).at(0)["screen"].text, "play");
    // What the header sets is not set again on the command line.
    const SimRun twice = runSim("--start-level 2 --levels '" + levelsPath_ + "' '" + recording_ + "'");
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("do not go with a recording"), std::string::npos) << twice.err;
}

TEST_F(SimulatorRecording, ExpectPassesWhenEveryFrameMatches) {
    const SimRun r = expect(recording_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("all 91 frames match"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(SimulatorRecording, ExpectNamesTheFirstFrameThatDiffersAndEachField) {
    // Left in place of Right from frame 32, the first frame of play.
    const SimRun left = expect(changed("held Right\n", "held Left\n"));
    EXPECT_EQ(left.status, 1);
    EXPECT_NE(left.err.find("frame 32 differs from " + trace_ + ":32"), std::string::npos) << left.err;
    EXPECT_NE(left.err.find("  player.vx: expected "), std::string::npos) << left.err;
    EXPECT_NE(left.err.find("  player.facingLeft: expected false, got true"), std::string::npos) << left.err;
    EXPECT_EQ(left.err.find("frame 33"), std::string::npos) << "only the first difference";

    // The jump ten frames later than recorded.
    const SimRun late = expect(changed("held Right\nframes 40\n", "held Right\nframes 50\n"));
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("frame 72 differs"), std::string::npos) << late.err;
    EXPECT_NE(late.err.find("  event: expected \"keypress\", got \"keyrelease\""), std::string::npos)
        << late.err;

    // A recording cut at a whole line replays as far as it goes; the trace goes on.
    const SimRun shorter = expect(changed("frames 20\n", "frames 5\n"));
    EXPECT_EQ(shorter.status, 1);
    EXPECT_NE(shorter.err.find("the replay ended after frame 76"), std::string::npos) << shorter.err;
    const SimRun longer = expect(changed("frames 20\n", "frames 25\n"));
    EXPECT_EQ(longer.status, 1);
    EXPECT_NE(longer.err.find("frame 92: " + trace_ + " ends after 91 lines"), std::string::npos) << longer.err;
}

TEST_F(SimulatorRecording, OtherLevelsAreRefusedWithBothSumsUnlessForced) {
    LevelBlock other = plainRoom();
    other.set(3, 10, 2);
    const std::string otherLevels = dir_.write("other.txt", testlevels::format(std::vector<LevelBlock>(5, other)));
    const SimRun refused = runSim("--expect '" + trace_ + "' --levels '" + otherLevels + "' '" + recording_ + "'");
    EXPECT_EQ(refused.status, 2);
    ASSERT_EQ(refused.errLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find(testsupport::fileSha256(levelsPath_)), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(testsupport::fileSha256(otherLevels)), std::string::npos) << refused.err;
    const SimRun forced =
        runSim("--force --expect '" + trace_ + "' --levels '" + otherLevels + "' '" + recording_ + "'");
    EXPECT_EQ(forced.status, 1) << "replayed, and the wall at column 3 stops Vodiv: " << forced.err;
}

TEST_F(SimulatorRecording, ABrokenTraceIsNamedByFileAndLine) {
    std::string text = readFile(trace_);
    text.insert(text.find('\n') + 1, "{\"frame\":2,\"player\":\n");
    const std::string broken = dir_.write("broken.trace", text);
    const SimRun r = runSim("--expect '" + broken + "' --levels '" + levelsPath_ + "' '" + recording_ + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(broken + ":2: not a trace line"), std::string::npos) << r.err;
    const SimRun missing = runSim("--expect '" + dir_.path().string() + "/none.trace' --levels '" +
                                  levelsPath_ + "' '" + recording_ + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.trace: cannot read the trace (No such file or directory)"), std::string::npos)
        << missing.err;
}

TEST_F(SimulatorTool, StandardInputAndNoTrace) {
    const SimRun quiet = runSim(levels({plainRoom()}) + script("frames 30\n"));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "") << "without --trace nothing is written";
    const SimRun piped = runSim("--trace " + levels({plainRoom()}) + "-", "frames 2\n# done\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(traceOf(piped).size(), 2u);
    const SimRun bad = runSim("--trace -", "frames 2\nwalk\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("-:2: unknown command 'walk'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// Each traced value is the member it names: the trace line of every frame against the
// game's own state, over a walk left and right with jumps, in which the values that are
// easy to mix up (animTicks, animFrame, jumpFrames, facingLeft, jumping, liftDone) all
// take different values from one another.
TEST(TraceValues, EachFieldIsWrittenFromItsOwnMember) {
    scenario::Scenario s({scenario::talkRoom(2, 1)});
    bool sawJumpFrames = false, sawLeft = false, sawRight = false, sawTicksApart = false;
    const auto check = [&](const Simulation& sim) {
        const GameState& g = sim.state();
        Json f;
        ASSERT_TRUE(JsonReader(sim.traceLine()).read(f));
        const Player& p = g.player;
        const Json& jp = f["player"];
        EXPECT_EQ(jp["x"].text, g9(p.x));
        EXPECT_EQ(jp["y"].text, g9(p.y));
        EXPECT_EQ(jp["vx"].text, g9(p.vx));
        EXPECT_EQ(jp["vy"].text, g9(p.vy));
        EXPECT_EQ(jp["jumping"].boolean, p.jumping);
        EXPECT_EQ(jp["liftDone"].boolean, p.liftDone);
        EXPECT_EQ(jp["jumpFrames"].number, p.jumpFrames);
        EXPECT_EQ(jp["facingLeft"].boolean, p.facingLeft);
        EXPECT_EQ(jp["animFrame"].number, p.animFrame);
        EXPECT_EQ(jp["animTicks"].number, p.animTicks);
        for (const auto& [name, c] : {std::pair<const char*, const Character*>{"stranger", &g.stranger},
                                      {"cat", &g.cat}}) {
            const Json& jc = f[name];
            EXPECT_EQ(jc["type"].number, c->type) << name;
            EXPECT_EQ(jc["liftDone"].boolean, c->cellFrozen) << name;
            EXPECT_EQ(jc["animated"].boolean, c->animated) << name;
            EXPECT_EQ(jc["animFrame"].number, c->animFrame) << name;
            EXPECT_EQ(jc["speech"].text, lineText(c->speech)) << name;
        }
        EXPECT_EQ(f["item"]["type"].number, g.actionItem.type);
        EXPECT_EQ(f["item"]["angle"].text, g9(g.actionItem.sprite.angle));
        EXPECT_EQ(f["goal"]["itemUsed"].boolean, g.goalMarker.itemUsed);
        EXPECT_EQ(f["fadeAlpha"].number, g.fadeAlpha);
        EXPECT_EQ(f["level"].number, g.levelNumber);
        EXPECT_EQ(f["caption"]["text"].text, g.caption.text());
        EXPECT_EQ(f["hash"].text.size(), 16u);
        sawJumpFrames |= p.jumpFrames != 0;
        (p.facingLeft ? sawLeft : sawRight) = true;
        sawTicksApart |= p.animTicks > 1 && p.animTicks != p.animFrame && p.animTicks != p.jumpFrames;
    };
    s.run("frames 60\npress Left\nframes 50\npress Space\nframes 40\nrelease Left Space\n"
          "press Right\nframes 80\npress Space X\nframes 50\nrelease Right Space\nframes 30\n",
          check);
    EXPECT_TRUE(sawJumpFrames && sawLeft && sawRight && sawTicksApart)
        << "the walk must give these fields values apart from one another";
}

}  // namespace
}  // namespace quill
