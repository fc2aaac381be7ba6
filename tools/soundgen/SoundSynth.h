#pragma once
// The recipes of the game's sounds: every effect and the music loop is synthesised here from
// oscillators, filtered noise and envelopes, so the files under content/Sounds are made by this code
// and nothing else. The same seed gives the same samples, so a regenerated file only changes when a
// recipe does.
#include <string>
#include <vector>

namespace cw::soundgen {

constexpr int kSampleRate = 22050;

struct Recipe {
    std::string name;  // the effect's name in the sound bank (or "music")
    std::string file;  // written under content/, e.g. "Sounds/PieceKnocked.wav"
    std::vector<float> (*make)();
};

// Every sound the game ships, in a fixed order.
const std::vector<Recipe>& Recipes();

}  // namespace cw::soundgen
