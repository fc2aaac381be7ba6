#include "engine/ui/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace cw {

namespace {
// Glyphs are baked once at this em size; the distance field spreads kPadding pixels either side of
// the outline, which is enough for outlines and soft edges down to small sizes and up to full screen.
constexpr float kBakeSize = 48.0f;
constexpr int kPadding = 8;
// The atlas is this wide and starts this tall, doubling in height as glyphs fill it, up to square: printable
// ASCII fills about a third of the square, and every byte of it is held twice (here and on the GPU).
constexpr int kAtlasSize = 1024;
constexpr int kFirstAtlasHeight = 256;
constexpr unsigned char kOnEdge = 128;
constexpr float kDistScale = 128.0f / kPadding;
}  // namespace

// The font file is mapped rather than read: glyphs and kerning are looked up in it for as long as the
// font lives, and mapped, only the parts looked up are ever in memory (most of the file never is).
struct Font::Data {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    void* mapped = nullptr;
    std::vector<unsigned char> read;  // where the file cannot be mapped
    stbtt_fontinfo info{};

    bool Open(const std::string& path) {
#if defined(__unix__) || defined(__APPLE__)
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* m = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                mapped = m;
                size = static_cast<size_t>(st.st_size);
                bytes = static_cast<const unsigned char*>(m);
            }
        }
        ::close(fd);
        if (mapped) return true;
#endif
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes = read.data();
        size = read.size();
        return true;
    }
    ~Data() {
#if defined(__unix__) || defined(__APPLE__)
        if (mapped) ::munmap(mapped, size);
#endif
    }
};

Font::Font() = default;
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto data = std::make_unique<Data>();
    if (!data->Open(path)) {
        if (error) *error = "cannot open font file " + path;
        return nullptr;
    }
    // stb_truetype reads offsets from the file unchecked: anything shorter than a table directory is
    // not looked into at all.
    const int offset = data->size < 12 ? -1 : stbtt_GetFontOffsetForIndex(data->bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&data->info, data->bytes, offset)) {
        if (error) *error = "not a TrueType font: " + path;
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&data->info, &ascent, &descent, &lineGap);
    const float emUnit = stbtt_ScaleForMappingEmToPixels(&data->info, 1.0f);
    font->ascentEm = static_cast<float>(ascent) * emUnit;
    font->lineHeightEm = static_cast<float>(ascent - descent + lineGap) * emUnit;
    font->emScale = stbtt_ScaleForMappingEmToPixels(&data->info, kBakeSize);
    font->fontData = std::move(data);
    font->atlas.width = kAtlasSize;
    font->atlas.height = kFirstAtlasHeight;
    font->atlas.channels = 1;
    font->atlas.pixels.assign(static_cast<size_t>(kAtlasSize) * kFirstAtlasHeight, 0);
    font->atlas.version = 1;
    // Printable ASCII up front; anything else is baked the first time it is shown.
    for (char32_t c = 32; c < 127; ++c) font->GetGlyph(c);
    return font;
}

const std::shared_ptr<Font>& Font::Default() {
    static const std::shared_ptr<Font> font = [] {
        std::string error;
        auto loaded = Load(kDefaultPath, &error);
        if (!loaded) {
            Log::Warning("font", error + " (install fonts-dejavu-core); text will not be drawn");
            loaded = std::make_shared<Font>();
        }
        return loaded;
    }();
    return font;
}

bool Font::BakeGlyph(char32_t codepoint, Glyph& glyph) {
    const int index = stbtt_FindGlyphIndex(&fontData->info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != 0) return false;
    glyph.glyphIndex = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&fontData->info, index, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * emScale / kBakeSize;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&fontData->info, emScale, index, kPadding, kOnEdge, kDistScale,
                                           &w, &h, &xoff, &yoff);
    if (!sdf) return true;  // blank glyph such as a space: advance only
    if (shelfX + w + 1 > kAtlasSize) {
        shelfX = 0;
        shelfY += shelfH + 1;
        shelfH = 0;
    }
    while (shelfY + h + 1 > atlas.height && atlas.height < kAtlasSize) {
        // Rows go on at the bottom; glyphs already placed keep their texels.
        atlas.height *= 2;
        atlas.pixels.resize(static_cast<size_t>(kAtlasSize) * static_cast<size_t>(atlas.height), 0);
    }
    if (shelfY + h + 1 > atlas.height) {
        stbtt_FreeSDF(sdf, nullptr);
        if (!atlasFullReported) {
            Log::Warning("font", "glyph atlas is full; further characters are drawn as '?'");
            atlasFullReported = true;
        }
        return false;
    }
    for (int y = 0; y < h; ++y) {
        std::copy(sdf + y * w, sdf + (y + 1) * w,
                  atlas.pixels.begin() + static_cast<ptrdiff_t>((shelfY + y) * kAtlasSize + shelfX));
    }
    stbtt_FreeSDF(sdf, nullptr);
    glyph.visible = true;
    glyph.quadMin = Vec2(static_cast<float>(xoff), static_cast<float>(-(yoff + h))) / kBakeSize;
    glyph.quadMax = Vec2(static_cast<float>(xoff + w), static_cast<float>(-yoff)) / kBakeSize;
    glyph.texelTopLeft = Vec2(static_cast<float>(shelfX), static_cast<float>(shelfY));
    glyph.texelBottomRight = Vec2(static_cast<float>(shelfX + w), static_cast<float>(shelfY + h));
    shelfX += w + 1;
    shelfH = std::max(shelfH, h);
    ++atlas.version;
    return true;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint) {
    static const Glyph kNone{};
    if (!fontData) return kNone;
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return it->second;
    Glyph glyph;
    if (!BakeGlyph(codepoint, glyph)) {
        // Characters the font lacks (or that no longer fit) show as the replacement of the font, '?'.
        if (codepoint == U'?') return glyphs.emplace(codepoint, glyph).first->second;
        const Glyph fallback = GetGlyph(U'?');
        return glyphs.emplace(codepoint, fallback).first->second;
    }
    return glyphs.emplace(codepoint, glyph).first->second;
}

float Font::Kern(const Glyph& a, const Glyph& b) const {
    if (!fontData) return 0.0f;
    const int kern = stbtt_GetGlyphKernAdvance(&fontData->info, a.glyphIndex, b.glyphIndex);
    return static_cast<float>(kern) * emScale / kBakeSize;
}

void Font::BreakLines(const std::vector<char32_t>& text, float wrapWidthEm, std::vector<Line>& lines) {
    lines.clear();
    Line line;
    line.begin = 0;
    size_t lastSpace = SIZE_MAX;  // index of the last space on this line
    float widthAtSpace = 0.0f;
    const Glyph* prev = nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            line.end = i;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0.0f};
            lastSpace = SIZE_MAX;
            prev = nullptr;
            continue;
        }
        if (c == U'\r') continue;
        const Glyph& g = GetGlyph(c);
        const float kern = prev ? Kern(*prev, g) : 0.0f;
        const float next = line.width + kern + g.advance;
        if (wrapWidthEm > 0.0f && next > wrapWidthEm && c != U' ' && lastSpace != SIZE_MAX) {
            // Break at the last space: the space itself is dropped, the word moves down.
            Line done{line.begin, lastSpace, widthAtSpace};
            lines.push_back(done);
            line = Line{lastSpace + 1, lastSpace + 1, 0.0f};
            lastSpace = SIZE_MAX;
            prev = nullptr;
            for (size_t k = line.begin; k <= i; ++k) {
                if (text[k] == U'\r') continue;
                const Glyph& gk = GetGlyph(text[k]);
                line.width += (prev ? Kern(*prev, gk) : 0.0f) + gk.advance;
                prev = &gk;
            }
            continue;
        }
        if (c == U' ') {
            lastSpace = i;
            widthAtSpace = line.width;
        }
        line.width = next;
        prev = &g;
    }
    line.end = text.size();
    lines.push_back(line);
}

Vec2 Font::Measure(std::string_view text, float size, float wrapWidth) {
    if (!fontData || size <= 0.0f) return Vec2(0.0f);
    DecodeUtf8(text, codepoints);
    BreakLines(codepoints, wrapWidth > 0.0f ? wrapWidth / size : 0.0f, lineScratch);
    const auto& lines = lineScratch;
    float widest = 0.0f;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    return Vec2(widest * size, static_cast<float>(lines.size()) * lineHeightEm * size);
}

std::vector<GlyphQuad> Font::Layout(std::string_view text, float size, float boxW, float boxH,
                                    TextAlignment alignment, bool wrap) {
    std::vector<GlyphQuad> quads;
    Layout(text, size, boxW, boxH, alignment, wrap, quads);
    return quads;
}

void Font::Layout(std::string_view text, float size, float boxW, float boxH, TextAlignment alignment, bool wrap,
                  std::vector<GlyphQuad>& quads) {
    quads.clear();
    if (!fontData || size <= 0.0f) return;
    DecodeUtf8(text, codepoints);
    BreakLines(codepoints, wrap && boxW > 0.0f ? boxW / size : 0.0f, lineScratch);
    const auto& cps = codepoints;
    const auto& lines = lineScratch;
    const int a = static_cast<int>(alignment);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 top, 1 middle, 2 bottom
    const float blockH = static_cast<float>(lines.size()) * lineHeightEm * size;
    float top = boxH;                                  // top of the text block, y up
    if (row == 1) top = (boxH + blockH) * 0.5f;
    else if (row == 2) top = blockH;
    float baseline = top - ascentEm * size;
    for (const auto& line : lines) {
        const float w = line.width * size;
        float x = 0.0f;
        if (column == 1) x = (boxW - w) * 0.5f;
        else if (column == 2) x = boxW - w;
        const Glyph* prev = nullptr;
        for (size_t i = line.begin; i < line.end; ++i) {
            if (cps[i] == U'\r') continue;
            const Glyph& g = GetGlyph(cps[i]);
            if (prev) x += Kern(*prev, g) * size;
            if (g.visible) {
                quads.push_back(GlyphQuad{Vec2(x, baseline) + g.quadMin * size, Vec2(x, baseline) + g.quadMax * size,
                                          g.texelTopLeft, g.texelBottomRight});
            }
            x += g.advance * size;
            prev = &g;
        }
        baseline -= lineHeightEm * size;
    }
    // Into texture coordinates once every glyph is baked: a glyph baked on the way may have grown the atlas.
    const Vec2 perTexel = 1.0f / Vec2(static_cast<float>(atlas.width), static_cast<float>(atlas.height));
    for (GlyphQuad& q : quads) {
        q.uvTopLeft *= perTexel;
        q.uvBottomRight *= perTexel;
    }
}

float Font::FitSize(std::string_view text, float minSize, float maxSize, float boxW, float boxH, bool wrap) {
    if (maxSize < minSize) maxSize = minSize;
    auto fits = [&](float s) {
        const Vec2 m = Measure(text, s, wrap ? boxW : 0.0f);
        return m.x <= boxW + 1e-3f && m.y <= boxH + 1e-3f;
    };
    if (fits(maxSize)) return maxSize;
    if (!fits(minSize)) return minSize;
    float lo = minSize, hi = maxSize;  // fits(lo) holds, fits(hi) does not
    for (int i = 0; i < 20 && hi - lo > 0.01f; ++i) {
        const float mid = 0.5f * (lo + hi);
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace cw
