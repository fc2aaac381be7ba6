#pragma once
// An RGBA8 image for materials: read from a PNG file (stb_image) or made from a procedural description
// (checker, stripes, noise tint), so content looks good without image files. The renderer uploads the
// pixels when first drawn and again whenever Version() changes; see `remake` for when they are let go.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class Texture : public Asset {
    CW_ASSET(Texture, "texture")

   public:
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, first row is v = 0
    bool repeat = true;           // wrap mode: repeat, or clamp to the edge
    bool smooth = true;           // linear filtering with mipmaps, or nearest
    // Where the pixels can be made again (a texture built from its description: the file read again,
    // the pattern drawn again), the renderer lets them go once it holds its copy and has them made
    // again only if it lacks one, so the picture is kept once, on the GPU. Without it they stay.
    std::function<void(Texture&)> remake;

    // Image file of any format stb_image reads (PNG in our content). nullptr and *error on failure.
    static std::shared_ptr<Texture> FromFile(const std::string& path, std::string* error);
    // width x height solid colour.
    static std::shared_ptr<Texture> Solid(int width, int height, Color color);
    // Two-colour checker with `cells` squares per side.
    static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);
    // `count` bands of two colours; vertical bands run along v when `vertical` is true.
    static std::shared_ptr<Texture> Stripes(int size, int count, Color a, Color b, bool vertical);
    // Smooth value noise blending between two colours; `scale` is the number of noise cells per side.
    static std::shared_ptr<Texture> NoiseTint(int size, float scale, Color a, Color b, uint32_t seed);

    // What a texture file says: {"kind": "texture", "file": "Textures/Road.png"} (relative to the
    // content folder) or {"kind": "texture", "procedural": "checker" | "stripes" | "noise" | "solid",
    // "size": 256, "cells": 8, "count": 8, "scale": 8, "seed": 1, "vertical": true, "colorA": ...,
    // "colorB": ...}, plus "repeat" and "smooth". Problems go to ContentErrors; a bad description gives
    // a small magenta texture so the mistake is visible on screen rather than fatal.
    struct Source {
        std::string file;
        std::string procedural;
        int32_t size = 128;
        Color colorA{1.0f, 1.0f, 1.0f, 1.0f};
        Color colorB{0.5f, 0.5f, 0.5f, 1.0f};
        int32_t cells = 8;
        int32_t count = 8;
        bool vertical = false;
        float scale = 8.0f;
        int32_t seed = 1;
        bool repeat = true;
        bool smooth = true;
        static void Reflect(TypeBuilder<Source>& t);
    };
    static std::shared_ptr<Texture> Build(const Source& source, bool usable, LoadContext& ctx);

    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

    // The renderer's cache of the uploaded copy.
    mutable uint32_t gpuId = 0;
    mutable uint64_t gpuVersion = 0;

private:
    uint64_t version_ = 1;
};

}  // namespace cw
