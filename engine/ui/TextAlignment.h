#pragma once

namespace cw {

// Where a block of text sits in its box: vertical part first (Top/Middle/Bottom), then horizontal.
enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

}  // namespace cw
