/*
 * Holds the GLSL text for four vertex and fragment pairs: meshes, shadow depth, sky and sprites.
 * The shadow pair fills the depth map that the mesh fragment shader later samples, so both must be
 * given the same uLightViewProj. Attribute locations are fixed in the text and have to agree with
 * the vertex arrays set up in C++. Each string begins with #version straight after the opening
 * bracket, because GLSL ES accepts that directive only on the first line. Including the header
 * gives these const pointers external linkage.
 */
#include "engine/render/gl/Shaders.h"

namespace cw::shaders {

const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;  // the material's colour times its tint, per instance
uniform mat4 uViewProj;
uniform vec4 uTexST;
// Two values where four would do, and no light-space position: the software renderer keeps every
// value passed on, for each triangle, until the frame is drawn.
out vec4 vWorldU;      // world position, texture u
out vec4 vNormalV;     // normal, texture v
flat out vec4 vColor;  // one colour per instance: nothing to interpolate
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose times the determinant: it keeps normals right under
    // non-uniform scale for a fraction of the cost of inverse(); the sign of the determinant keeps them
    // facing out on mirrored objects, and the fragment shader normalises.
    vec3 c0 = aModel0.xyz, c1 = aModel1.xyz, c2 = aModel2.xyz;
    mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    vec2 uv = aUv * uTexST.xy + uTexST.zw;
    vNormalV = vec4(cof * aNormal * sign(dot(c0, cross(c1, c2))), uv.y);
    vWorldU = vec4(world.xyz, uv.x);
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// ShadowAt returns the lit share, 1 meaning no shadow, and treats points outside the light's box
// as lit. The depth bias grows from 0.0008 on surfaces facing the light to 0.0033 on edge-on ones,
// which would otherwise shadow themselves. uShadowMap needs a texture in comparison mode, as
// ShadowMap::Create sets up. The roll-off turns a channel of 1.0 into about 0.963 and approaches 1
// without passing it. Fog also applies to unlit materials, and its start and end must differ while
// it is on.
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec4 vWorldU;
in vec4 vNormalV;
flat in vec4 vColor;
uniform mat4 uLightViewProj;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadowed;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uExposure;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
out vec4 oColor;

float ShadowAt(vec3 world, vec3 n) {
    vec4 light = uLightViewProj * vec4(world, 1.0);
    vec3 p = light.xyz / light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ndl = clamp(dot(n, -uLightDir), 0.0, 1.0);
    float bias = 0.0008 + 0.0025 * (1.0 - ndl);
    float o = uShadowTexel * 0.75;
    // Four bilinear comparisons: a soft 4x4-texel edge for the cost of four taps.
    float s = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(o, -o), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-o, o), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(o, o), p.z - bias));
    return s * 0.25;
}

void main() {
    vec3 world = vWorldU.xyz;
    vec4 base = vColor * texture(uTex, vec2(vWorldU.w, vNormalV.w));
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormalV.xyz);
        float ndl = clamp(dot(n, -uLightDir), 0.0, 1.0);
        float shadow = 1.0;
        if (uShadowed == 1) shadow = mix(1.0, ShadowAt(world, n), uShadowStrength);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        // uExposure keeps bright ambient plus a strong sun from clipping to white, which would wash out
        // the shadows; what still goes past 0.9 rolls off softly instead of clipping.
        c = base.rgb * (ambient + uLightColor * ndl * shadow) * uExposure;
        c = min(c, 0.9) + 0.1 * (1.0 - exp(-max(c - 0.9, 0.0) * 10.0));
    }
    if (uFog.z > 0.5) {
        float d = distance(world, uCameraPos);
        float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
    }
    oColor = vec4(c, base.a);
}
)";

// Reads position and model columns from the same locations as the mesh shader, so the same vertex
// and instance layout serves both passes.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Empty because the depth is written without it and the map has no colour target, but a GLES
// program does not link without a fragment shader.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Needs no vertex buffer: vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3),
// one triangle that covers the whole screen. vDir runs from the near plane to the far plane
// through each corner and stays unnormalised so that it interpolates linearly.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Both branches give uHorizon at y = 0, so there is no seam. The zenith colour is reached in full
// at a height of 0.65, the ground colour at -0.3.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
out vec4 oColor;
void main() {
    float y = normalize(vDir).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, smoothstep(0.0, 0.65, y))
                      : mix(uHorizon, uGround, smoothstep(0.0, 0.3, -y));
    oColor = vec4(c, 1.0);
}
)";

// Locations 0 to 2 match the SpriteBatch constructor. The fog distance is meaningful only for
// positions in world space.
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // start, end, on (off for the screen interface)
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    // Sprites are small, so fog per corner is close enough (meshes fog per pixel).
    float f = clamp((distance(aPosition, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    vFog = uFog.z > 0.5 ? f * f * (3.0 - 2.0 * f) : 0.0;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// In mode 1 the glyph edge lies at 0.5 and softens with the screen-space rate of change: an fwidth
// of 0.04 fades alpha between 0.47 and 0.53. In mode 2 the disc is solid out to 0.35 of its radius
// and gone at 1, so the quad's corners are discarded. Fog changes the colour but leaves alpha
// alone.
const char* const kSpriteFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform int uMode;  // 0 texture (or white), 1 distance field, 2 soft disc
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    if (uMode == 1) {
        float d = texture(uTex, vUv).r;
        float w = max(fwidth(d) * 0.75, 0.01);
        float a = smoothstep(0.5 - w, 0.5 + w, d);
        oColor = vec4(vColor.rgb, vColor.a * a);
    } else if (uMode == 2) {
        float r = length(vUv * 2.0 - 1.0);
        float a = 1.0 - smoothstep(0.35, 1.0, r);
        oColor = vec4(vColor.rgb, vColor.a * a);
    } else {
        oColor = vColor * texture(uTex, vUv);
    }
    oColor.rgb = mix(oColor.rgb, uFogColor, vFog);
    if (oColor.a <= 0.002) discard;
}
)";

}  // namespace cw::shaders
