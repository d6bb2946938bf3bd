// SolveCommand.h — quillibrant-solve's command line as a function, so that the tests run
// exactly what the program runs. It returns the program's exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quill::levels {

// quillibrant-solve LEVELFILE [N|all] [options]: 0 every level asked for was finished,
// 1 one could not be finished within the bound, 2 bad input.
int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quill::levels
