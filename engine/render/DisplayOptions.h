#pragma once
// The display part of the command line: --headless, --offscreen, --window WxH, --fullscreen,
// --screenshot FILE[@SECONDS] and --stats. The app hands every argument to Consume, which takes the ones it knows.
// --screenshot may be given several times; every shot is kept in `screenshots`, in the order given.
#include <optional>
#include <string>
#include <vector>

namespace cw {

struct DisplayOptions {
    bool headless = false;   // no window, no rendering (tests)
    bool offscreen = false;  // render without a visible window
    bool fullscreen = false; // --fullscreen: the window fills the screen (F11 toggles it while playing)
    int width = 540, height = 960;
    bool sizeGiven = false;  // --window was given
    std::optional<int> x, y; // where the window's top left goes on the desktop (none: centred)
    struct ScreenshotRequest {
        std::string path;
        double seconds = 0.0;  // taken on the first frame at or after this much run time
    };
    std::vector<ScreenshotRequest> screenshots;
    // The last --screenshot given (empty: none).
    std::string screenshotPath;
    double screenshotSeconds = 0.0;
    bool stats = false;

    // Looks at args[i]; when it is a display option, reads it (and its value, advancing i) and returns
    // true. A bad value sets *error to a message naming the option and returns true.
    bool Consume(const std::vector<std::string>& args, size_t& i, std::string* error);
    // Checks the options together (e.g. a screenshot needs rendering); empty when sound.
    std::string Validate() const;
};

}  // namespace cw
