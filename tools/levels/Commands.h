// Commands.h — the level tools' command lines, as functions, so that the tests run
// exactly what the programs run. Each returns the program's exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quill::levels {

// quillibrant-solve LEVELFILE [N|all] [options]: 0 every level asked for was finished,
// 1 one could not be finished within the bound, 2 bad input.
int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quillibrant-check LEVELFILE [--solve] [--sprites PNG]: 0 a proper five-level file,
// 1 problems (listed as FILE:LINE:COLUMN: ...), 2 the file cannot be read.
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quill::levels
