/*
 * Computes normalised clip weights by measuring, for each clip, how far the point has moved
 * towards every other clip. The returning overload wraps the one that fills a caller's list.
 */
#include "engine/anim/BlendWeights.h"

#include <algorithm>

namespace cw::BlendWeights {

std::vector<float> Cartesian2D(const std::vector<Vec2>& positions, Vec2 point) {
    std::vector<float> w;
    Cartesian2D(positions, point, w);
    return w;
}

void Cartesian2D(const std::vector<Vec2>& positions, Vec2 point, std::vector<float>& w) {
    const size_t n = positions.size();
    w.assign(n, 0.0f);
    if (n == 0) return;
    if (n == 1) {
        w[0] = 1.0f;
        return;
    }
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float h = 1.0f;
        const Vec2 pi = positions[i];
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vec2 pij = positions[j] - pi;
            const float len2 = glm::dot(pij, pij);
            if (len2 <= 1e-12f) continue;  // two clips at one place: the pair does not limit either
            // The dot product over len2 is the fraction of the way from clip i to clip j. For
            // clips at (0,0) and (2,0) and the point (0.5,0), the raw weights are 0.75 and 0.25.
            // Starting h at 1 caps the weight for points lying beyond a clip.
            h = std::min(h, 1.0f - glm::dot(point - pi, pij) / len2);
        }
        w[i] = std::max(h, 0.0f);
        total += w[i];
    }
    if (total <= 1e-9f) {
        // Cannot happen for distinct positions; fall back to the nearest clip.
        size_t best = 0;
        for (size_t i = 1; i < n; ++i) {
            if (glm::distance(positions[i], point) < glm::distance(positions[best], point)) best = i;
        }
        std::fill(w.begin(), w.end(), 0.0f);
        w[best] = 1.0f;
        return;
    }
    for (float& v : w) v /= total;
}

}  // namespace cw::BlendWeights
