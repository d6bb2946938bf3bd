// PictureWindow.cpp — see PictureWindow.h.
#include "platform/sfml/PictureWindow.h"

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
    window_.openWindow(title);
    window_.loadFont(paths.font);
    window_.setFrameRate(0);
    window_.loadImage(ImageId::ActorSheet, paths.sprites);
    window_.loadImage(ImageId::TileSheet, paths.sprites);
}

bool PictureWindow::save(const std::string& path) {
    const sf::Image picture = window_.capture();
    window_.display();
    return picture.saveToFile(path);
}

}  // namespace quill
