#pragma once
// How a surface is drawn: a shader, a main colour, named colour properties and a main texture with scale
// and offset. Materials are shared by pointer; a renderer makes private copies on first access to its
// materials (MeshRenderer::Materials), so changing one object's look leaves the others alone.
//
// Colour properties the shaders read: "_Color" (the main colour, also ""), "_ColorTint" (multiplies the
// main colour on lit and unlit surfaces; white when unset) and "_Color2" (the sky's horizon colour).
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class Texture;

enum class ShaderKind { Lit, Unlit, Transparent, Sky, Text };

class Material : public Asset {
    CW_ASSET(Material, "material")

   public:
    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Texture> mainTexture;
    Vec2 textureOffset{0.0f, 0.0f};

    Material() = default;
    explicit Material(ShaderKind kind, Color mainColor = {1.0f, 1.0f, 1.0f, 1.0f}) : shader(kind), color(mainColor) {}

    // "" and "_Color" address the main colour.
    void SetColor(const std::string& property, Color value);
    Color GetColor(const std::string& property) const;
    bool HasColor(const std::string& property) const;
    const std::map<std::string, Color>& Colors() const { return colors_; }

    void SetTextureScale(Vec2 scale) { textureScale_ = scale; ++version_; }
    Vec2 TextureScale() const { return textureScale_; }

    // Transparent surfaces are blended back to front after every opaque one.
    bool IsTransparent() const { return shader == ShaderKind::Transparent || shader == ShaderKind::Text; }

    // Changes with every edit made through the setters (the renderer's batches key on pointer, not this).
    uint64_t Version() const { return version_; }

    // Content: {"kind": "material", "shader": "Lit", "color": [r, g, b, a] (0..1) or "#RRGGBB[AA]",
    // "colors": {"_Color2": [...]}, "texture": "Textures/Checker" (a texture asset), "textureScale": [x, y],
    // "textureOffset": [x, y]}. A faulty field is reported with the file and field and keeps its default.
    static void Reflect(TypeBuilder<Material>& t);
    static bool Loaded(Material& m, LoadContext& ctx);

private:
    std::map<std::string, Color> colors_;
    Vec2 textureScale_{1.0f, 1.0f};
    uint64_t version_ = 1;
};

}  // namespace cw
