// Easing curves: f(0) = 0, f(1) = 1. The tween service's default is OutQuad.
#pragma once

namespace cw {

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
                  InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InBounce, OutBounce, InOutBounce,
                  InBack, OutBack };

inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

}  // namespace cw
