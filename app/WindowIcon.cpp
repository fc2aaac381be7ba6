/*
 * Builds the icon from two coverage masks: the rounded square becomes the alpha, and the hand
 * blends each pixel from orange to white.
 */
#include "app/WindowIcon.h"

#include <algorithm>

#include "engine/ui/SpriteShapes.h"

namespace cw {

std::vector<uint8_t> MakeWindowIcon(int size) {
    size = std::clamp(size, 16, 512);
    UiTexture back, hand;
    SpriteShapes::Rasterize({"roundedRect", size, size, size * 0.22f, 0.0f}, back);
    const int inner = size * 3 / 4;
    SpriteShapes::Rasterize({"hand", inner, inner, 0.0f, 0.0f}, hand);
    const uint8_t orange[3] = {0xFF, 0x9F, 0x1C};
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    const int offset = (size - inner) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t at = (static_cast<size_t>(y) * size + x) * 4;
            float white = 0.0f;
            // At size 64 the hand is 48 wide and the offset 8, so x - offset runs from -8 to 55,
            // past the mask on both sides.
            white = hand.Alpha(x - offset, y - offset) / 255.0f;
            for (int c = 0; c < 3; ++c) {
                // Adding 0.5 rounds to nearest; full white gives 255.5, which still truncates to
                // 255.
                out[at + c] = static_cast<uint8_t>(orange[c] + (255 - orange[c]) * white + 0.5f);
            }
            out[at + 3] = back.Alpha(x, y);
        }
    }
    return out;
}

}  // namespace cw
