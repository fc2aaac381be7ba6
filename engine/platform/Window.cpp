/*
 * Opens the SDL window with its OpenGL ES context and turns SDL's events into calls on Input,
 * Screen and AppFocus. Create sets hints and GL attributes before the calls that use them, then
 * builds window and context; the destructor takes them down in reverse. Two sizes are kept side by
 * side: window points, in which SDL reports the mouse, and drawable pixels, which Input and Screen
 * receive. RefreshSize updates both, and PumpEvents relies on them to convert positions. The last
 * windowed size and place are tracked apart, so that going fullscreen does not overwrite them.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/platform/AppFocus.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace cw {
namespace {
// Not an owner: the caller of Create holds the window. Set once Create can no longer fail, and
// cleared by the destructor.
Window* gCurrent = nullptr;
}

Window* Window::Current() { return gCurrent; }

namespace {
// A saved place is used only while the window's title bar would be on a screen that exists now.
bool OnSomeScreen(int x, int y, int width) {
    // Any overlap with a 32-high strip along the window's top is enough. With one screen starting
    // at 0,0, a 540-wide window at x = -500 still counts, while one at y = -40 does not, since its
    // strip ends above the screen.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        const SDL_Rect title{x, y, width, 32};
        if (SDL_HasIntersection(&r, &title)) return true;
    }
    return false;
}
}  // namespace

// Splits at the first x: "540x960" gives 540 and 960. A second x, as in "540x960x2", lands in the
// height part and is refused as a non-digit. On failure *error, if given, quotes the text.
std::optional<std::pair<int, int>> Window::ParseSize(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::pair<int, int>> {
        if (error) *error = "--window \"" + text + "\": " + why;
        return std::nullopt;
    };
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return fail("expected WIDTHxHEIGHT, e.g. 540x960");
    auto parse = [](const std::string& part, int* out) {
        // Six digits at most keep the number well inside int for atoi; the real limits are tested
        // afterwards. Signs and spaces fail the digit check.
        if (part.empty() || part.size() > 6) return false;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
        }
        *out = std::atoi(part.c_str());
        return true;
    };
    int w = 0, h = 0;
    if (!parse(text.substr(0, x), &w) || !parse(text.substr(x + 1), &h)) {
        return fail("width and height must be whole numbers, e.g. 540x960");
    }
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return fail("width and height must be between 16 and 16384");
    return std::make_pair(w, h);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (gCurrent) {
        if (error) *error = "a window is already open";
        return nullptr;
    }
    // SDL picks its video driver while the video subsystem starts, so this hint has to come before
    // SDL_InitSubSystem.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The mouse is handled as its own finger; SDL must not turn touches into extra mouse events or back.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // No Window object exists yet, so a failure here does not run the destructor and its matching
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");

    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen && !options.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here on, an early return destroys w, whose destructor gives back the SDL subsystems
    // started above.
    std::unique_ptr<Window> w(new Window());
    w->options_ = options;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.x && options.y && !options.offscreen && OnSomeScreen(*options.x, *options.y, options.width)) {
        x = *options.x;
        y = *options.y;
    }
    w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
    if (!w->window_) return fail("cannot open a " + std::to_string(options.width) + "x" +
                                 std::to_string(options.height) + " window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    // The window is destroyed and its pointer cleared here, so the destructor does not destroy it
    // a second time.
    if (!w->context_) {
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        return fail("cannot create an OpenGL ES 3.0 context");
    }
    // The swap interval set next applies to the current context.
    SDL_GL_MakeCurrent(w->window_, w->context_);
    w->SetVsync(options.vsync);
    gCurrent = w.get();
    // The requested size stands in until a windowed placement has been noted; a window that opens
    // fullscreen has none to note yet.
    w->windowed_ = {options.width, options.height, 0, 0, false};
    if (!options.fullscreen) w->NoteWindowedPlacement();
    w->RefreshSize();
    return w;
}

void Window::SetIcon(const std::vector<uint8_t>& rgba, int size) {
    // Needs four bytes per pixel, so a 64 x 64 icon takes 16384. Anything less leaves the icon as
    // it was.
    if (!window_ || size <= 0 || rgba.size() < static_cast<size_t>(size) * size * 4) return;
    // The surface borrows the pixels of rgba instead of copying them, so it must not outlive this
    // call. SDL_SetWindowIcon keeps its own copy, and freeing the surface leaves rgba alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

bool Window::IsFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetFullscreen(bool on) {
    if (!window_ || options_.offscreen || on == IsFullscreen()) return;
    // Must come before the switch: once the window is fullscreen, NoteWindowedPlacement returns
    // early and the last windowed size and place would be missed.
    if (on) NoteWindowedPlacement();
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Updates Screen at once, without waiting for the size event to be pumped.
    RefreshSize();
}

void Window::NoteWindowedPlacement() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // In these states the size or place is not the one to return to, so the last noted values
    // stay.
    if (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
}

Window::Placement Window::GetPlacement() const {
    Placement p = windowed_;
    p.fullscreen = IsFullscreen();
    return p;
}

Window::~Window() {
    // A window that failed halfway through Create was never made current, hence the comparison.
    if (gCurrent == this) gCurrent = nullptr;
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last SDL user out frees SDL's own state too, so nothing of it is left at exit.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &pointWidth_, &pointHeight_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // Drawable pixels per window point, taken from the widths: 1080 pixels over 540 points give 2.
    // A width of 0 falls back to 1 instead of dividing by zero.
    const float ratio = pointWidth_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(pointWidth_) : 1.0f;
    Screen::SetSize(drawableWidth_, drawableHeight_, ratio);
}

// Clearing mouseDown_ makes PumpEvents ignore mouse motion until the next press, so a drag does
// not resume when the player comes back.
void Window::OnWindowEvent(int event) {
    // An offscreen window is nobody's to focus: its hidden state and focus say nothing of a player.
    if (options_.offscreen) return;
    switch (event) {
        // The lift of a finger or button held now would go to another window: AppFocus cancels them.
        case SDL_WINDOWEVENT_FOCUS_LOST: mouseDown_ = false; AppFocus::Lose("focus_lost"); break;
        case SDL_WINDOWEVENT_MINIMIZED: mouseDown_ = false; AppFocus::Lose("minimised"); break;
        case SDL_WINDOWEVENT_HIDDEN: mouseDown_ = false; AppFocus::Lose("hidden"); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: AppFocus::Gain("focus_gained"); break;
        case SDL_WINDOWEVENT_RESTORED: AppFocus::Gain("restored"); break;
        default: break;
    }
}

void Window::PumpEvents() {
    // Mouse coordinates come in window points from the top left; the game wants pixels from the bottom left.
    auto mouseToPixels = [this](int x, int y) {
        const float sx = pointWidth_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(pointWidth_) : 1.0f;
        const float sy = pointHeight_ > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(pointHeight_) : 1.0f;
        // Scales to pixels, then flips y. With 540 x 960 points on 1080 x 1920 pixels, the mouse
        // at (100, 200) becomes (200, 1520).
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy};
    };
    // SDL gives touches as fractions of the window from its top left, so no point size is needed:
    // (0.25, 0.25) on 540 x 960 pixels becomes (135, 720).
    auto fingerToPixels = [this](float nx, float ny) {
        return Vec2{nx * static_cast<float>(drawableWidth_), (1.0f - ny) * static_cast<float>(drawableHeight_)};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quitRequested_ = true; break;
            case SDL_WINDOWEVENT:
                // Refreshed as the event is met, so mouse and touch events later in the queue are
                // converted with the new size.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    RefreshSize();
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) {
                    NoteWindowedPlacement();
                }
                OnWindowEvent(e.window.event);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                mouseDown_ = false;
                AppFocus::Lose("background");
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                AppFocus::Gain("foreground");
                break;
            // Repeats are skipped; otherwise holding the key down would keep switching back and
            // forth.
            case SDL_KEYDOWN:
                // F11 and Alt+Enter switch between the window and the whole screen, as players expect.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                    SetFullscreen(!IsFullscreen());
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL made from touches are dropped, since the finger events
                // below already report them; buttons other than the left are ignored.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                Input::QueueDown(Input::kMouseSource, mouseToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // Moves are queued only while the left button is held, so hovering sends nothing
                // to Input.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                Input::QueueMove(Input::kMouseSource, mouseToPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = false;
                Input::QueueUp(Input::kMouseSource, mouseToPixels(e.button.x, e.button.y));
                break;
            // The finger's id serves as the source, which keeps several touches apart from down to
            // up.
            case SDL_FINGERDOWN:
                Input::QueueDown(static_cast<int64_t>(e.tfinger.fingerId), fingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                Input::QueueMove(static_cast<int64_t>(e.tfinger.fingerId), fingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                Input::QueueUp(static_cast<int64_t>(e.tfinger.fingerId), fingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            default: break;
        }
    }
}

}  // namespace cw
