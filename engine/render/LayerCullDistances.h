#pragma once
// A camera's per-layer cull distances as a content field. Two forms are read:
//   "layerCullDistances": [0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 60]   (index = layer, at most 32)
//   "layerCullDistances": {"8": 120, "10": 60}                     (layer number -> distance)
// A distance is 0 (no limit of its own: the far clip) or more. Layers not given are 0. Each bad entry
// is reported with its layer and left at 0; the rest still load. The scene dump writes the list form,
// without trailing zeros.
#include <array>

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"

namespace cw {

struct LayerCullDistances {
    std::array<float, 32> values{};
};

template <>
struct FieldTraits<LayerCullDistances> {
    static void Load(LayerCullDistances& f, const nlohmann::json& j, LoadContext& ctx);
    static void Copy(LayerCullDistances& d, const LayerCullDistances& s, CopyContext&) { d = s; }
    static nlohmann::json Dump(const LayerCullDistances& f);
};

}  // namespace cw
