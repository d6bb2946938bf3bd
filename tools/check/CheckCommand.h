// CheckCommand.h — quillibrant-check's command line as a function, so that the tests run
// exactly what the program runs. It returns the program's exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quill::levels {

// quillibrant-check LEVELFILE [--solve] [--sprites PNG]: 0 a proper five-level file,
// 1 problems (listed as FILE:LINE:COLUMN: ...), 2 the file cannot be read.
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quill::levels
