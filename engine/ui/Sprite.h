#pragma once
// A picture for screen images: a texture and the part of it to show.
// Content form (kind "sprite"), either a PNG under the content folder or a drawn shape:
//   { "kind": "sprite", "image": "Sprites/Coin.png" }
//   { "kind": "sprite", "shape": "roundedRect", "width": 256, "height": 96, "radius": 40, "outline": 0 }
// Shapes: see SpriteShapes.h.
#include <memory>
#include <string>

#include "engine/scene/Assets.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/SpriteShapes.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

class Sprite : public Asset {
    CW_ASSET(Sprite, "sprite")
    CW_ASSET_FIELDS("image", "shape", "size", "width", "height", "radius", "outline")
   public:
    std::shared_ptr<UiTexture> texture;
    ImageUv uv;
    Vec2 pixelSize{0.0f};

    static std::shared_ptr<Sprite> LoadAsset(const nlohmann::json& j, AssetContext& context);
    // nullptr and *error filled when the file is missing or not a readable image.
    static std::shared_ptr<Sprite> FromPngFile(const std::string& file, std::string* error);
    static std::shared_ptr<Sprite> FromShape(const SpriteShapeDesc& desc);
};

}  // namespace cw
