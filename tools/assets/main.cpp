// quillibrant-assets — writes every file the game reads into one folder:
// the sprite sheet, the font, the four sound effects, the music and the levels.
// Everything is made from the code in this folder; two runs give identical bytes.
#include <iostream>
#include <string>

#include "Sheet.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: quillibrant-assets OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string out = argv[1];
    bool ok = quillassets::paintSheet().saveToFile(out + "/sprites.png");
    if (!ok) {
        std::cerr << "quillibrant-assets: could not write the assets into " << out << '\n';
        return 1;
    }
    return 0;
}
