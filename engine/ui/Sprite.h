#pragma once
// A picture for screen images: a texture and the part of it to show.
// Content form (kind "sprite"), either a PNG under the content folder or a drawn shape:
//   { "kind": "sprite", "image": "Sprites/Coin.png" }
//   { "kind": "sprite", "shape": "roundedRect", "width": 256, "height": 96, "radius": 40, "outline": 0 }
// Shapes: see SpriteShapes.h.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Assets.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/SpriteShapes.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

class Sprite : public Asset {
    CW_ASSET(Sprite, "sprite")
   public:
    std::shared_ptr<UiTexture> texture;
    ImageUv uv;
    Vec2 pixelSize{0.0f};

    // What a sprite file says; a size left out is the shape's own default.
    struct Source {
        std::string image;
        std::string shape;
        std::optional<int32_t> size, width, height;
        std::optional<float> radius, outline;
        static void Reflect(TypeBuilder<Source>& t);
    };
    static std::shared_ptr<Sprite> Build(const Source& source, bool usable, LoadContext& ctx);
    // nullptr and *error filled when the file is missing or not a readable image.
    static std::shared_ptr<Sprite> FromPngFile(const std::string& file, std::string* error);
    static std::shared_ptr<Sprite> FromShape(const SpriteShapeDesc& desc);
};

}  // namespace cw
