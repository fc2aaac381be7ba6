#pragma once
// An RGBA8 image for materials: read from a PNG file (stb_image) or made from a procedural description
// (checker, stripes, noise tint), so content looks good without image files. Pixels stay on the CPU; the
// renderer uploads them when first drawn and again whenever Version() changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class Texture : public Asset {
    CW_ASSET(Texture, "texture")
    CW_ASSET_FIELDS("file", "procedural", "size", "colorA", "colorB", "cells", "count", "vertical", "scale", "seed",
                    "repeat", "smooth")

   public:
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, first row is v = 0
    bool repeat = true;           // wrap mode: repeat, or clamp to the edge
    bool smooth = true;           // linear filtering with mipmaps, or nearest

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

    // Asset loading: {"kind": "texture", "file": "Textures/Road.png"} (relative to the content folder)
    // or {"kind": "texture", "procedural": "checker" | "stripes" | "noise" | "solid", "size": 256,
    // "cells": 8, "count": 8, "scale": 8, "seed": 1, "vertical": true, "colorA": ..., "colorB": ...},
    // plus "repeat" and "smooth". Problems go to ContentErrors; a bad description gives a small magenta
    // texture so the mistake is visible on screen rather than fatal.
    static std::shared_ptr<Texture> FromJson(const nlohmann::json& json, const std::string& file,
                                             const std::string& contentRoot);
    static std::shared_ptr<Texture> LoadAsset(const nlohmann::json& json, AssetContext& context);

    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

    // The renderer's cache of the uploaded copy.
    mutable uint32_t gpuId = 0;
    mutable uint64_t gpuVersion = 0;

private:
    uint64_t version_ = 1;
};

}  // namespace cw
