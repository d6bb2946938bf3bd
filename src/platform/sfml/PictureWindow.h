// PictureWindow.h — pictures of the game's own frames: a frame's picture (built from the
// headless game's state, game/Picture.h), drawn by the very window the game draws in, at
// the game's size, and saved as PNG (quillibrant-shot, quillibrant-preview). It needs a
// display: on a machine without one, run the tools under xvfb-run.
#pragma once

#include <string>

#include "game/Picture.h"
#include "toolkit/Assets.h"
#include "platform/sfml/SfmlPlatform.h"

namespace quill {

class PictureWindow {
public:
    // Whether a window can open here; when not, says so on standard error in one line
    // that starts with `program` and returns false.
    static bool displayAvailable(const std::string& program);

    // Opens the window titled `title` with the font and the sprite sheet of `paths`, in
    // the game's start-up order (runner/StartUp.h), with no frame-rate limit and no sound.
    PictureWindow(const std::string& title, const AssetPaths& paths);

    // Clears the window and draws the picture.
    void draw(const Picture& picture) { window_.draw(picture); }

    // Writes the picture to `path` (PNG) and shows it; false when the file cannot be
    // written.
    bool save(const std::string& path);
    // The picture drawn, read back from the window (the flash check reads every frame's).
    sf::Image capture() const { return window_.capture(); }

private:
    SfmlPlatform window_;
};

}  // namespace quill
