/*
 * Reads display options one argument at a time, then checks the finished set for contradictions.
 * Consume's return value says only whether the argument was recognised; a bad value is reported
 * through error, so a caller must look at both. Validate belongs after the last Consume call,
 * because conflicting options may come in any order.
 */
#include "engine/render/DisplayOptions.h"

#include <cmath>
#include <cstdlib>

#include "engine/platform/Window.h"

namespace cw {

bool DisplayOptions::Consume(const std::vector<std::string>& args, size_t& i, std::string* error) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
        // A following argument that begins with "--" counts as the next option, not as a value,
        // and i stays put so that it is still read on its own.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            if (error) *error = a + " needs a value";
            return false;
        }
        *out = args[++i];
        return true;
    };
    if (a == "--headless") {
        headless = true;
        return true;
    }
    if (a == "--offscreen") {
        offscreen = true;
        return true;
    }
    if (a == "--fullscreen") {
        fullscreen = true;
        return true;
    }
    if (a == "--stats") {
        stats = true;
        return true;
    }
    if (a == "--window") {
        std::string v;
        if (!value(&v)) return true;
        if (auto size = Window::ParseSize(v, error)) {
            width = size->first;
            height = size->second;
            sizeGiven = true;
        }
        return true;
    }
    if (a == "--screenshot") {
        std::string v;
        if (!value(&v)) return true;
        const auto at = v.rfind('@');
        std::string path = v;
        double seconds = 0.0;
        if (at != std::string::npos) {
            path = v.substr(0, at);
            const std::string s = v.substr(at + 1);
            char* end = nullptr;
            seconds = std::strtod(s.c_str(), &end);
            // The end pointer must reach the end of the text, which rejects "2s"; the finite check
            // rejects the "inf" and "nan" that strtod accepts.
            if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(seconds) || seconds < 0.0) {
                if (error) *error = "--screenshot \"" + v + "\": the time after @ must be a number of seconds, 0 or more";
                return true;
            }
        }
        if (path.empty()) {
            if (error) *error = "--screenshot \"" + v + "\": missing file name (FILE.png or FILE.png@SECONDS)";
            return true;
        }
        // Stored only once path and time have both passed, so a rejected shot leaves earlier ones
        // untouched.
        screenshotPath = path;
        screenshotSeconds = seconds;
        screenshots.push_back({path, seconds});
        return true;
    }
    return false;
}

std::string DisplayOptions::Validate() const {
    if (headless && (!screenshots.empty() || !screenshotPath.empty())) return "--screenshot needs rendering; it cannot be used with --headless";
    if (headless && stats) return "--stats needs rendering; it cannot be used with --headless";
    if (fullscreen && (headless || offscreen)) {
        return std::string("--fullscreen needs a visible window; it cannot be used with ") +
               (headless ? "--headless" : "--offscreen");
    }
    return "";
}

}  // namespace cw
