/*
 * Converts per-layer cull distances between JSON and a fixed array of 32 floats. Load picks the
 * list or object form and sends every entry through LoadDistance, so both forms share the same
 * value rules. Results gather in a local copy that replaces the field at the end: layers not
 * mentioned are reset to 0, and a value of the wrong JSON type leaves the field as it was.
 */
#include "engine/render/LayerCullDistances.h"
#include "engine/core/ContentJson.h"

#include <string>

namespace cw {

namespace {

// One layer's distance from content into `out`; false (reported) when it is not a number of 0 or more.
bool LoadDistance(const nlohmann::json& j, float& out, LoadContext& ctx) {
    double v = 0.0;
    if (!detail::LoadNumber(j, v, ctx)) return false;
    if (v < 0.0) {
        ctx.Error("a cull distance is 0 (no limit of its own) or more, got " + cw::ContentJson::Excerpt(j));
        return false;
    }
    // Huge values become 0, meaning no limit, before the narrowing cast could exceed the range of
    // float.
    out = v > 1e30 ? 0.0f : static_cast<float>(v);
    return true;
}

// A layer number written as an object key: a whole number 0..31.
bool ParseLayer(const std::string& key, int& layer) {
    // Two digits at most keep v under 100, so the sum below cannot overflow. A leading zero is
    // accepted: "08" is layer 8.
    if (key.empty() || key.size() > 2) return false;
    int v = 0;
    for (char ch : key) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    if (v > 31) return false;
    layer = v;
    return true;
}

}  // namespace

void FieldTraits<LayerCullDistances>::Load(LayerCullDistances& f, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() && !j.is_object()) {
        ctx.Error(std::string("expected a list of distances by layer or an object {\"layer\": distance}, got ") +
                  JsonTypeName(j));
        return;
    }
    LayerCullDistances loaded;
    // ctx.field is extended for each entry so that errors name the exact one, such as "[3]" or
    // ".8"; the base is put back before returning.
    const std::string base = ctx.field;
    if (j.is_array()) {
        if (j.size() > loaded.values.size()) {
            ctx.Error("there are 32 layers (0..31), got " + std::to_string(j.size()) + " distances; the rest are ignored");
        }
        for (size_t i = 0; i < j.size() && i < loaded.values.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            float d = 0.0f;
            if (LoadDistance(j[i], d, ctx)) loaded.values[i] = d;
        }
    } else {
        for (const auto& [key, value] : j.items()) {
            ctx.field = base + "." + key;
            int layer = 0;
            if (!ParseLayer(key, layer)) {
                ctx.Error("\"" + key + "\" is not a layer number (0..31)");
                continue;
            }
            float d = 0.0f;
            if (LoadDistance(value, d, ctx)) loaded.values[static_cast<size_t>(layer)] = d;
        }
    }
    ctx.field = base;
    f = loaded;
}

// Trailing zeros can go because Load fills missing layers with 0. A lone 120 on layer 8 is written
// as nine entries, and all zeros as an empty list.
nlohmann::json FieldTraits<LayerCullDistances>::Dump(const LayerCullDistances& f) {
    size_t n = f.values.size();
    while (n > 0 && f.values[n - 1] == 0.0f) --n;
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < n; ++i) out.push_back(f.values[i]);
    return out;
}

}  // namespace cw
