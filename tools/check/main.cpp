// quillibrant-check — lists what keeps a level file from being a proper five-level file
// (see levels/LevelCheck.h); --solve also finds a way through each level.
#include <iostream>
#include <string>
#include <vector>

#include "check/CheckCommand.h"

int main(int argc, char** argv) {
    return quill::levels::runCheck(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                   std::cerr);
}
