#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
namespace cw::shaders {

// Meshes, instanced: per-instance model matrix in attributes 3..6.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, into the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky behind everything: a full-screen triangle at the far plane.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Coloured, optionally textured triangles: world text, trails, particles, the interface, the overlay.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace cw::shaders
