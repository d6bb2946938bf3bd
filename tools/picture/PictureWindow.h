// PictureWindow.h — pictures of the game's own frames: the draw records a frame of the
// headless game left, drawn again by the SFML platform the game itself draws with, in a
// window of the game's size, and saved as PNG (quillibrant-shot, quillibrant-preview).
// It needs a display: on a machine without one, run the tools under xvfb-run.
#pragma once

#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "platform/sfml/SfmlPlatform.h"

namespace quill {

class PictureWindow {
public:
    // Whether a window can open here; when not, says so on standard error in one line
    // that starts with `program` and returns false.
    static bool displayAvailable(const std::string& program);

    // Opens the window titled `title` with the font and the sprite sheet of `paths`, as
    // the game does, with no frame-rate limit.
    PictureWindow(const std::string& title, const AssetPaths& paths);

    // Starts a picture: clears it to black and draws every record of `frame`, each
    // through the view it was drawn through.
    void draw(const std::vector<DrawCall>& frame);
    // The same, every record through `view`.
    void draw(const std::vector<DrawCall>& frame, const View& view);

    // Draws more on top of the picture.
    SfmlPlatform& platform() { return window_; }

    // Writes the picture to `path` (PNG) and shows it; false when the file cannot be
    // written.
    bool save(const std::string& path);

private:
    SfmlPlatform window_;
};

}  // namespace quill
