/*
 * Checks the way from text to drawable glyphs, and the shapes drawn for sprites. UTF-8 is decoded,
 * glyphs are baked into a one-channel distance-field atlas, and text is measured, wrapped, aligned
 * and fitted against that font. Tests that go through DefaultFont share one font and its atlas,
 * while the growth test loads its own. Shape sprites are described by a SpriteShapeDesc and
 * rasterized into a UiTexture, either at once or when a pixel is first read.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteShapes.h"
#include "engine/ui/Utf8.h"

namespace cw {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; without glyphs the
// failure is recorded and the test carries on.
Font& DefaultFont() {
    const auto& f = Font::Default();
    EXPECT_TRUE(f->HasGlyphs()) << "install fonts-dejavu-core";
    return *f;
}

TEST(Utf8Test, DecodesAndReplacesBrokenSequences) {
    // C3 97 decodes as (3 << 6) | 0x17 = 0xD7. A broken sequence costs only its own bytes: FF
    // becomes one U+FFFD and the b after it survives, while C0 AF gives one replacement for each
    // byte.
    struct Case {
        // Some literals are split in two because a hex escape takes every hex digit that follows
        // it: \x97 directly before 2 would be read as \x972.
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"abc", U"abc"},
        {"x\xC3\x97" "2", U"x\u00D72"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF" "b", U"a\uFFFDb"},
        {"\xC3", U"\uFFFD"},          // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},  // overlong form
    };
    for (const auto& c : cases) {
        const auto got = DecodeUtf8(c.text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.expected) << c.text;
    }
}

TEST(FontTest, AtlasIsADistanceField) {
    Font& f = DefaultFont();
    const UiTexture& atlas = f.Atlas();
    EXPECT_EQ(atlas.channels, 1);
    ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height);
    int inside = 0, edge = 0;
    for (uint8_t v : atlas.pixels) {
        inside += v > 160;  // more than 2 pixels inside an outline at the bake size
        // Values in the middle of the range, 101 to 155. An atlas of plain on and off texels would
        // have none.
        edge += v > 100 && v < 156;
    }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(edge, 1000);
}

// The atlas starts short and grows in height as glyphs are baked; a glyph placed before the growth keeps
// its texels, so text laid out after it samples exactly what it did before.
TEST(FontTest, AtlasGrowsAndKeepsTheGlyphsItHolds) {
    std::string error;
    // Loaded separately because other tests may already have grown the default font's atlas, and
    // this one needs the starting height.
    auto font = Font::Load(Font::kDefaultPath, &error);
    ASSERT_TRUE(font) << error << " (install fonts-dejavu-core)";
    // Kept as a reference, so the later reads of height and pixels see the grown atlas.
    const UiTexture& atlas = font->Atlas();
    ASSERT_LT(atlas.height, atlas.width) << "printable ASCII should not need the whole square";
    auto texelsOf = [&](const char* text) {
        const auto quads = font->Layout(text, 10.0f, 100.0f, 100.0f, TextAlignment::TopLeft);
        EXPECT_EQ(quads.size(), 1u);
        const Vec2 size(static_cast<float>(atlas.width), static_cast<float>(atlas.height));
        // UVs are fractions of the atlas, so they change when it grows; multiplied by the current
        // size they give texels, which must not. Row 64 is v = 0.25 in a height of 256 and 0.125
        // in one of 512, and both give 64 back.
        return quads.empty() ? glm::vec4(0.0f) : glm::vec4(quads[0].uvTopLeft * size, quads[0].uvBottomRight * size);
    };
    const glm::vec4 before = texelsOf("W");
    const int startHeight = atlas.height;
    auto pixelsIn = [&](const glm::vec4& r) {
        std::vector<uint8_t> out;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.w); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.z); ++x) out.push_back(atlas.Alpha(x, y));
        }
        return out;
    };
    const std::vector<uint8_t> pixelsBefore = pixelsIn(before);
    // Two empty reads would compare equal and prove nothing.
    ASSERT_FALSE(pixelsBefore.empty());
    // Greek and Cyrillic letters until the atlas has grown.
    for (char32_t c = 0x391; c < 0x4FF && atlas.height == startHeight; ++c) {
        // Two-byte UTF-8: 110xxxxx 10xxxxxx.
        const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0};
        // Called only for its side effect: measuring a character not met before bakes its glyph.
        // 0x391, for example, becomes the bytes CE 91. The two-byte form reaches 0x7FF, well above
        // the loop's end.
        font->Measure(bytes, 10.0f);
    }
    ASSERT_GT(atlas.height, startHeight);
    EXPECT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height);
    EXPECT_EQ(texelsOf("W"), before);
    EXPECT_EQ(pixelsIn(before), pixelsBefore);
}

TEST(FontTest, MeasureScalesWithSizeAndCountsLines) {
    Font& f = DefaultFont();
    const Vec2 a = f.Measure("Level 12", 40.0f);
    const Vec2 b = f.Measure("Level 12", 80.0f);
    EXPECT_GT(a.x, 0.0f);
    EXPECT_NEAR(b.x, a.x * 2.0f, 1e-3f);
    EXPECT_NEAR(f.Measure("one\ntwo", 40.0f).y, 2.0f * f.LineHeight(40.0f), 1e-3f);
    // Wrapping at a width narrower than the text makes more lines.
    EXPECT_GT(f.Measure("tap to start the level", 40.0f, 200.0f).y, f.LineHeight(40.0f) * 1.5f);
    EXPECT_EQ(f.Measure("", 40.0f).x, 0.0f);
}

TEST(FontTest, LayoutAlignsInTheBox) {
    Font& f = DefaultFont();
    struct Case {
        TextAlignment alignment;
        float expectLeft, expectRight;  // -1 = do not check
    };
    const float w = f.Measure("358", 50.0f).x;
    const Case cases[] = {
        {TextAlignment::Left, 0.0f, -1.0f},
        {TextAlignment::Right, -1.0f, 500.0f},
        {TextAlignment::Center, (500.0f - w) * 0.5f, -1.0f},
    };
    for (const auto& c : cases) {
        const auto quads = f.Layout("358", 50.0f, 500.0f, 100.0f, c.alignment);
        // One quad for each of the three characters.
        ASSERT_EQ(quads.size(), 3u);
        // Glyph boxes include the distance-field margin, so compare with a tolerance of that margin.
        const float margin = 50.0f * 10.0f / 48.0f;
        if (c.expectLeft >= 0.0f) {
            EXPECT_NEAR(quads.front().min.x, c.expectLeft, margin);
        }
        if (c.expectRight >= 0.0f) {
            EXPECT_NEAR(quads.back().max.x, c.expectRight, margin);
        }
        // Each glyph must at least overlap the box's height of 0 to 100.
        for (const auto& q : quads) {
            EXPECT_GT(q.max.y, 0.0f);
            EXPECT_LT(q.min.y, 100.0f);
        }
    }
    const auto top = f.Layout("A", 30.0f, 300.0f, 300.0f, TextAlignment::TopLeft);
    const auto bottom = f.Layout("A", 30.0f, 300.0f, 300.0f, TextAlignment::BottomLeft);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    // y grows upwards here: top-aligned text lies in the upper third of the 300-unit box and
    // bottom-aligned text in the lower third.
    EXPECT_GT(top[0].min.y, 200.0f);
    EXPECT_LT(bottom[0].max.y, 100.0f);
}

TEST(FontTest, AutoSizeFitsWithinTheMaximum) {
    Font& f = DefaultFont();
    struct Case {
        const char* text;
        float boxW, boxH;
        bool wrap;
    } cases[] = {
        {"+1", 400, 200, false},
        {"x10.0", 100, 60, false},
        {"a much longer message than the box", 300, 80, false},
        {"a much longer message than the box", 300, 200, true},
        {"3s\n2s", 200, 100, false},
    };
    for (const auto& c : cases) {
        const float size = f.FitSize(c.text, 4.0f, 120.0f, c.boxW, c.boxH, c.wrap);
        EXPECT_LE(size, 120.0f) << c.text;
        EXPECT_GE(size, 4.0f) << c.text;
        // Measured with the same wrapping that FitSize used; a width of 0 stands for unwrapped
        // text.
        const Vec2 m = f.Measure(c.text, size, c.wrap ? c.boxW : 0.0f);
        EXPECT_LE(m.x, c.boxW + 0.01f) << c.text;
        EXPECT_LE(m.y, c.boxH + 0.01f) << c.text;
        // At the maximum there may be room to spare, so the check for a larger size applies only
        // below it.
        if (size < 120.0f) {
            // One step larger no longer fits: the search found the largest size, not just any.
            const Vec2 bigger = f.Measure(c.text, size + 0.5f, c.wrap ? c.boxW : 0.0f);
            EXPECT_TRUE(bigger.x > c.boxW || bigger.y > c.boxH) << c.text;
        }
    }
    EXPECT_FLOAT_EQ(f.FitSize("+1", 4.0f, 9.0f, 400, 200), 9.0f);  // short text takes the maximum
}

TEST(FontTest, MissingFileGivesAMessageNotAFont) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // A file that exists but holds no font, so this fails in parsing and not in opening.
    EXPECT_EQ(Font::Load(CW_SOURCE_DIR "/CMakeLists.txt", &error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

TEST(SpriteShapesTest, EveryShapeHasAnInsideAndAnOutside) {
    // Goes through the listed names, so a shape added to the list is tested without a change here.
    for (const std::string& name : SpriteShapes::Names()) {
        SpriteShapeDesc d;
        d.shape = name;
        d.width = d.height = 64;
        d.radius = 16;
        UiTexture t;
        ASSERT_TRUE(SpriteShapes::Rasterize(d, t)) << name;
        ASSERT_TRUE(t.coverage) << name;
        ASSERT_EQ(t.pixels.size(), static_cast<size_t>(t.width) * t.height) << name << ": one byte a pixel";
        int opaque = 0, clear = 0;
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                opaque += t.Alpha(x, y) == 255;
                clear += t.Alpha(x, y) == 0;
            }
        }
        EXPECT_GT(opaque, 64) << name;
        EXPECT_GT(clear, 64) << name;
        // Distances are positive outside a shape and negative inside, as the star's centre shows
        // below. (0.5, 0.5) is the middle of pixel (0, 0).
        EXPECT_GT(SpriteShapes::Distance(d, 0.5f, 0.5f), 0.0f) << name << ": the corner pixel is outside";
    }
    SpriteShapeDesc star{"star", 64, 64, 0, 0};
    EXPECT_LT(SpriteShapes::Distance(star, 32, 32), 0.0f);
    UiTexture t;
    EXPECT_FALSE(SpriteShapes::Rasterize(SpriteShapeDesc{"teapot", 64, 64, 0, 0}, t));
    EXPECT_FALSE(SpriteShapes::Rasterize(SpriteShapeDesc{"circle", 0, 64, 0, 0}, t));
}

// A shape sprite is drawn only when its pixels are first asked for; reading its alpha asks.
TEST(SpriteShapesTest, ShapeSpriteIsDrawnWhenFirstRead) {
    auto sprite = Sprite::FromShape(SpriteShapeDesc{"circle", 32, 32, 0, 0});
    ASSERT_NE(sprite, nullptr);
    const UiTexture& t = *sprite->texture;
    // Has to come before any call to Alpha, since the first one fills pixels.
    EXPECT_TRUE(t.pixels.empty());
    EXPECT_EQ(t.Alpha(16, 16), 255) << "the middle of the circle";
    EXPECT_EQ(t.Alpha(0, 0), 0) << "the corner";
    EXPECT_EQ(t.pixels.size(), static_cast<size_t>(32 * 32));
    // An unknown shape is refused when the sprite is made, without waiting for the first read.
    EXPECT_EQ(Sprite::FromShape(SpriteShapeDesc{"teapot", 32, 32, 0, 0}), nullptr);
}

}  // namespace
}  // namespace cw
