// quillibrant-assets — writes every file the game reads into one folder:
// the sprite sheet, the font, the four sound effects, the music and the levels.
// Everything is made from the code in this folder; two runs give identical bytes.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Font.h"
#include "Levels.h"
#include "Preview.h"
#include "Sheet.h"
#include "Sound.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "quillibrant-assets: " << message << '\n';
    return 1;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--preview") {
        std::string error;
        if (!quillassets::writePreviews(argv[2], argv[3], argv[4], error)) return fail(error);
        return 0;
    }
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: quillibrant-assets OUTPUT_FOLDER\n"
                     "Writes sprites.png, minecraftia.ttf, gush.wav, click.wav, spring.wav, ding.wav,\n"
                     "vezorezove.ogg, level1.txt and icon.png into OUTPUT_FOLDER (which must exist).\n"
                     "       quillibrant-assets --preview SHEET LEVELS FOLDER\n"
                     "Draws each level with its actors into FOLDER/level1.png .. level5.png.\n";
        return 2;
    }
    const std::string out = argv[1];
    std::string error;
    const sf::Image sheet = quillassets::paintSheet();
    if (!sheet.saveToFile(out + "/sprites.png")) return fail("cannot write " + out + "/sprites.png");
    if (!quillassets::paintIcon(sheet).saveToFile(out + "/icon.png")) return fail("cannot write " + out + "/icon.png");

    std::ostringstream levels;
    if (!quillassets::writeLevels(levels, error)) return fail(error);
    if (!writeText(out + "/level1.txt", levels.str())) return fail("cannot write " + out + "/level1.txt");
    if (!quillassets::writeFont(out + "/minecraftia.ttf", error)) return fail(error);
    quillassets::SoundReport sounds;
    if (!quillassets::writeSounds(out, sounds)) return fail("cannot write the sounds into " + out);
    return 0;
}
