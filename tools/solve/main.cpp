// quillibrant-solve — finds an input script that finishes a level (see levels/Solver.h).
#include <iostream>
#include <string>
#include <vector>

#include "solve/SolveCommand.h"

int main(int argc, char** argv) {
    return quill::levels::runSolve(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                   std::cerr);
}
