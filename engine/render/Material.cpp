/*
 * Stores a main colour plus named colours, and treats an empty name and "_Color" as aliases of the
 * main one. SetColor, GetColor and HasColor each apply that rule, and Loaded brings content into
 * line with it after the fields are read.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"
#include "engine/scene/Reflect.h"

CW_ENUM(cw::ShaderKind, "Lit", "Unlit", "Transparent", "Sky", "Text")

namespace cw {

void Material::SetColor(const std::string& property, Color value) {
    if (property.empty() || property == "_Color") {
        color = value;
    } else {
        colors_[property] = value;
    }
    // Raised on every call, even when the colour is unchanged; assigning color directly does not
    // raise it.
    ++version_;
}

Color Material::GetColor(const std::string& property) const {
    if (property.empty() || property == "_Color") return color;
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    // Unset properties read as white, the neutral value for every colour the shaders multiply with.
    return Color{1.0f, 1.0f, 1.0f, 1.0f};
}

// True for the main colour at all times; for other names it tells a stored white from GetColor's
// white default.
bool Material::HasColor(const std::string& property) const {
    return property.empty() || property == "_Color" || colors_.count(property) > 0;
}

void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("name", &Material::name);
    t.Field("shader", &Material::shader)
        .Says("unknown shader %v (one of \"Lit\", \"Unlit\", \"Transparent\", \"Sky\", \"Text\")");
    t.Field("color", &Material::color);
    t.Field("colors", &Material::colors_);
    t.Field("texture", &Material::mainTexture);
    t.Field("textureScale", &Material::textureScale_);
    t.Field("textureOffset", &Material::textureOffset);
}

bool Material::Loaded(Material& m, LoadContext&) {
    // "_Color" among the named colours is the main colour, as SetColor has it.
    for (const char* main : {"", "_Color"}) {
        if (auto it = m.colors_.find(main); it != m.colors_.end()) {
            m.color = it->second;
            // Erased because GetColor and SetColor never look up these names in the map. With both
            // present, "_Color" comes second and wins.
            m.colors_.erase(it);
        }
    }
    return true;
}

CW_REGISTER_ASSET(Material)

}  // namespace cw
