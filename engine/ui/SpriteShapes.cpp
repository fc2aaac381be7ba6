#include "engine/ui/SpriteShapes.h"

#include <algorithm>
#include <cmath>

namespace cw::SpriteShapes {

namespace {

constexpr float kPi = 3.14159265358979f;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float RoundedBox(float px, float py, float hx, float hy, float r) {
    r = std::min({r, hx, hy});
    const float qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
    return Length(pax - bax * h, pay - bay * h) - r;
}

// Five-pointed star with outer radius r and inner radius r * inner (distance by folding into one
// wedge and measuring to its edge segment).
float Star(float px, float py, float r, float inner) {
    const float wedge = 2.0f * kPi / 5.0f;
    float a = std::atan2(px, py);  // 0 = pointing up
    const float len = Length(px, py);
    a = std::fmod(std::abs(a) + wedge * 0.5f, wedge) - wedge * 0.5f;
    a = std::abs(a);
    const float x = len * std::sin(a), y = len * std::cos(a);
    // Edge from the tip (0, r) to the inner corner at half a wedge.
    const float ix = r * inner * std::sin(wedge * 0.5f), iy = r * inner * std::cos(wedge * 0.5f);
    const float ex = ix, ey = iy - r;
    const float h = std::clamp((x * ex + (y - r) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    const float dx = x - ex * h, dy = y - r - ey * h;
    const float d = Length(dx, dy);
    const float side = ex * (y - r) - ey * x;  // which side of the edge
    return side > 0.0f ? d : -d;
}

float Ring(float d, float width) { return std::abs(d) - width * 0.5f; }

// Shapes in a unit frame: u, v in [-1, 1] with v up; distances in the same units.
float Hand(float u, float v) {
    float d = RoundedBox(u + 0.05f, v + 0.35f, 0.38f, 0.33f, 0.14f);                // palm
    d = std::min(d, Capsule(u, v, -0.20f, -0.10f, -0.20f, 0.80f, 0.12f));            // pointing finger
    d = std::min(d, Capsule(u, v, 0.03f, -0.10f, 0.05f, 0.20f, 0.115f));             // curled fingers
    d = std::min(d, Capsule(u, v, 0.22f, -0.15f, 0.25f, 0.12f, 0.11f));
    d = std::min(d, Capsule(u, v, 0.36f, -0.20f, 0.38f, 0.02f, 0.10f));
    d = std::min(d, Capsule(u, v, -0.43f, -0.30f, -0.62f, 0.05f, 0.11f));            // thumb
    return d;
}

float Phone(float u, float v) { return Ring(RoundedBox(u, v, 0.32f, 0.62f, 0.12f), 0.10f); }

float VibrateOn(float u, float v) {
    float d = Phone(u, v);
    for (float side : {-1.0f, 1.0f}) {
        for (float r : {0.55f, 0.80f}) {  // arcs centred on the phone, only beside it
            const float arc = Ring(Length(u, v) - r, 0.08f);
            const float beside = std::abs(v) - 0.45f * r;       // cut to a short arc
            const float onSide = -(u * side) + 0.35f;           // this side only
            d = std::min(d, std::max({arc, beside, onSide}));
        }
    }
    return d;
}

float VibrateOff(float u, float v) {
    return std::min(Phone(u, v), Capsule(u, v, -0.75f, -0.75f, 0.75f, 0.75f, 0.07f));
}

// A loudspeaker facing right: a small box and its cone, left of the middle.
float Speaker(float u, float v) {
    const float box = RoundedBox(u + 0.52f, v, 0.16f, 0.22f, 0.05f);
    // The cone widens from the box to the mouth: inside between x -0.40 and 0.02, under its slanted edge.
    const float k = 0.32f / 0.42f;
    const float slant = (std::abs(v) - 0.20f - k * (u + 0.40f)) / std::sqrt(1.0f + k * k);
    const float cone = std::max({slant, -0.40f - u, u - 0.02f});
    return std::min(box, cone);
}

float SoundOn(float u, float v) {
    float d = Speaker(u, v);
    for (float r : {0.32f, 0.58f}) {  // waves spreading to the right of the mouth
        const float arc = Ring(Length(u - 0.02f, v) - r, 0.09f);
        const float shortArc = std::abs(v) - 0.65f * r;
        const float rightOnly = -(u - 0.10f);
        d = std::min(d, std::max({arc, shortArc, rightOnly}));
    }
    return d;
}

float SoundOff(float u, float v) {
    const float cross = std::min(Capsule(u, v, 0.22f, -0.25f, 0.72f, 0.25f, 0.07f),
                                 Capsule(u, v, 0.22f, 0.25f, 0.72f, -0.25f, 0.07f));
    return std::min(Speaker(u, v), cross);
}

float Fruit(float u, float v) {
    const float body = std::min(Length(u + 0.22f, v + 0.12f), Length(u - 0.22f, v + 0.12f)) - 0.55f;
    const float stem = Capsule(u, v, 0.0f, 0.35f, 0.08f, 0.75f, 0.06f);
    const float leaf = std::max(Length(u - 0.38f, v - 0.62f) - 0.28f, Length(u - 0.10f, v - 0.90f) - 0.28f);
    return std::min({body, stem, leaf});
}

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names{"roundedRect", "circle", "hand", "vibrateOn", "vibrateOff",
                                                "soundOn", "soundOff", "star", "fruit"};
    return names;
}

bool IsKnown(const std::string& shape) {
    const auto& n = Names();
    return std::find(n.begin(), n.end(), shape) != n.end();
}

float Distance(const SpriteShapeDesc& desc, float x, float y) {
    const float w = static_cast<float>(desc.width), h = static_cast<float>(desc.height);
    const float cx = x - w * 0.5f, cy = y - h * 0.5f;
    float d = 0.0f;
    if (desc.shape == "roundedRect") {
        d = RoundedBox(cx, cy, w * 0.5f - 1.0f, h * 0.5f - 1.0f, desc.radius);
    } else if (desc.shape == "circle") {
        d = Length(cx, cy) - (std::min(w, h) * 0.5f - 1.0f);
    } else {
        // Icons are drawn in a square unit frame fitted to the smaller side.
        const float half = std::min(w, h) * 0.5f - 1.0f;
        const float u = cx / half, v = cy / half;
        float du = 0.0f;
        if (desc.shape == "hand") du = Hand(u, v);
        else if (desc.shape == "vibrateOn") du = VibrateOn(u, v);
        else if (desc.shape == "vibrateOff") du = VibrateOff(u, v);
        else if (desc.shape == "soundOn") du = SoundOn(u, v);
        else if (desc.shape == "soundOff") du = SoundOff(u, v);
        else if (desc.shape == "star") du = Star(u, v, 0.98f, 0.45f);
        else if (desc.shape == "fruit") du = Fruit(u, v * 1.0f + 0.05f);
        d = du * half;
    }
    if (desc.outline > 0.0f) d = Ring(d + desc.outline * 0.5f, desc.outline);
    return d;
}

bool Describe(const SpriteShapeDesc& desc, UiTexture& out) {
    if (!IsKnown(desc.shape) || desc.width < 2 || desc.height < 2 || desc.width > 4096 || desc.height > 4096) {
        return false;
    }
    out.width = desc.width;
    out.height = desc.height;
    out.channels = 1;
    out.coverage = true;
    return true;
}

bool Rasterize(const SpriteShapeDesc& desc, UiTexture& out) {
    if (!Describe(desc, out)) return false;
    out.pixels.assign(static_cast<size_t>(desc.width) * desc.height, 0);
    for (int row = 0; row < desc.height; ++row) {
        // Row 0 is the top of the picture; shapes are defined with y up.
        const float y = static_cast<float>(desc.height - 1 - row) + 0.5f;
        for (int col = 0; col < desc.width; ++col) {
            const float d = Distance(desc, static_cast<float>(col) + 0.5f, y);
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            out.pixels[static_cast<size_t>(row) * desc.width + col] =
                static_cast<uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    ++out.version;
    return true;
}

}  // namespace cw::SpriteShapes
