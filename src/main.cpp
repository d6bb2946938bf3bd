// main.cpp — builds the SFML platform and runs the game; nothing else.
#include <iostream>
#include <string>

#include "game/Game.h"
#include "platform/sfml/SfmlPlatform.h"
#include "record/Session.h"

int main(int argc, char** argv) {
    quill::SessionOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!quill::takeSessionOption(i, argc, argv, options, error))
            error = std::string("unknown option '") + argv[i] + "'";
        if (!error.empty()) {
            std::cerr << "quillibrant: " << error << "\nusage: quillibrant [options]\n"
                      << quill::kSessionUsage;
            return 2;
        }
    }
    quill::SfmlPlatform platform;
    quill::Session session(platform);
    const quill::AssetPaths paths;
    if (std::string error; !session.open(options, paths.levels, error)) {
        std::cerr << "quillibrant: " << error << '\n';
        return 2;
    }
    quill::Game game(session, paths);
    session.run(game);
    return 0;  // a normal quit is a success
}
