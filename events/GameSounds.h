// The sounds of the game's events (GameSounds.cpp): the sound service listens to the event channels for
// the whole run and plays one effect per event; nobody else plays a game sound.
#pragma once

namespace GameSounds {

// The pitch a broken multiplier wall plays at: rising with its multiplier, an octave from x1 to x10.
float WallPitch(float multiplier);

}  // namespace GameSounds
