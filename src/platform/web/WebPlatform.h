// WebPlatform.h — the game's devices in a browser page, reached through Emscripten: the
// canvas (a Canvas for the shared picture replay), Web Audio, and the title. The page's
// script (src/app/web: the `Quill` object of page/main.js, and of editor/main.js for the
// editor's canvas) does the browser's side; every call into it is in WebPlatform.cpp.
#pragma once

#include <string>
#include <string_view>

#include "game/Frame.h"
#include "toolkit/PictureReplay.h"

namespace quill {

// The page's canvas: the 640 x 384 window, scaled up on the page.
class WebCanvas final : public Canvas {
public:
    void clear(Color color) override;
    void sprite(ImageId image, const CellRect& cell, float x, float y, float scaleX, float scaleY,
                bool mirrored, float angle, Color color) override;
    void text(std::string_view text, float x, float y, unsigned size, float stretchY, Color color) override;
    void rect(float x, float y, float width, float height, Color color) override;
    float textWidth(std::string_view text, unsigned size) const override;
};

// The page's side of start-up: the assets were decoded before the game started; these
// pick them by name, as the desktop window loads them.
void webSetTitle(std::string_view title);
void webUseFont(const std::string& path);
void webUseImage(ImageId id, const std::string& path);
void webUseSound(SoundId id, const std::string& path);

// Plays a frame's sound commands through Web Audio, and the music's status as the page's
// audio reports it.
void webPlay(const FrameOutput& output);
SoundStatus webMusicStatus();

// What the window's own keys do on the page.
void webToggleMute();
void webToggleFullscreen();

// Milliseconds since the page began (the page's clock).
double webNow();

}  // namespace quill
