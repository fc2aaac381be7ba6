/*
 * Checks how colours, materials and textures are built from JSON, and how materials and textures
 * behave when made in code. Loading does not stop at a bad value: the fault goes to the shared
 * ContentErrors list and the object keeps a usable default, so the tests look at both the result
 * and the list. Tests that expect a count of zero need the list empty at their start, and the one
 * that loads several textures clears it between loads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reflect.h"
#include "tests/support/ContentFixture.h"

namespace cw {
namespace {

class RenderAssets : public test::ContentFixture {
protected:
    // Matches the whole field path, such as "colors._ColorTint" for a nested entry. An empty name
    // finds an error reported without a field, which is how a fault of the asset as a whole
    // appears.
    static bool Reported(const std::string& field) {
        for (const auto& e : ContentErrors::All()) {
            if (e.field == field) return true;
        }
        return false;
    }
};

TEST_F(RenderAssets, ColoursFromJson) {
    struct Case {
        const char* json;
        bool ok;
        Color c;
    };
    // Three components imply an alpha of 1. In the text form each pair of hex digits is a byte
    // over 255: 80 is 128 / 255, and a fourth pair, 40, is an alpha of 64 / 255. The faulty ones
    // are a component above 1, too few components, digits that are not hex, a colour's name, and a
    // bare number.
    const Case cases[] = {{"[1, 0.5, 0]", true, {1, 0.5f, 0, 1}},
                          {"[0, 0, 1, 0.25]", true, {0, 0, 1, 0.25f}},
                          {"\"#FF0080\"", true, {1, 0, 128 / 255.0f, 1}},
                          {"\"#00FF0040\"", true, {0, 1, 0, 64 / 255.0f}},
                          {"[2, 0, 0]", false, {}},
                          {"[1, 0]", false, {}},
                          {"\"#GG0000\"", false, {}},
                          {"\"red\"", false, {}},
                          {"7", false, {}}};
    for (const auto& c : cases) {
        LoadContext ctx;
        ctx.file = "colours.json";
        // No valid case yields this colour, so finding it afterwards proves that a faulty value
        // left all four components alone, with no half-written result.
        Color v{0.25f, 0.25f, 0.25f, 0.25f};
        FieldTraits<Color>::Load(v, nlohmann::json::parse(c.json), ctx);
        EXPECT_EQ(ctx.faults == 0, c.ok) << c.json;
        const Color want = c.ok ? c.c : Color{0.25f, 0.25f, 0.25f, 0.25f};  // a faulty value changes nothing
        EXPECT_NEAR(v.r, want.r, 1e-6) << c.json;
        EXPECT_NEAR(v.g, want.g, 1e-6) << c.json;
        EXPECT_NEAR(v.b, want.b, 1e-6) << c.json;
        EXPECT_NEAR(v.a, want.a, 1e-6) << c.json;
    }
}

TEST_F(RenderAssets, MaterialReadsEveryField) {
    const auto j = nlohmann::json::parse(R"({"kind": "material", "shader": "Transparent", "color": [0.5, 0.5, 1, 0.5],
        "colors": {"_Color2": "#102030"}, "textureScale": [1, 20], "textureOffset": [0.5, 0]})");
    const auto m = AssetFromJson<Material>(j, "content/Materials/Glass.json");
    EXPECT_EQ(ContentErrors::Count(), 0u);
    EXPECT_EQ(m->shader, ShaderKind::Transparent);
    EXPECT_TRUE(m->IsTransparent());
    // The empty name and "_Color" both mean the main colour, the one from "color"; other names
    // look in "colors".
    EXPECT_FLOAT_EQ(m->GetColor("").a, 0.5f);
    EXPECT_FLOAT_EQ(m->GetColor("_Color").b, 1.0f);
    // The middle pair of "#102030" is hex 20, which is 32.
    EXPECT_NEAR(m->GetColor("_Color2").g, 32 / 255.0f, 1e-6);
    EXPECT_EQ(m->TextureScale(), Vec2(1, 20));
    EXPECT_EQ(m->textureOffset, Vec2(0.5f, 0));
}

TEST_F(RenderAssets, BadMaterialFieldsAreReportedAndKeepDefaults) {
    // All five fields are wrong, and all five must be reported from one load, so a fault in one
    // field may not end the reading of the rest.
    const auto j = nlohmann::json::parse(R"({"kind": "material", "shader": "Shiny", "color": "blue",
        "colors": {"_ColorTint": [1, 1]}, "textureScale": 3, "texture": 5})");
    const auto m = AssetFromJson<Material>(j, "content/Materials/Bad.json");
    EXPECT_TRUE(Reported("shader"));
    EXPECT_TRUE(Reported("color"));
    EXPECT_TRUE(Reported("colors._ColorTint"));
    EXPECT_TRUE(Reported("textureScale"));
    EXPECT_TRUE(Reported("texture"));
    EXPECT_EQ(m->shader, ShaderKind::Lit);
    EXPECT_EQ(m->color, (Color{1, 1, 1, 1}));
    // A named colour that fails to load is not stored at all, so asking for it later gives the
    // default white.
    EXPECT_FALSE(m->HasColor("_ColorTint"));
    EXPECT_EQ(m->TextureScale(), Vec2(1, 1));
    for (const auto& e : ContentErrors::All()) EXPECT_EQ(e.file, "content/Materials/Bad.json");
}

TEST_F(RenderAssets, NamedColoursDefaultToWhiteAndMainColourHasTwoNames) {
    Material m;
    EXPECT_EQ(m.GetColor("_ColorTint"), (Color{1, 1, 1, 1}));
    // The version has to rise with a change of colour, so that whoever remembers an older number
    // can tell that the material is different now.
    const uint64_t v = m.Version();
    m.SetColor("_Color", Color{0.2f, 0.3f, 0.4f, 1});
    EXPECT_EQ(m.GetColor(""), (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_GT(m.Version(), v);
    m.SetColor("_ColorTint", Color{0, 1, 0, 1});
    EXPECT_TRUE(m.HasColor("_ColorTint"));
    // Setting another named colour leaves the main one as it was.
    EXPECT_EQ(m.color, (Color{0.2f, 0.3f, 0.4f, 1}));
}

TEST_F(RenderAssets, ProceduralTextures) {
    // Two cells across 8 pixels are 4 pixels each: x = 7 lies in the second cell, and (7, 7) is
    // one cell over and one down, back to the first colour.
    const auto checker = Texture::Checker(8, 2, Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
    ASSERT_EQ(checker->pixels.size(), 8u * 8u * 4u);
    // Pixels are stored row by row, four bytes each in the order red, green, blue, alpha: (7, 7)
    // starts at (7 * 8 + 7) * 4 = 252.
    auto px = [](const Texture& t, int x, int y) { return &t.pixels[(static_cast<size_t>(y) * t.width + x) * 4]; };
    EXPECT_EQ(px(*checker, 0, 0)[0], 255);
    EXPECT_EQ(px(*checker, 7, 0)[2], 255);  // the next cell across is the other colour
    EXPECT_EQ(px(*checker, 7, 7)[0], 255);
    const auto stripes = Texture::Stripes(8, 2, Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, true);
    EXPECT_EQ(px(*stripes, 0, 5)[0], 255);
    EXPECT_EQ(px(*stripes, 2, 5)[0], 0);
    const auto noise = Texture::NoiseTint(32, 4, Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, 3);
    // The bounds start at the wrong ends so that the first pixel sets both; a flat picture would
    // leave them equal. Red alone is enough, as the tint runs between black and white.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < noise->pixels.size(); i += 4) {
        lo = std::min<int>(lo, noise->pixels[i]);
        hi = std::max<int>(hi, noise->pixels[i]);
    }
    EXPECT_LT(lo, hi);  // it varies
    // Same seed, same texture.
    EXPECT_EQ(Texture::NoiseTint(32, 4, Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, 3)->pixels, noise->pixels);
}

TEST_F(RenderAssets, TextureJsonErrorsGiveAVisibleFallback) {
    struct Case {
        const char* json;
        const char* field;
    };
    const Case cases[] = {{R"({"procedural": "plaid"})", "procedural"},
                          {R"({"procedural": "checker", "cells": 0})", "cells"},
                          {R"({"procedural": "noise", "scale": 1000})", "scale"},
                          {R"({"file": "Textures/NoSuchImage.png"})", "file"},
                          {R"({"repeat": 1, "procedural": "solid"})", "repeat"},
                          {R"({})", ""}};
    for (const auto& c : cases) {
        // Without this a report from an earlier case could satisfy a later one, since "procedural"
        // or "file" would still be in the list.
        ContentErrors::Clear();
        const auto t = AssetFromJson<Texture>(nlohmann::json::parse(c.json), "content/Textures/T.json");
        // Even a faulty description has to give a texture with pixels, so that what uses it need
        // not handle a null.
        ASSERT_TRUE(t) << c.json;
        EXPECT_GT(t->width, 0);
        EXPECT_TRUE(Reported(c.field)) << c.json;
    }
    ContentErrors::Clear();
    const auto ok = AssetFromJson<Texture>(nlohmann::json::parse(R"({"procedural": "checker", "size": 16, "cells": 4,
        "colorA": [1,1,1], "colorB": [0,0,0], "smooth": false})"), "x.json");
    EXPECT_EQ(ContentErrors::Count(), 0u);
    EXPECT_EQ(ok->width, 16);
    EXPECT_FALSE(ok->smooth);
}

}  // namespace
}  // namespace cw
