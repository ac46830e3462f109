#pragma once
// Starts the editor: the main window, with fileToOpen opened when not empty.

#include <string>

namespace murolux::app {

// Whether a window can be shown to anyone: a display is named and Qt is not
// told to draw off screen.
bool DisplayAvailable();

// Runs the window until it closes; returns the application's exit code.
int RunEditor(int argc, char** argv, const std::string& fileToOpen);

}  // namespace murolux::app
