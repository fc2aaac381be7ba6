/*
 * Builds sprites either by decoding a PNG at once or by describing a drawn shape whose pixels are
 * made on demand. Build chooses the path from the Source fields, reports what is wrong with them
 * through the load context and returns null when no sprite can be made. Both paths yield a sprite
 * with its own texture, starting at version 1.
 */
#include "engine/ui/Sprite.h"

#include "engine/scene/Reflect.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace cw {

CW_REGISTER_ASSET(Sprite)

std::shared_ptr<Sprite> Sprite::FromPngFile(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb_image deliver RGBA whatever the file holds. The channels
    // variable receives the file's own count, which is why the texture is given a literal 4 below.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = "cannot read PNG " + file + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<UiTexture>();
    sprite->texture->width = w;
    sprite->texture->height = h;
    sprite->texture->channels = 4;
    // Widening w first makes the whole product size_t, so a large picture does not overflow int.
    // The pixels are copied because stb's buffer is freed just after.
    sprite->texture->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    sprite->texture->version = 1;
    stbi_image_free(data);
    sprite->pixelSize = Vec2(static_cast<float>(w), static_cast<float>(h));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromShape(const SpriteShapeDesc& desc) {
    auto texture = std::make_shared<UiTexture>();
    if (!SpriteShapes::Describe(desc, *texture)) return nullptr;
    texture->version = 1;
    // The pixels are drawn when first asked for (by a renderer that lacks them): a screen never shown
    // costs nothing, and once uploaded they are let go again.
    texture->remake = [desc](const UiTexture& t) {
        // The callback outlives this call, so it holds its own copy of desc. Drawing into a
        // scratch texture means that only the pixels of t change, and a failed drawing leaves them
        // as they were.
        UiTexture again;
        if (SpriteShapes::Rasterize(desc, again)) t.pixels = std::move(again.pixels);
    };
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->pixelSize = Vec2(static_cast<float>(desc.width), static_cast<float>(desc.height));
    return sprite;
}

void Sprite::Source::Reflect(TypeBuilder<Source>& t) {
    // Any faulty field leaves the sprite out.
    const char* pixels = "expected a whole number of pixels from 2 to 4096";
    t.Field("size", &Source::size).Range(2, 4096).Says(pixels).Vital();
    t.Field("width", &Source::width).Range(2, 4096).Says(pixels).Vital();
    t.Field("height", &Source::height).Range(2, 4096).Says(pixels).Vital();
    t.Field("image", &Source::image).Vital();
    t.Field("shape", &Source::shape).Vital();
    t.Field("radius", &Source::radius).AtLeast(0).Says("expected a number of pixels, 0 or more").Vital();
    t.Field("outline", &Source::outline).AtLeast(0).Says("expected a number of pixels, 0 or more").Vital();
}

std::shared_ptr<Sprite> Sprite::Build(const Source& s, bool usable, LoadContext& ctx) {
    if (!usable) return nullptr;
    // An image path wins over a shape when both are given, and the size, radius and outline fields
    // are then ignored.
    if (!s.image.empty()) {
        std::string error;
        auto sprite = FromPngFile(Assets::Root() + "/" + s.image, &error);
        if (!sprite) ctx.ErrorAt("image", error);
        return sprite;
    }
    if (s.shape.empty()) {
        ctx.ErrorAt("shape", "a sprite needs an \"image\" path or a \"shape\" name");
        return nullptr;
    }
    if (!SpriteShapes::IsKnown(s.shape)) {
        std::string names;
        for (const auto& n : SpriteShapes::Names()) names += (names.empty() ? "" : ", ") + n;
        ctx.ErrorAt("shape", "unknown shape \"" + s.shape + "\" (expected one of " + names + ")");
        return nullptr;
    }
    SpriteShapeDesc desc;
    desc.shape = s.shape;
    // A side's own value beats size, which beats the default: size 64 with width 128 gives 128 by
    // 64.
    desc.width = s.width.value_or(s.size.value_or(desc.width));
    desc.height = s.height.value_or(s.size.value_or(desc.height));
    desc.radius = s.radius.value_or(desc.radius);
    desc.outline = s.outline.value_or(desc.outline);
    return FromShape(desc);
}

}  // namespace cw
