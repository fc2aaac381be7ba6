#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/render/RenderJson.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace cw {
namespace {

void Put(Texture& t, int x, int y, Color c) {
    uint8_t* p = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
    p[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255.0f));
    p[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255.0f));
    p[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255.0f));
    p[3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255.0f));
}

std::shared_ptr<Texture> Blank(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = std::clamp(w, 1, 4096);
    t->height = std::clamp(h, 1, 4096);
    t->pixels.assign(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4, 255);
    return t;
}

// Hash-based lattice noise; deterministic for a seed so content looks the same on every run.
float Lattice(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float SmoothNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(wrap(x0), wrap(y0), seed), b = Lattice(wrap(x0 + 1), wrap(y0), seed);
    const float c = Lattice(wrap(x0), wrap(y0 + 1), seed), d = Lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    return LerpUnclamped(LerpUnclamped(a, b, sx), LerpUnclamped(c, d, sx), sy);
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = "cannot read image \"" + path + "\": " + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color) {
    auto t = Blank(width, height);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) Put(*t, x, y, color);
    return t;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
    auto t = Blank(size, size);
    cells = std::max(cells, 1);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const int cx = x * cells / t->width, cy = y * cells / t->height;
            Put(*t, x, y, ((cx + cy) & 1) ? b : a);
        }
    return t;
}

std::shared_ptr<Texture> Texture::Stripes(int size, int count, Color a, Color b, bool vertical) {
    auto t = Blank(size, size);
    count = std::max(count, 1);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const int band = vertical ? x * count * 2 / t->width : y * count * 2 / t->height;
            Put(*t, x, y, (band & 1) ? b : a);
        }
    return t;
}

std::shared_ptr<Texture> Texture::NoiseTint(int size, float scale, Color a, Color b, uint32_t seed) {
    auto t = Blank(size, size);
    const int period = std::clamp(static_cast<int>(std::lround(scale)), 1, 256);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(t->width) * static_cast<float>(period);
            const float v = static_cast<float>(y) / static_cast<float>(t->height) * static_cast<float>(period);
            // Two octaves that both tile over the texture, so it repeats without seams.
            const float n = 0.65f * SmoothNoise(u, v, period, seed) + 0.35f * SmoothNoise(u * 2.0f, v * 2.0f, period * 2, seed + 7u);
            Put(*t, x, y, LerpColor(a, b, n));
        }
    return t;
}

std::shared_ptr<Texture> Texture::LoadAsset(const nlohmann::json& json, AssetContext& context) {
    return FromJson(json, context.file, Assets::Root());
}

std::shared_ptr<Texture> Texture::FromJson(const nlohmann::json& json, const std::string& file,
                                           const std::string& contentRoot) {
    const Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
    if (!json.is_object()) {
        ContentErrors::Report(file, "", "a texture must be a JSON object");
        return Solid(4, 4, magenta);
    }
    std::string error;
    auto colorField = [&](const char* field, Color fallback) {
        auto it = json.find(field);
        if (it == json.end()) return fallback;
        if (auto c = ColorFromJson(*it, &error)) return *c;
        ContentErrors::Report(file, field, error);
        return fallback;
    };
    auto intField = [&](const char* field, int fallback, int lo, int hi) {
        auto it = json.find(field);
        if (it == json.end()) return fallback;
        if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
            ContentErrors::Report(file, field, "expected a whole number from " + std::to_string(lo) + " to " +
                                                   std::to_string(hi) + ", got " + it->dump());
            return fallback;
        }
        return it->get<int>();
    };

    std::shared_ptr<Texture> t;
    if (auto f = json.find("file"); f != json.end()) {
        if (!f->is_string()) {
            ContentErrors::Report(file, "file", "expected a path string");
        } else {
            t = FromFile(contentRoot + "/" + f->get<std::string>(), &error);
            if (!t) ContentErrors::Report(file, "file", error);
        }
    } else if (auto p = json.find("procedural"); p != json.end()) {
        const std::string kind = p->is_string() ? p->get<std::string>() : "";
        const int size = intField("size", 128, 1, 4096);
        const Color a = colorField("colorA", Color{1.0f, 1.0f, 1.0f, 1.0f});
        const Color b = colorField("colorB", Color{0.5f, 0.5f, 0.5f, 1.0f});
        if (kind == "checker") {
            t = Checker(size, intField("cells", 8, 1, 4096), a, b);
        } else if (kind == "stripes") {
            bool vertical = false;
            if (auto v = json.find("vertical"); v != json.end()) {
                if (v->is_boolean()) vertical = v->get<bool>();
                else ContentErrors::Report(file, "vertical", "expected true or false");
            }
            t = Stripes(size, intField("count", 8, 1, 4096), a, b, vertical);
        } else if (kind == "noise") {
            float scale = 8.0f;
            if (auto s = json.find("scale"); s != json.end()) {
                if (s->is_number() && s->get<float>() >= 1.0f && s->get<float>() <= 256.0f) scale = s->get<float>();
                else ContentErrors::Report(file, "scale", "expected a number from 1 to 256, got " + s->dump());
            }
            t = NoiseTint(size, scale, a, b, static_cast<uint32_t>(intField("seed", 1, 0, 1 << 30)));
        } else if (kind == "solid") {
            t = Solid(size, size, a);
        } else {
            ContentErrors::Report(file, "procedural", "unknown procedural texture " + p->dump() +
                                                          " (one of \"checker\", \"stripes\", \"noise\", \"solid\")");
        }
    } else {
        ContentErrors::Report(file, "", "a texture needs \"file\" or \"procedural\"");
    }
    if (!t) t = Solid(4, 4, magenta);
    if (auto r = json.find("repeat"); r != json.end()) {
        if (r->is_boolean()) t->repeat = r->get<bool>();
        else ContentErrors::Report(file, "repeat", "expected true or false");
    }
    if (auto s = json.find("smooth"); s != json.end()) {
        if (s->is_boolean()) t->smooth = s->get<bool>();
        else ContentErrors::Report(file, "smooth", "expected true or false");
    }
    return t;
}

CW_REGISTER_ASSET(Texture)

}  // namespace cw
