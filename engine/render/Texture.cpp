/*
 * Makes RGBA8 images on the CPU, decoded from a PNG or JPEG file or drawn pixel by pixel from a
 * pattern description. The patterns start from Blank, which fixes the real size, and write through
 * Put. Build picks the maker from a Source, reports problems to the load context and returns a
 * magenta texture in place of a failure. On success it also stores that maker in remake, so pixels
 * dropped after an upload can be produced again.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Reflect.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace cw {
namespace {

// Does no bounds check: x and y must lie inside the texture. Channels are clamped before the cast,
// since a value above 1 would otherwise wrap around in a byte; 0.5 becomes 127.5 and is stored as
// 128.
void Put(Texture& t, int x, int y, Color c) {
    uint8_t* p = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
    p[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255.0f));
    p[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255.0f));
    p[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255.0f));
    p[3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255.0f));
}

// The size is clamped to 1..4096 per side, so callers must loop over t->width and t->height, not
// over what they asked for. A request for 0 gives one pixel.
std::shared_ptr<Texture> Blank(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = std::clamp(w, 1, 4096);
    t->height = std::clamp(h, 1, 4096);
    t->pixels.assign(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4, 255);
    return t;
}

// Hash-based lattice noise; deterministic for a seed so content looks the same on every run.
float Lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic, so the products wrap in a defined way.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Blends the four lattice values around (x, y). Lattice coordinates wrap at period, so the right
// edge of the image meets the same values as the left.
float SmoothNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The second modulo handles negative input: with period 8, -1 % 8 is -1, which becomes 7.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    // Eases the blend weights so the slope is zero at lattice points; plain linear weights would
    // show creases along the cells.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(wrap(x0), wrap(y0), seed), b = Lattice(wrap(x0 + 1), wrap(y0), seed);
    const float c = Lattice(wrap(x0), wrap(y0 + 1), seed), d = Lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
    return LerpUnclamped(LerpUnclamped(a, b, sx), LerpUnclamped(c, d, sx), sy);
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand grey or RGB files to RGBA, so the size computed
    // below holds whatever n reports.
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
            // Integer division spreads any remainder: 128 pixels in 3 cells gives squares 43, 43
            // and 42 wide.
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
            // Each count is a pair of bands, one of each colour. With size 128 and count 8 there
            // are 16 bands of 8 pixels, so x = 8 falls in band 1 and takes b.
            const int band = vertical ? x * count * 2 / t->width : y * count * 2 / t->height;
            Put(*t, x, y, (band & 1) ? b : a);
        }
    return t;
}

std::shared_ptr<Texture> Texture::NoiseTint(int size, float scale, Color a, Color b, uint32_t seed) {
    auto t = Blank(size, size);
    // Rounded to a whole number of cells because the pattern can only tile over an integer period;
    // 2.4 is drawn as 2.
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

void Texture::Source::Reflect(TypeBuilder<Source>& t) {
    t.Field("file", &Source::file);
    t.Field("procedural", &Source::procedural);
    // Same limits as the clamp in Blank. If these or the limits of cells and count are raised, the
    // int products in Checker and Stripes must still fit; the largest now is 4095 * 4096 * 2 =
    // 33,546,240.
    t.Field("size", &Source::size).Range(1, 4096);
    t.Field("colorA", &Source::colorA);
    t.Field("colorB", &Source::colorB);
    t.Field("cells", &Source::cells).Range(1, 4096);
    t.Field("count", &Source::count).Range(1, 4096);
    t.Field("vertical", &Source::vertical);
    t.Field("scale", &Source::scale).Range(1, 256);
    t.Field("seed", &Source::seed).Range(0, 1 << 30);
    t.Field("repeat", &Source::repeat);
    t.Field("smooth", &Source::smooth);
}

// A file wins over a procedural name when both are given.
std::shared_ptr<Texture> Texture::Build(const Source& s, bool, LoadContext& ctx) {
    // What the description makes, as often as asked: once now, and again for a renderer that lacks it.
    const std::string path = s.file.empty() ? std::string() : Assets::Root() + "/" + s.file;
    // Captures copies, because the lambda lives on in remake after s and path are gone.
    auto make = [s, path](std::string* error) -> std::shared_ptr<Texture> {
        if (!path.empty()) return FromFile(path, error);
        if (s.procedural == "checker") return Checker(s.size, s.cells, s.colorA, s.colorB);
        if (s.procedural == "stripes") return Stripes(s.size, s.count, s.colorA, s.colorB, s.vertical);
        if (s.procedural == "noise") return NoiseTint(s.size, s.scale, s.colorA, s.colorB, static_cast<uint32_t>(s.seed));
        if (s.procedural == "solid") return Solid(s.size, s.size, s.colorA);
        return nullptr;
    };
    std::shared_ptr<Texture> t;
    if (!s.file.empty()) {
        std::string error;
        t = make(&error);
        if (!t) ctx.ErrorAt("file", error);
    } else if (!s.procedural.empty()) {
        t = make(nullptr);
        if (!t) {
            ctx.ErrorAt("procedural", "unknown procedural texture \"" + s.procedural +
                                          "\" (one of \"checker\", \"stripes\", \"noise\", \"solid\")");
        }
    } else {
        ctx.Error("a texture needs \"file\" or \"procedural\"");
    }
    if (t) {
        // The texture comes in as an argument; capturing its shared_ptr here would make it own
        // itself and never be freed. A file whose size has changed on disk is ignored, since width
        // and height must keep matching the pixels. The version is not raised, as the picture is
        // meant to be the same.
        t->remake = [make](Texture& self) {
            auto again = make(nullptr);
            if (again && again->width == self.width && again->height == self.height) self.pixels = std::move(again->pixels);
        };
    } else {
        // Gets no remake, so its pixels stay in memory.
        t = Solid(4, 4, Color{1.0f, 0.0f, 1.0f, 1.0f});
    }
    t->repeat = s.repeat;
    t->smooth = s.smooth;
    return t;
}

CW_REGISTER_ASSET(Texture)

}  // namespace cw
