// The game's window icon: the hand from the title screen, white on the game's orange, drawn from the
// interface's shapes so no image file is needed.
#pragma once

#include <cstdint>
#include <vector>

namespace cw {

// size x size RGBA pixels, rows from the top.
std::vector<uint8_t> MakeWindowIcon(int size);

}  // namespace cw
