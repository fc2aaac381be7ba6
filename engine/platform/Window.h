#pragma once
// The game's one window with its OpenGL ES 3.0 context (SDL2). Portrait 540 x 960 by default, resizable
// and high-DPI aware. Offscreen mode uses SDL's offscreen video driver (an EGL pbuffer under Mesa), so the
// same renderer draws without any display. Only the main thread may use it.
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace cw {

struct WindowOptions {
    int width = 540;   // in window points (pixels unless the display is high-DPI)
    int height = 960;
    bool offscreen = false;
    bool vsync = false;
    bool fullscreen = false;  // fills the screen it is on, at the desktop's resolution
    std::optional<int> x, y;  // top left on the desktop; none, or a place on no screen: centred
    std::string title = "Clearway";
};

class Window {
public:
    // Opens the window and its GLES 3 context. On failure returns nullptr and sets *error to a sentence
    // naming what failed (SDL's own reason included).
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    // "WxH" (for --window): both between 16 and 16384. Returns nothing and sets *error otherwise.
    static std::optional<std::pair<int, int>> ParseSize(const std::string& text, std::string* error);
    // The open window, or nullptr (headless runs and tests without a window).
    static Window* Current();

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Reads the pending SDL events: touches and the mouse go to Input, size changes to Screen, focus
    // lost and back (minimised, hidden, the app sent to the background) to AppFocus.
    void PumpEvents();
    void SwapBuffers();
    void MakeCurrent();
    void SetVsync(bool on);

    // Sets the window's icon from size x size RGBA pixels (rows from the top).
    void SetIcon(const std::vector<uint8_t>& rgba, int size);
    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    // The size (points) and place of the window as last seen not filling the screen, so a game closed
    // in fullscreen still opens at the size it had before.
    struct Placement {
        int width = 0, height = 0;
        int x = 0, y = 0;
        bool fullscreen = false;
    };
    Placement GetPlacement() const;

    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    bool IsOffscreen() const { return options_.offscreen; }
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    void RefreshSize();
    void OnWindowEvent(int event);
    void NoteWindowedPlacement();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int pointWidth_ = 0, pointHeight_ = 0;
    bool quitRequested_ = false;
    bool mouseDown_ = false;
    Placement windowed_;
};

}  // namespace cw
