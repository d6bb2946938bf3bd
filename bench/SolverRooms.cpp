// SolverRooms.cpp — writes the level solver's rooms of test (tests/support/SolverRooms.h)
// as level files, for bench/run.sh to time the solver on them beside the solver before its
// rework: OUTDIR/NAME.txt for each, and one line "NAME LEVEL KIND" a room on standard
// output (KIND: finishable, or deadend).
//   quill_bench_rooms OUTDIR
#include <cstdio>
#include <fstream>
#include <string>

#include "SolverRooms.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quill_bench_rooms OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const auto write = [&](const quill::testlevels::SolverRoom& room, const char* kind) {
        const std::string path = dir + "/" + room.name + ".txt";
        std::ofstream out(path);
        out << quill::testlevels::levelFileOf(room);
        if (!out) {
            std::fprintf(stderr, "quill_bench_rooms: cannot write '%s'\n", path.c_str());
            return false;
        }
        std::printf("%s %d %s\n", room.name, room.level, kind);
        return true;
    };
    for (const auto& room : quill::testlevels::finishableRooms())
        if (!write(room, "finishable")) return 1;
    for (const auto& d : quill::testlevels::deadEnds())
        if (!write(d.room, "deadend")) return 1;
    return 0;
}
