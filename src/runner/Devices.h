// Devices.h — what a front end's devices do for the game, as the frame runner and the
// start-up see them: the desktop's SFML window and sounds, the page's canvas and Web
// Audio, and the headless sound model of the simulator and the tests.
//
// Start-up asks each device to get ready, in the game's order (StartUp.h); each frame the
// runner hands the devices the frame's sound commands and asks them how the music is.
// The picture is not theirs: a front end draws the runner's picture on its own Canvas
// (toolkit/PictureReplay.h) when it shows a frame.
#pragma once

#include <string>
#include <string_view>

#include "game/Frame.h"
#include "world/Drawing.h"

namespace quill {

class Devices {
public:
    virtual ~Devices() = default;

    // --- start-up, in the game's order (each may do nothing) ---------------------------
    // Starts the start-up clock: the time spent loading counts against the title.
    virtual void startClock() {}
    virtual void openWindow(std::string_view title) { (void)title; }
    virtual void loadFont(const std::string& path) { (void)path; }
    // Paces the frames at this many a second (0: as fast as they come).
    virtual void setFrameRate(unsigned framesPerSecond) { (void)framesPerSecond; }
    // A sound whose file cannot be read stays silent (it never reaches the playing state).
    virtual void loadSound(SoundId id, const std::string& path) = 0;
    virtual void loadImage(ImageId id, const std::string& path) { (void)id, (void)path; }

    // --- each frame -----------------------------------------------------------------------
    // Plays, pauses, stops and loops the sounds as the frame asks.
    virtual void play(const FrameOutput& output) = 0;
    // The music as the device reports it now (the next frame's input, and the trace).
    virtual SoundStatus music() const = 0;
};

}  // namespace quill
