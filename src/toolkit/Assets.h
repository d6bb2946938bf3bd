// Assets.h — the files the game reads, relative to its working directory. Every front
// end loads them in the game's start-up order: the font, the five sounds (gush, click,
// spring, ding, music), the room's copy of the sprite sheet, the level file, then the
// actors' copy of the sheet.
#pragma once

#include <string>

namespace quill {

// Where the game keeps its five levels.
inline const std::string kLevelFile = "assets/level1.txt";

struct AssetPaths {
    std::string sprites = "assets/sprites.png";
    std::string font = "assets/minecraftia.ttf";
    std::string gush = "assets/gush.wav";
    std::string click = "assets/click.wav";
    std::string spring = "assets/spring.wav";
    std::string ding = "assets/ding.wav";
    std::string music = "assets/vezorezove.ogg";
    std::string levels = kLevelFile;

    // The file of each sound, by SoundId's order.
    const std::string& sound(int id) const {
        const std::string* files[] = {&gush, &click, &spring, &ding, &music};
        return *files[id];
    }
};

}  // namespace quill
