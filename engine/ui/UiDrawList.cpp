/*
 * Gathers polygons into shared vertex and index arrays, cut into commands by texture and mode, and
 * reads single alpha values from a texture.
 */
#include "engine/ui/UiDrawList.h"

namespace cw {

uint8_t UiTexture::Alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || (channels != 1 && channels != 4)) return 0;
    if (pixels.empty() && remake) remake(*this);
    // Alpha is the last channel: in RGBA 4 pixels wide, (1, 2) is byte (2 * 4 + 1) * 4 + 3 = 39.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                          static_cast<size_t>(channels) + static_cast<size_t>(channels - 1);
    return at < pixels.size() ? pixels[at] : 0;
}

void UiDrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

void UiDrawList::AddQuad(const UiTexture* texture, bool sdf, const UiVertex (&corners)[4]) {
    AddPolygon(texture, sdf, corners, 4);
}

void UiDrawList::AddPolygon(const UiTexture* texture, bool sdf, const UiVertex* fan, size_t count) {
    if (count < 3) return;
    // Only the last command can grow, which keeps drawing order and each index range unbroken.
    if (commands.empty() || commands.back().texture != texture || commands.back().sdf != sdf) {
        commands.push_back(UiDrawCommand{texture, sdf, static_cast<uint32_t>(indices.size()), 0});
    }
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), fan, fan + count);
    // Four corners give triangles 0-1-2 and 0-2-3, shifted by base.
    for (uint32_t i = 1; i + 1 < count; ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
    }
    commands.back().indexCount = static_cast<uint32_t>(indices.size()) - commands.back().firstIndex;
}

}  // namespace cw
