/*
 * Carries the window's size, place and full-screen flag from one run to the next through the save
 * store. Restore checks what it reads and Save what it writes against the same bounds, so a bad
 * number is dropped on either side.
 */
#include "app/WindowPlacement.h"

#include "engine/core/Log.h"
#include "engine/platform/SaveStore.h"
#include "engine/render/DisplayOptions.h"

namespace cw {
namespace {

constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kFullscreen = "WindowFullscreen";

// The same bounds as --window, and a place within any desktop made of a few screens.
bool SizeOk(int v) { return v >= 16 && v <= 16384; }
bool PlaceOk(int v) { return v >= -32768 && v <= 32768; }

}  // namespace

void WindowPlacement::Restore(DisplayOptions& options, SaveStore& store) {
    if (options.headless || options.offscreen) return;
    // With --fullscreen the saved size is still the one to come back to when the player leaves it.
    if (!options.sizeGiven && store.HasKey(kWidth) && store.HasKey(kHeight)) {
        const int w = store.GetInt(kWidth), h = store.GetInt(kHeight);
        if (SizeOk(w) && SizeOk(h)) {
            options.width = w;
            options.height = h;
            // The place is read only once the size has passed, so a bad saved size drops the place
            // with it.
            if (store.HasKey(kX) && store.HasKey(kY)) {
                const int x = store.GetInt(kX), y = store.GetInt(kY);
                if (PlaceOk(x) && PlaceOk(y)) {
                    options.x = x;
                    options.y = y;
                } else {
                    Log::Warning("save store", "the saved window place " + std::to_string(x) + ", " + std::to_string(y) +
                                                   " (" + kX + ", " + kY + ") is off any desktop; the window is centred");
                }
            }
        } else {
            Log::Warning("save store", "the saved window size " + std::to_string(w) + "x" + std::to_string(h) + " (" +
                                           kWidth + ", " + kHeight + ") is not between 16 and 16384; the default is used");
        }
    }
    // A size given on the command line also keeps the saved full-screen flag out, and a full
    // screen already asked for is not undone by a saved false.
    if (!options.sizeGiven && !options.fullscreen) options.fullscreen = store.GetBool(kFullscreen, false);
}

void WindowPlacement::Save(const WindowPlacement& p, SaveStore& store) {
    // A size out of bounds, such as the default 0 x 0, is not written, so the size saved earlier
    // stays.
    if (SizeOk(p.width) && SizeOk(p.height)) {
        store.SetInt(kWidth, p.width);
        store.SetInt(kHeight, p.height);
    }
    // Both coordinates are written or neither, so the stored pair never mixes two saves.
    if (p.x && p.y && PlaceOk(*p.x) && PlaceOk(*p.y)) {
        store.SetInt(kX, *p.x);
        store.SetInt(kY, *p.y);
    }
    store.SetBool(kFullscreen, p.fullscreen);
}

}  // namespace cw
