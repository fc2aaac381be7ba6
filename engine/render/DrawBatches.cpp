#include "engine/render/DrawBatches.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/render/Material.h"

namespace cw {
namespace {

const std::string kTint = "_ColorTint";

// Lit and transparent surfaces take the light; the rest draw their colour as it is.
bool Lit(const Material& m) { return m.shader == ShaderKind::Lit || m.shader == ShaderKind::Transparent; }

// Sorting needs a strict order: a NaN (a broken transform or texture scale) must not reach a comparison.
float Ordered(float v) { return std::isnan(v) ? 0.0f : v; }

auto LookKey(const Material& m) {
    const Vec2 s = m.TextureScale();
    return std::make_tuple(Lit(m), m.mainTexture.get(), Ordered(s.x), Ordered(s.y), Ordered(m.textureOffset.x),
                           Ordered(m.textureOffset.y));
}

void OrderDepths(std::vector<DrawItem>& items) {
    for (DrawItem& d : items) d.depth = Ordered(d.depth);
}

bool SameDraw(const DrawItem& a, const DrawItem& b) {
    // Items without a mesh are world text; text next to text shares a call.
    if (!a.mesh || !b.mesh) return !a.mesh && !b.mesh;
    return a.mesh == b.mesh && a.submesh == b.submesh && a.receiveShadows == b.receiveShadows &&
           (a.material == b.material || SameLook(*a.material, *b.material));
}

// Order that puts identical draws next to each other.
bool DrawLess(const DrawItem& a, const DrawItem& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
    if (a.material != b.material) {
        const auto ka = LookKey(*a.material), kb = LookKey(*b.material);
        if (ka != kb) return ka < kb;
    }
    return a.depth < b.depth;
}

}  // namespace

Color InstanceColor(const Material& m) {
    const Color t = m.GetColor(kTint);
    return Color{m.color.r * t.r, m.color.g * t.g, m.color.b * t.b, m.color.a * t.a};
}

bool SameLook(const Material& a, const Material& b) { return LookKey(a) == LookKey(b); }

void BuildOpaqueBatches(std::vector<DrawItem>& items, std::vector<DrawBatch>& batches) {
    batches.clear();
    OrderDepths(items);
    std::sort(items.begin(), items.end(), DrawLess);
    for (uint32_t i = 0; i < items.size();) {
        uint32_t j = i + 1;
        while (j < items.size() && SameDraw(items[j], items[i])) ++j;
        batches.push_back({i, j - i});
        i = j;
    }
    // Nearest batch first: its first item is its nearest.
    std::sort(batches.begin(), batches.end(),
              [&](const DrawBatch& a, const DrawBatch& b) { return items[a.first].depth < items[b.first].depth; });
}

void BuildTransparentBatches(std::vector<DrawItem>& items, std::vector<DrawBatch>& batches) {
    batches.clear();
    OrderDepths(items);
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    for (uint32_t i = 0; i < items.size();) {
        uint32_t j = i + 1;
        while (j < items.size() && SameDraw(items[j], items[i])) ++j;
        batches.push_back({i, j - i});
        i = j;
    }
}

}  // namespace cw
