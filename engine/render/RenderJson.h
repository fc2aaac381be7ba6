#pragma once
// Reading colours and vectors from content JSON for render assets, with messages that name the field.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace cw {

// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA". nullopt and *error otherwise.
std::optional<Color> ColorFromJson(const nlohmann::json& value, std::string* error);
// [x, y] numbers.
std::optional<Vec2> Vec2FromJson(const nlohmann::json& value, std::string* error);

}  // namespace cw
