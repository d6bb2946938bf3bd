// BrowserKeys.cpp — the browser's key codes by the game's key names.
#include "platform/web/BrowserKeys.h"

#include <string>

#include "game/Keys.h"

namespace quill {
namespace {

struct Named {
    std::string_view code;  // the browser's
    std::string_view name;  // the game's
};
// Every key whose browser code is not the game's name with a prefix (letters, digits,
// the keypad's digits and the function keys are, below).
constexpr Named kNamed[] = {
    {"ArrowLeft", "Left"},       {"ArrowRight", "Right"},     {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},       {"Space", "Space"},          {"Enter", "Enter"},
    {"NumpadEnter", "Enter"},    {"Escape", "Escape"},        {"Backspace", "Backspace"},
    {"Tab", "Tab"},              {"ControlLeft", "LControl"}, {"ShiftLeft", "LShift"},
    {"AltLeft", "LAlt"},         {"MetaLeft", "LSystem"},     {"ControlRight", "RControl"},
    {"ShiftRight", "RShift"},    {"AltRight", "RAlt"},        {"MetaRight", "RSystem"},
    {"ContextMenu", "Menu"},     {"BracketLeft", "LBracket"}, {"BracketRight", "RBracket"},
    {"Semicolon", "Semicolon"},  {"Comma", "Comma"},          {"Period", "Period"},
    {"Quote", "Quote"},          {"Slash", "Slash"},          {"Backslash", "Backslash"},
    {"Backquote", "Tilde"},      {"Equal", "Equal"},          {"Minus", "Hyphen"},
    {"PageUp", "PageUp"},        {"PageDown", "PageDown"},    {"End", "End"},
    {"Home", "Home"},            {"Insert", "Insert"},        {"Delete", "Delete"},
    {"NumpadAdd", "Add"},        {"NumpadSubtract", "Subtract"}, {"NumpadMultiply", "Multiply"},
    {"NumpadDivide", "Divide"},  {"Pause", "Pause"},
};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> keyOfBrowserCode(std::string_view code) {
    // "KeyA" is A, "Digit1" is Num1; "Numpad1" and "F1" are the game's names already.
    if (startsWith(code, "Key") && code.size() == 4 && code[3] >= 'A' && code[3] <= 'Z')
        return keyFromName(code.substr(3));
    if (startsWith(code, "Digit") && code.size() == 6 && digit(code[5]))
        return keyFromName("Num" + std::string(code.substr(5)));
    if ((startsWith(code, "Numpad") && code.size() == 7 && digit(code[6])) ||
        (startsWith(code, "F") && code.size() >= 2 && code.size() <= 3 && digit(code[1]) &&
         (code.size() == 2 || digit(code[2]))))
        return keyFromName(code);
    for (const Named& n : kNamed)
        if (n.code == code) return keyFromName(n.name);
    return std::nullopt;
}

}  // namespace quill
