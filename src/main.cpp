// main.cpp — builds the SFML platform and runs the game; nothing else.
#include "game/Game.h"
#include "platform/sfml/SfmlPlatform.h"

int main() {
    quill::SfmlPlatform platform;
    quill::Game game(platform);
    game.run();
    return 0;  // a normal quit is a success
}
