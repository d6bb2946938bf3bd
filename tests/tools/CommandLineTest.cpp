// The command-line reader every tool and the game share: what it takes, and the one line
// it writes for each kind of mistake.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "cli/CommandLine.h"

namespace {

using quill::cli::CommandLine;

// A small command line with every kind of option and argument.
struct Parsed {
    bool flag = false;
    std::string file = "default.txt", first, second = "none";
    double share = 0.5;
    long count = 7;
    std::vector<std::string> rest;
};

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

Outcome parse(const std::vector<std::string>& args, Parsed& p, bool withRest = false) {
    CommandLine cli("tool", "usage: tool [options] FIRST [SECOND]\nDoes a thing.\n", "Notes after.\n");
    cli.flag("--flag", "a switch", p.flag)
        .text("--file", "FILE", "a file", p.file)
        .number("--share", "SHARE", "a share from 0 to 1", "a share\nover two lines", 0, 1, p.share)
        .whole("--count", "N", "a whole number from 1 to 100", "a count", 1, 100, p.count)
        .argument("first thing", p.first)
        .argument("second thing", p.second, false);
    if (withRest)
        cli.rest("NAME=VALUE", "NAME=VALUE", [&](const std::string& a) {
            if (a.find('=') == std::string::npos) return false;
            p.rest.push_back(a);
            return true;
        });
    std::ostringstream out, err;
    Outcome o;
    o.status = cli.parse(args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

TEST(CommandLine, ReadsOptionsAndArgumentsInAnyOrder) {
    Parsed p;
    const Outcome o = parse({"--count", "1e2", "a", "--flag", "-", "--share", "0.25", "--file", "x.txt"}, p);
    EXPECT_FALSE(o.status.has_value()) << o.err;
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, 100);
    EXPECT_EQ(p.share, 0.25);
    EXPECT_EQ(p.file, "x.txt");
    EXPECT_EQ(p.first, "a");
    EXPECT_EQ(p.second, "-") << "a lone '-' is an argument (standard input), not an option";

    Parsed q;
    EXPECT_FALSE(parse({"only", "--count", "3", "--count", "4"}, q).status.has_value());
    EXPECT_EQ(q.count, 4) << "the last of an option given twice counts";
    EXPECT_EQ(q.second, "none") << "an optional argument left out keeps its default";
    EXPECT_EQ(q.file, "default.txt");
    EXPECT_FALSE(q.flag);
}

// Every mistake: status 2, one line naming it with a pointer to --help, nothing on
// standard output.
TEST(CommandLine, AMistakeIsOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"a", "--bogus"}, "tool: unknown option '--bogus' (see --help)"},
        {{"a", "--flag=1"}, "tool: unknown option '--flag=1' (see --help)"},
        {{"a", "--count"}, "tool: --count needs a value (a whole number from 1 to 100) (see --help)"},
        {{"a", "--file"}, "tool: --file needs a value (a file name) (see --help)"},
        {{"a", "--file", ""}, "tool: --file takes a file name, not '' (see --help)"},
        {{"a", "--count", "0"}, "tool: --count takes a whole number from 1 to 100, not '0' (see --help)"},
        {{"a", "--count", "101"}, "tool: --count takes a whole number from 1 to 100, not '101' (see --help)"},
        {{"a", "--count", "2.5"}, "tool: --count takes a whole number from 1 to 100, not '2.5' (see --help)"},
        {{"a", "--count", "ten"}, "tool: --count takes a whole number from 1 to 100, not 'ten' (see --help)"},
        {{"a", "--count", "0x10"}, "tool: --count takes a whole number from 1 to 100, not '0x10' (see --help)"},
        {{"a", "--count", " 5"}, "tool: --count takes a whole number from 1 to 100, not ' 5' (see --help)"},
        {{"a", "--count", "5 "}, "tool: --count takes a whole number from 1 to 100, not '5 ' (see --help)"},
        {{"a", "--share", "1.5"}, "tool: --share takes a share from 0 to 1, not '1.5' (see --help)"},
        {{"a", "--share", "nan"}, "tool: --share takes a share from 0 to 1, not 'nan' (see --help)"},
        {{"a", "--share", "1e999"}, "tool: --share takes a share from 0 to 1, not '1e999' (see --help)"},
        {{}, "tool: no first thing given (see --help)"},
        {{"--flag"}, "tool: no first thing given (see --help)"},
        {{"a", "b", "c"}, "tool: unexpected argument 'c' (see --help)"},
    };
    for (const Case& c : cases) {
        Parsed p;
        const Outcome o = parse(c.args, p);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(o.status, std::optional<int>(2));
        EXPECT_EQ(o.err, std::string(c.line) + "\n");
        EXPECT_EQ(o.out, "");
    }
}

TEST(CommandLine, TheRestOfTheArguments) {
    Parsed p;
    Outcome o = parse({"a", "b", "x=1", "y=2"}, p, true);
    EXPECT_FALSE(o.status.has_value()) << o.err;
    EXPECT_EQ(p.rest, (std::vector<std::string>{"x=1", "y=2"}));

    Parsed q;
    o = parse({"a", "b", "x=1", "y"}, q, true);
    EXPECT_EQ(o.status, std::optional<int>(2));
    EXPECT_EQ(o.err, "tool: 'y' is not NAME=VALUE (see --help)\n");

    Parsed r;
    o = parse({"a", "b"}, r, true);
    EXPECT_EQ(o.status, std::optional<int>(2));
    EXPECT_EQ(o.err, "tool: no NAME=VALUE given (see --help)\n");
}

// --help goes to standard output with status 0, wherever it stands and whatever else is
// wrong on the line; the options line up, a help text of two lines goes on under its
// first, and the notes come after the options.
TEST(CommandLine, HelpListsEveryOption) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"--bogus", "--help"}, {"a", "b", "c", "--help"}}) {
        Parsed p;
        const Outcome o = parse(args, p);
        EXPECT_EQ(o.status, std::optional<int>(0));
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out,
                  "usage: tool [options] FIRST [SECOND]\n"
                  "Does a thing.\n"
                  "\n"
                  "  --flag         a switch\n"
                  "  --file FILE    a file\n"
                  "  --share SHARE  a share\n"
                  "                 over two lines\n"
                  "  --count N      a count\n"
                  "  --help         this text\n"
                  "\n"
                  "Notes after.\n");
    }
}

TEST(CommandLine, AMistakeFoundLaterHasTheSameWords) {
    const CommandLine cli("tool", "usage: tool\n");
    std::ostringstream err;
    EXPECT_EQ(cli.fail(err, "--a and --b do not go together"), 2);
    EXPECT_EQ(err.str(), "tool: --a and --b do not go together (see --help)\n");

    std::ostringstream unreadable;
    EXPECT_EQ(cli.cannotRead(unreadable, "x.txt", "level file"), 2);
    EXPECT_EQ(unreadable.str(), "tool: x.txt: cannot read the level file\n");
    std::ostringstream fifo;
    EXPECT_EQ(cli.cannotRead(fifo, "f", "script", "it is a FIFO, not a regular file"), 2);
    EXPECT_EQ(fifo.str(), "tool: f: cannot read the script (it is a FIFO, not a regular file)\n");
}

}  // namespace
