// Where the window was when the player last closed the game: its size in points, its place on the
// desktop and whether it filled the screen, kept in the save store (WindowWidth, WindowHeight,
// WindowX, WindowY, WindowFullscreen) and given back to the next run's window. --window and
// --fullscreen on the command line win over what was saved.
#pragma once

#include <optional>

namespace cw {

struct DisplayOptions;
class SaveStore;

struct WindowPlacement {
    int width = 0, height = 0;   // points, of the window as it was last shown not filling the screen
    std::optional<int> x, y;     // its top left on the desktop
    bool fullscreen = false;

    // Fills in what the command line left open. A saved value that cannot be a window's is named in a
    // warning and left out.
    static void Restore(DisplayOptions& options, SaveStore& store);
    static void Save(const WindowPlacement& placement, SaveStore& store);
};

}  // namespace cw
