// quillibrant-assets — writes every file the game reads into one folder:
// the sprite sheet, the font, the four sound effects, the music and the levels.
// Everything is made from the code in this folder; two runs give identical bytes.
// (Pictures of the levels as the game draws them: quillibrant-preview.)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Font.h"
#include "Levels.h"
#include "Sheet.h"
#include "Sound.h"
#include "cli/CommandLine.h"

namespace {

const char* const kHead =
    "usage: quillibrant-assets OUTPUT_FOLDER\n"
    "Writes sprites.png, minecraftia.ttf, gush.wav, click.wav, spring.wav, ding.wav,\n"
    "vezorezove.ogg, level1.txt and icon.png into OUTPUT_FOLDER (which must exist).\n";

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
    std::string out;
    quill::cli::CommandLine cli("quillibrant-assets", kHead);
    cli.argument("output folder", out);
    if (const auto status = cli.parse(argc, argv)) return *status;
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
