#pragma once
// Which parts of the mesh shader a draw runs (CPU only, no GL). The renderer builds one program per
// combination and picks it per draw: a software GL driver runs both sides of every branch in a shader,
// so a flag tested inside the shader would still pay for the shadow taps, the texture fetch and the fog
// of every pixel. Parts left out are exactly those whose result would not change the pixel.
#include <string>

namespace cw {

class Material;

struct MeshShading {
    bool lit = true;        // sun and ambient light; otherwise the colour as it is
    bool shadowed = false;  // the shadow map darkens the sunlight (lit only)
    bool textured = false;  // the material has a texture; otherwise its colour alone
    bool fog = false;       // distance fog into the horizon colour

    static constexpr int kCount = 16;
    int Index() const { return (lit ? 1 : 0) | (shadowed ? 2 : 0) | (textured ? 4 : 0) | (fog ? 8 : 0); }
    static MeshShading FromIndex(int index);
    // Whether a program is built for this combination (shadows fall only on lit surfaces).
    bool Valid() const { return lit || !shadowed; }
    // The preprocessor lines that select it in the shaders' source, one "#define CW_..." each.
    std::string Defines() const;
    bool operator==(const MeshShading&) const = default;
};

// The shading of one draw of `material`.
MeshShading ChooseMeshShading(const Material& material, bool receiveShadows, bool shadowsOn, bool fogOn);

}  // namespace cw
