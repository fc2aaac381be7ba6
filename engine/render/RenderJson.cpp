/*
 * Converts JSON values into colours and 2D vectors, checking shape and type before reading. On
 * failure both readers return nullopt and write a reason through the error pointer, which may be
 * null; on success they leave it untouched.
 */
#include "engine/render/RenderJson.h"
#include "engine/core/ContentJson.h"

#include <nlohmann/json.hpp>

namespace cw {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ColorFromJson(const nlohmann::json& value, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Color> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return fail("expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Each pass reads the two digits after position i, so i / 2 is the channel. "#FF8000"
        // gives 255/255 = 1, 128/255 = 0.502 and 0; with 7 characters the loop ends before the
        // fourth channel, and alpha stays 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return fail("\"" + s + "\" is not a hexadecimal colour");
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    if (value.is_array()) {
        if (value.size() != 3 && value.size() != 4) return fail("a colour needs 3 or 4 numbers, got " + std::to_string(value.size()));
        float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return fail("colour channel " + std::to_string(i) + " is not a number");
            const float v = value[i].get<float>();
            // The negated test also refuses NaN. Values out of range are an error rather than
            // clamped, so [255, 0, 0] fails on channel 0.
            if (!(v >= 0.0f && v <= 1.0f)) return fail("colour channel " + std::to_string(i) + " is " + cw::ContentJson::Excerpt(value[i]) + ", outside 0..1");
            ch[i] = v;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    return fail("expected a colour ([r, g, b, a] in 0..1 or \"#RRGGBB\"), got " + cw::ContentJson::Excerpt(value));
}

// Unlike colour channels, the components have no range limit, so negative numbers pass.
std::optional<Vec2> Vec2FromJson(const nlohmann::json& value, std::string* error) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        if (error) *error = "expected [x, y], got " + cw::ContentJson::Excerpt(value);
        return std::nullopt;
    }
    return Vec2{value[0].get<float>(), value[1].get<float>()};
}

}  // namespace cw
