#pragma once
// The size of the drawing surface in pixels. The window keeps it current; in --headless it is the
// configured window size (540 x 960 unless --window says otherwise).
namespace cw {

class Screen {
public:
    static int Width();
    static int Height();
    // Pixels per point of the window (2 on a high-DPI display, 1 otherwise).
    static float PixelRatio();
    static void SetSize(int widthPx, int heightPx, float pixelRatio = 1.0f);
};

}  // namespace cw
