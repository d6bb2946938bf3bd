// CommandLine.cpp — see CommandLine.h.
#include "cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace quill::cli {
namespace {

bool isOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

CommandLine::CommandLine(std::string program, std::string head, std::string tail)
    : program_(std::move(program)), head_(std::move(head)), tail_(std::move(tail)) {}

CommandLine& CommandLine::flag(const std::string& name, const std::string& help, bool& target) {
    options_.push_back(Option{name, "", "", help, nullptr, &target});
    return *this;
}

CommandLine& CommandLine::option(const std::string& name, const std::string& value,
                                 const std::string& takes, const std::string& help,
                                 std::function<bool(const std::string&)> apply) {
    options_.push_back(Option{name, value, takes, help, std::move(apply), nullptr});
    return *this;
}

CommandLine& CommandLine::text(const std::string& name, const std::string& value,
                               const std::string& help, std::string& target, const std::string& takes) {
    return option(name, value, takes, help, [&target](const std::string& v) {
        if (v.empty()) return false;
        target = v;
        return true;
    });
}

CommandLine& CommandLine::number(const std::string& name, const std::string& value,
                                 const std::string& takes, const std::string& help, double low,
                                 double high, double& target) {
    return option(name, value, takes, help, [low, high, &target](const std::string& v) {
        const auto n = decimal(v, low, high);
        if (n) target = *n;
        return n.has_value();
    });
}

CommandLine& CommandLine::argument(const std::string& what, std::string& target, bool required) {
    arguments_.push_back(Argument{what, &target, required});
    return *this;
}

CommandLine& CommandLine::rest(const std::string& what, const std::string& takes,
                               std::function<bool(const std::string&)> take, bool required) {
    restWhat_ = what;
    restTakes_ = takes;
    rest_ = std::move(take);
    restRequired_ = required;
    return *this;
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) const {
    // --help wins wherever it stands, whatever else is on the line.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        printHelp(out);
        return 0;
    }
    std::size_t plain = 0;  // plain arguments seen so far
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!isOption(word)) {
            if (plain < arguments_.size()) {
                *arguments_[plain].target = word;
            } else if (!rest_) {
                return fail(err, "unexpected argument '" + word + "'");
            } else if (!rest_(word)) {
                return fail(err, "'" + word + "' is not " + restTakes_);
            }
            ++plain;
            continue;
        }
        const auto found = std::find_if(options_.begin(), options_.end(),
                                        [&](const Option& o) { return o.name == word; });
        if (found == options_.end()) return fail(err, "unknown option '" + word + "'");
        if (found->flag != nullptr) {
            *found->flag = true;
            continue;
        }
        if (i + 1 >= args.size()) return fail(err, word + " needs a value (" + found->takes + ")");
        const std::string& value = args[++i];
        if (!found->apply(value)) return fail(err, word + " takes " + found->takes + ", not '" + value + "'");
    }
    for (std::size_t a = plain; a < arguments_.size(); ++a)
        if (arguments_[a].required) return fail(err, "no " + arguments_[a].what + " given");
    if (rest_ && restRequired_ && plain <= arguments_.size()) return fail(err, "no " + restWhat_ + " given");
    return std::nullopt;
}

std::optional<int> CommandLine::parse(int argc, char** argv) const {
    return parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), std::cout, std::cerr);
}

int CommandLine::fail(std::ostream& err, const std::string& message) const {
    err << program_ << ": " << message << " (see --help)\n";
    return kUsageStatus;
}

int CommandLine::fail(const std::string& message) const { return fail(std::cerr, message); }

int CommandLine::cannotRead(std::ostream& err, const std::string& path, const std::string& what,
                            const std::string& why) const {
    err << program_ << ": " << path << ": cannot read the " << what << (why.empty() ? "" : " (" + why + ")") << '\n';
    return kUsageStatus;
}

int CommandLine::cannotRead(const std::string& path, const std::string& what, const std::string& why) const {
    return cannotRead(std::cerr, path, what, why);
}

void CommandLine::printHelp(std::ostream& out) const {
    const auto head = [](const Option& o) { return o.name + (o.value.empty() ? "" : " " + o.value); };
    std::size_t width = std::string("--help").size();
    for (const Option& o : options_) width = std::max(width, head(o).size());
    const std::string indent(2 + width + 2, ' ');
    const auto line = [&](const std::string& left, const std::string& help) {
        out << "  " << left << std::string(width + 2 - left.size(), ' ');
        // A help text of several lines goes on under its first line.
        for (std::size_t begin = 0;;) {
            const std::size_t end = help.find('\n', begin);
            out << help.substr(begin, end - begin) << '\n';
            if (end == std::string::npos) break;
            begin = end + 1;
            out << indent;
        }
    };
    out << head_ << '\n';
    for (const Option& o : options_) line(head(o), o.help);
    line("--help", "this text");
    if (!tail_.empty()) out << '\n' << tail_;
}

std::optional<double> CommandLine::decimal(const std::string& text, double low, double high) {
    // strtod would read hexadecimal, "inf" and leading blanks too: none of them is ours.
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !(v >= low && v <= high)) return std::nullopt;
    return v;
}

std::optional<double> CommandLine::wholeNumber(const std::string& text, double low, double high) {
    const auto v = decimal(text, low, high);
    if (!v || std::floor(*v) != *v) return std::nullopt;
    return v;
}

}  // namespace quill::cli
