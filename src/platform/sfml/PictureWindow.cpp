// PictureWindow.cpp — see PictureWindow.h.
#include "platform/sfml/PictureWindow.h"

#include <iostream>

#include "platform/sfml/DisplayCheck.h"
#include "runner/StartUp.h"

namespace quill {

bool PictureWindow::displayAvailable(const std::string& program) {
    const auto problem = displayProblem();
    // The check behind this is made once and its answer kept, so asking again opens no second
    // connection.
    if (problem) std::cerr << program << ": " << *problem << " (run it under xvfb-run)\n";
    return !problem;
}

PictureWindow::PictureWindow(const std::string& title, const AssetPaths& paths) {
    DeviceStart start;
    start.title = title;
    start.frameRate = 0;
    start.sounds = false;
    startDevices(window_, paths, start);
}

bool PictureWindow::save(const std::string& path) {
    // Captured before display(), since a window's back buffer has no dependable contents once it
    // has been shown. The picture is shown even when the PNG then fails to save.
    const sf::Image picture = window_.capture();
    window_.display();
    return picture.saveToFile(path);
}

}  // namespace quill
