/*
 * Builds a rotation from the turned x and y axes: 90 degrees sends (1, 0) to (0, 1).
 */
#include "engine/ui/UiAffine.h"

#include <cmath>

namespace cw {

UiAffine UiAffine::Rotation(float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    UiAffine a;
    a.col0 = Vec2(c, s);
    a.col1 = Vec2(-s, c);
    return a;
}

}  // namespace cw
