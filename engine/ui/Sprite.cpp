#include "engine/ui/Sprite.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace cw {

CW_REGISTER_ASSET(Sprite)

std::shared_ptr<Sprite> Sprite::FromPngFile(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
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
    sprite->texture->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    sprite->texture->version = 1;
    stbi_image_free(data);
    sprite->pixelSize = Vec2(static_cast<float>(w), static_cast<float>(h));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromShape(const SpriteShapeDesc& desc) {
    auto texture = std::make_shared<UiTexture>();
    if (!SpriteShapes::Rasterize(desc, *texture)) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->pixelSize = Vec2(static_cast<float>(desc.width), static_cast<float>(desc.height));
    return sprite;
}

namespace {

bool ReadInt(const nlohmann::json& j, const char* key, int& out, AssetContext& ctx) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number_integer() || j[key].get<int>() < 2 || j[key].get<int>() > 4096) {
        ctx.Error(key, "expected a whole number of pixels from 2 to 4096");
        return false;
    }
    out = j[key].get<int>();
    return true;
}

bool ReadFloat(const nlohmann::json& j, const char* key, float& out, AssetContext& ctx) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || j[key].get<float>() < 0.0f) {
        ctx.Error(key, "expected a number of pixels, 0 or more");
        return false;
    }
    out = j[key].get<float>();
    return true;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
    if (j.contains("image")) {
        if (!j["image"].is_string()) {
            ctx.Error("image", "expected the path of a PNG file under the content folder");
            return nullptr;
        }
        std::string error;
        auto sprite = FromPngFile(Assets::Root() + "/" + j["image"].get<std::string>(), &error);
        if (!sprite) ctx.Error("image", error);
        return sprite;
    }
    if (!j.contains("shape") || !j["shape"].is_string()) {
        ctx.Error("shape", "a sprite needs an \"image\" path or a \"shape\" name");
        return nullptr;
    }
    SpriteShapeDesc desc;
    desc.shape = j["shape"].get<std::string>();
    if (!SpriteShapes::IsKnown(desc.shape)) {
        std::string names;
        for (const auto& n : SpriteShapes::Names()) names += (names.empty() ? "" : ", ") + n;
        ctx.Error("shape", "unknown shape \"" + desc.shape + "\" (expected one of " + names + ")");
        return nullptr;
    }
    if (j.contains("size")) {
        if (!ReadInt(j, "size", desc.width, ctx)) return nullptr;
        desc.height = desc.width;
    }
    if (!ReadInt(j, "width", desc.width, ctx) || !ReadInt(j, "height", desc.height, ctx) ||
        !ReadFloat(j, "radius", desc.radius, ctx) || !ReadFloat(j, "outline", desc.outline, ctx)) {
        return nullptr;
    }
    return FromShape(desc);
}

}  // namespace cw
