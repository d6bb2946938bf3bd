// PictureWindow.cpp — see PictureWindow.h.
#include "picture/PictureWindow.h"

#include <iostream>

#include "platform/sfml/DisplayCheck.h"

namespace quill {

bool PictureWindow::displayAvailable(const std::string& program) {
    const auto problem = displayProblem();
    if (problem) std::cerr << program << ": " << *problem << " (run it under xvfb-run)\n";
    return !problem;
}

PictureWindow::PictureWindow(const std::string& title, const AssetPaths& paths) {
    window_.startClock();
    window_.createWindow(title);
    window_.loadFont(paths.font, 18);
    window_.setFrameRateLimit(0);
    window_.loadImage(ImageId::ActorSheet, paths.sprites);
    window_.loadImage(ImageId::TileSheet, paths.sprites);
}

namespace {

void replay(SfmlPlatform& window, const DrawCall& call) {
    switch (call.kind) {
    case DrawCall::Kind::Sprite: window.draw(call.sprite); break;
    case DrawCall::Kind::Text: window.draw(call.text); break;
    case DrawCall::Kind::Rect: window.draw(call.rect); break;
    }
}

}  // namespace

void PictureWindow::draw(const std::vector<DrawCall>& frame) {
    window_.clear(Color{0, 0, 0, 255});
    for (const DrawCall& call : frame) {
        window_.setView(call.view);
        replay(window_, call);
    }
}

void PictureWindow::draw(const std::vector<DrawCall>& frame, const View& view) {
    window_.clear(Color{0, 0, 0, 255});
    window_.setView(view);
    for (const DrawCall& call : frame) replay(window_, call);
}

bool PictureWindow::save(const std::string& path) {
    const sf::Image picture = window_.capture();
    window_.display();
    return picture.saveToFile(path);
}

}  // namespace quill
