// Keys.h — key codes and their names.
//
// The codes are the desktop window library's own key numbers (A = 0 ... Pause = 100), so
// the SFML platform passes them through unchanged and the page maps the browser's keys
// onto them; the names are the ones the input scripts of the simulator and the solver
// use ("Left", "Space", "X", "Return", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill {

namespace key {
constexpr int A = 0;
constexpr int C = 2;
constexpr int D = 3;
constexpr int M = 12;
constexpr int W = 22;
constexpr int X = 23;
constexpr int Z = 25;
constexpr int Escape = 36;
constexpr int LAlt = 39;
constexpr int RAlt = 43;
constexpr int Space = 57;
constexpr int Enter = 58;
constexpr int Backspace = 59;
constexpr int Delete = 66;
constexpr int Left = 71;
constexpr int Right = 72;
constexpr int Up = 73;
constexpr int Down = 74;
constexpr int F1 = 85;
constexpr int F11 = 95;
constexpr int Count = 101;  // codes are 0 .. Count - 1
}  // namespace key

// The code of a key name (case-sensitive, as the library spells it), if there is one.
std::optional<int> keyFromName(std::string_view name);
// The name of a key code, or "Unknown".
std::string keyName(int code);

}  // namespace quill
