#pragma once
// A TrueType font baked into a signed-distance-field atlas, so one atlas draws crisp text at any size.
// Sizes are em sizes in the caller's units (canvas units for screen text, scene units for world text).
// Used by the screen interface's text labels and by the renderer's world text.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAlignment.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

// One glyph placed in a text box. Positions are in the box's local units with the origin at the box's
// bottom-left corner and y up; uvTopLeft / uvBottomRight address the atlas (v = 0 at its top row).
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvTopLeft, uvBottomRight;
};

class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Reads and prepares a TTF file. On failure returns nullptr and fills *error with what went wrong.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error);
    // The shared default font. If its file is missing the message is printed once and the returned font
    // has no glyphs (text measures as empty) so the game still runs.
    static const std::shared_ptr<Font>& Default();

    const UiTexture& Atlas() const { return atlas; }
    bool HasGlyphs() const { return fontData != nullptr; }

    float LineHeight(float size) const { return lineHeightEm * size; }
    float Ascent(float size) const { return ascentEm * size; }

    // Width of the widest line and height of all lines. With wrapWidth > 0 lines break at spaces to
    // stay within that width (a single word wider than it stays whole).
    Vec2 Measure(std::string_view text, float size, float wrapWidth = 0.0f);
    std::vector<GlyphQuad> Layout(std::string_view text, float size, float boxW, float boxH,
                                  TextAlignment alignment, bool wrap = false);
    // The same into `out` (cleared first): no allocation once `out` has grown, for per-frame drawing.
    void Layout(std::string_view text, float size, float boxW, float boxH, TextAlignment alignment, bool wrap,
                std::vector<GlyphQuad>& out);
    // The largest size in [minSize, maxSize] at which the text fits the box (minSize if none fits).
    float FitSize(std::string_view text, float minSize, float maxSize, float boxW, float boxH, bool wrap = false);

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    struct Glyph {
        Vec2 quadMin, quadMax;  // em units relative to the pen position on the baseline
        Vec2 texelTopLeft, texelBottomRight;  // in the atlas, whose height grows as it fills
        float advance = 0.0f;   // em units
        bool visible = false;
        int glyphIndex = 0;
    };
    struct Line {
        size_t begin = 0, end = 0;  // range in the code point list
        float width = 0.0f;         // em units
    };

    const Glyph& GetGlyph(char32_t codepoint);
    bool BakeGlyph(char32_t codepoint, Glyph& glyph);
    float Kern(const Glyph& a, const Glyph& b) const;
    void BreakLines(const std::vector<char32_t>& text, float wrapWidthEm, std::vector<Line>& lines);

    struct Data;
    std::unique_ptr<Data> fontData;
    std::unordered_map<char32_t, Glyph> glyphs;
    UiTexture atlas;
    float ascentEm = 0.8f, lineHeightEm = 1.2f;
    float emScale = 0.0f;  // stb_truetype scale for the bake size
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool atlasFullReported = false;
    // Scratch lists of Measure and Layout, kept so that laying out text every frame allocates nothing.
    std::vector<char32_t> codepoints;
    std::vector<Line> lineScratch;
};

}  // namespace cw
