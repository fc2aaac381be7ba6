#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/render/RenderJson.h"
#include "engine/render/Texture.h"

namespace cw {

void Material::SetColor(const std::string& property, Color value) {
    if (property.empty() || property == "_Color") {
        color = value;
    } else {
        colors_[property] = value;
    }
    ++version_;
}

Color Material::GetColor(const std::string& property) const {
    if (property.empty() || property == "_Color") return color;
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    // Unset properties read as white, the neutral value for every colour the shaders multiply with.
    return Color{1.0f, 1.0f, 1.0f, 1.0f};
}

bool Material::HasColor(const std::string& property) const {
    return property.empty() || property == "_Color" || colors_.count(property) > 0;
}

std::shared_ptr<Material> Material::LoadAsset(const nlohmann::json& json, AssetContext& context) {
    return FromJson(json, context.file);
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, const std::string& file) {
    auto m = std::make_shared<Material>();
    if (!json.is_object()) {
        ContentErrors::Report(file, "", "a material must be a JSON object");
        return m;
    }
    std::string error;
    if (auto it = json.find("name"); it != json.end() && it->is_string()) m->name = it->get<std::string>();
    if (auto it = json.find("shader"); it != json.end()) {
        static const std::pair<const char*, ShaderKind> kinds[] = {{"Lit", ShaderKind::Lit},
                                                                   {"Unlit", ShaderKind::Unlit},
                                                                   {"Transparent", ShaderKind::Transparent},
                                                                   {"Sky", ShaderKind::Sky},
                                                                   {"Text", ShaderKind::Text}};
        bool found = false;
        if (it->is_string()) {
            for (const auto& [n, k] : kinds) {
                if (it->get<std::string>() == n) {
                    m->shader = k;
                    found = true;
                }
            }
        }
        if (!found) {
            ContentErrors::Report(file, "shader", "unknown shader " + it->dump() +
                                                      " (one of \"Lit\", \"Unlit\", \"Transparent\", \"Sky\", \"Text\")");
        }
    }
    if (auto it = json.find("color"); it != json.end()) {
        if (auto c = ColorFromJson(*it, &error)) m->color = *c;
        else ContentErrors::Report(file, "color", error);
    }
    if (auto it = json.find("colors"); it != json.end()) {
        if (!it->is_object()) {
            ContentErrors::Report(file, "colors", "expected an object of named colours");
        } else {
            for (auto c = it->begin(); c != it->end(); ++c) {
                if (auto v = ColorFromJson(c.value(), &error)) m->SetColor(c.key(), *v);
                else ContentErrors::Report(file, "colors." + c.key(), error);
            }
        }
    }
    if (auto it = json.find("texture"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) {
            ContentErrors::Report(file, "texture", "expected a texture asset path");
        } else {
            m->mainTexture = Assets::Load<Texture>(it->get<std::string>());
            if (!m->mainTexture) ContentErrors::Report(file, "texture", Assets::WhyNotLoaded(it->get<std::string>(), Texture::kAssetKind));
        }
    }
    if (auto it = json.find("textureScale"); it != json.end()) {
        if (auto v = Vec2FromJson(*it, &error)) m->SetTextureScale(*v);
        else ContentErrors::Report(file, "textureScale", error);
    }
    if (auto it = json.find("textureOffset"); it != json.end()) {
        if (auto v = Vec2FromJson(*it, &error)) m->textureOffset = *v;
        else ContentErrors::Report(file, "textureOffset", error);
    }
    return m;
}

CW_REGISTER_ASSET(Material)

}  // namespace cw
