// Keys.cpp — the table of key names.
#include "game/Keys.h"

#include <array>

namespace quill {
namespace {

// In code order: the entry at index k names key code k.
constexpr std::array<std::string_view, key::Count> kNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Num0", "Num1", "Num2", "Num3", "Num4",
    "Num5", "Num6", "Num7", "Num8", "Num9", "Escape", "LControl", "LShift", "LAlt",
    "LSystem", "RControl", "RShift", "RAlt", "RSystem", "Menu", "LBracket", "RBracket",
    "Semicolon", "Comma", "Period", "Quote", "Slash", "Backslash", "Tilde", "Equal",
    "Hyphen", "Space", "Enter", "Backspace", "Tab", "PageUp", "PageDown", "End", "Home",
    "Insert", "Delete", "Add", "Subtract", "Multiply", "Divide", "Left", "Right", "Up",
    "Down", "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6",
    "Numpad7", "Numpad8", "Numpad9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "F11", "F12", "F13", "F14", "F15", "Pause"};

// Older spellings the library still accepts.
struct Alias {
    std::string_view name;
    int code;
};
constexpr Alias kAliases[] = {{"Return", 58}, {"BackSpace", 59}, {"Dash", 56},
                              {"SemiColon", 48}, {"BackSlash", 53}};

}  // namespace

std::optional<int> keyFromName(std::string_view name) {
    for (int k = 0; k < key::Count; ++k)
        if (kNames[static_cast<std::size_t>(k)] == name) return k;
    for (const Alias& a : kAliases)
        if (a.name == name) return a.code;
    return std::nullopt;
}

std::string keyName(int code) {
    if (code < 0 || code >= key::Count) return "Unknown";
    return std::string(kNames[static_cast<std::size_t>(code)]);
}

}  // namespace quill
