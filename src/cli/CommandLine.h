// CommandLine.h — how the game and every one of its tools read their command line: a
// table of options (each with its value's name, what the value must be and one line of
// help), the plain arguments in order, and one wording for help and mistakes:
//
//   --help            the usage, the options and the notes on standard output; status 0
//   a mistake         "PROGRAM: WHAT IS WRONG (see --help)", one line on standard error;
//                     status 2
//
// An option is a word that starts with '-' (a lone "-" is an argument: standard input).
// An option given twice keeps its last value.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quill::cli {

// The status of a mistake on the command line.
constexpr int kUsageStatus = 2;

class CommandLine {
public:
    // `head` is the usage line and what the program does, printed first by --help;
    // `tail` comes after the list of options (further notes: keys, exit statuses...).
    CommandLine(std::string program, std::string head, std::string tail = "");

    // A switch without a value.
    CommandLine& flag(const std::string& name, const std::string& help, bool& target);
    // An option with a value: `apply` says whether it is one the option takes; `takes`
    // says in words what it must be ("a whole number from 1 to 8").
    CommandLine& option(const std::string& name, const std::string& value, const std::string& takes,
                        const std::string& help, std::function<bool(const std::string&)> apply);
    // A value kept as it is written (a file, a folder): any word but an empty one.
    CommandLine& text(const std::string& name, const std::string& value, const std::string& help,
                      std::string& target, const std::string& takes = "a file name");
    // A number within [low, high], written in decimal ("2.5", "1e6").
    CommandLine& number(const std::string& name, const std::string& value, const std::string& takes,
                        const std::string& help, double low, double high, double& target);
    // A whole number within [low, high] ("1e6" and "3.0" are whole; "2.5" is not).
    template <class Whole>
    CommandLine& whole(const std::string& name, const std::string& value, const std::string& takes,
                       const std::string& help, double low, double high, Whole& target) {
        return option(name, value, takes, help, [low, high, &target](const std::string& v) {
            const auto n = wholeNumber(v, low, high);
            if (n) target = static_cast<Whole>(*n);
            return n.has_value();
        });
    }

    // The next plain argument, `what` in words for the mistake when it is missing ("a
    // script"); an optional one may be left out (then `target` keeps its value).
    CommandLine& argument(const std::string& what, std::string& target, bool required = true);
    // Every plain argument after the named ones; `take` says whether it is one the
    // program takes, `takes` what it must be. At least one when `required`.
    CommandLine& rest(const std::string& what, const std::string& takes,
                      std::function<bool(const std::string&)> take, bool required = true);

    // Reads the arguments (without the program's name). Nothing when the program goes
    // on; otherwise the status to exit with, the help or the mistake already written.
    std::optional<int> parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err) const;
    std::optional<int> parse(int argc, char** argv) const;  // on std::cout and std::cerr

    // A mistake found after parsing (two options that do not go together, a level
    // number out of range): its line, in the same words; returns the status.
    int fail(std::ostream& err, const std::string& message) const;
    int fail(const std::string& message) const;  // on std::cerr

    // A file named on the command line that cannot be read (missing, a folder, a FIFO, no
    // permission, too large): "PROGRAM: PATH: cannot read the WHAT (WHY)" ("level file",
    // WHY as world/FileText.h words it; without WHY when it is empty); returns the status.
    int cannotRead(std::ostream& err, const std::string& path, const std::string& what,
                   const std::string& why = "") const;
    int cannotRead(const std::string& path, const std::string& what, const std::string& why = "") const;

    void printHelp(std::ostream& out) const;
    const std::string& program() const { return program_; }

    // A decimal number written alone (nothing before or after it) within [low, high].
    static std::optional<double> decimal(const std::string& text, double low, double high);
    static std::optional<double> wholeNumber(const std::string& text, double low, double high);

private:
    struct Option {
        std::string name, value, takes, help;
        std::function<bool(const std::string&)> apply;  // nothing for a flag
        bool* flag = nullptr;
    };
    struct Argument {
        std::string what;
        std::string* target;
        bool required;
    };

    std::string program_, head_, tail_;
    std::vector<Option> options_;
    std::vector<Argument> arguments_;
    std::function<bool(const std::string&)> rest_;
    std::string restWhat_, restTakes_;
    bool restRequired_ = false;
};

}  // namespace quill::cli
