#include "engine/ui/UiDrawList.h"

namespace cw {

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
    if (commands.empty() || commands.back().texture != texture || commands.back().sdf != sdf) {
        commands.push_back(UiDrawCommand{texture, sdf, static_cast<uint32_t>(indices.size()), 0});
    }
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), fan, fan + count);
    for (uint32_t i = 1; i + 1 < count; ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
    }
    commands.back().indexCount = static_cast<uint32_t>(indices.size()) - commands.back().firstIndex;
}

}  // namespace cw
