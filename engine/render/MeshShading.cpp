/*
 * Turns a material and the scene's shadow and fog switches into a set of shader flags, and
 * converts such a set from its index or into preprocessor lines.
 */
#include "engine/render/MeshShading.h"

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace cw {

// Inverse of Index(), so the bit values must match there: 13 = 1 + 4 + 8 gives lit, textured and
// fogged without shadows.
MeshShading MeshShading::FromIndex(int index) {
    MeshShading s;
    s.lit = (index & 1) != 0;
    s.shadowed = (index & 2) != 0;
    s.textured = (index & 4) != 0;
    s.fog = (index & 8) != 0;
    return s;
}

std::string MeshShading::Defines() const {
    std::string out;
    if (lit) out += "#define CW_LIT\n";
    if (shadowed) out += "#define CW_SHADOWED\n";
    if (textured) out += "#define CW_TEXTURED\n";
    if (fog) out += "#define CW_FOG\n";
    return out;
}

MeshShading ChooseMeshShading(const Material& material, bool receiveShadows, bool shadowsOn, bool fogOn) {
    MeshShading s;
    s.lit = material.shader == ShaderKind::Lit || material.shader == ShaderKind::Transparent;
    s.shadowed = s.lit && receiveShadows && shadowsOn;
    // A missing or empty texture draws as white, which leaves the colour as it is.
    s.textured = material.mainTexture && material.mainTexture->HasPixels();
    s.fog = fogOn;
    return s;
}

}  // namespace cw
