#pragma once
// The game's sounds as content (kind "sounds"): each effect by the name the game plays it under, and
// the music loop. Every file is read when the bank loads, so --check-content names a missing or bad one.
//   { "kind": "sounds",
//     "music": {"file": "Sounds/Music.wav", "volume": 0.35},
//     "effects": {
//       "piece_knocked": {"file": "Sounds/PieceKnocked.wav", "volume": 0.6, "maxCopies": 3,
//                         "pitchJitter": 0.08},
//       ... } }
// volume is 0..1 (default 1); maxCopies how many copies may sound at once (1..16, default 4);
// pitchJitter the share by which each copy's pitch may vary at random, so repeats do not sound
// mechanical (0..0.5, default 0).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/SoundClip.h"
#include "engine/scene/Assets.h"

namespace cw {

struct SoundEntry {
    std::shared_ptr<const SoundClip> clip;  // read from `file` once the entry is loaded
    std::string file;
    float volume = 1.0f;
    int32_t maxCopies = 4;
    float pitchJitter = 0.0f;
    static void Reflect(TypeBuilder<SoundEntry>& t);
    // Reads the WAV file; an entry that cannot be played is left out.
    static bool Loaded(SoundEntry& entry, LoadContext& ctx);
};

class SoundBank : public Asset {
    CW_ASSET(SoundBank, "sounds")
   public:
    std::map<std::string, SoundEntry> effects;
    SoundEntry music;  // clip empty when the bank has none

    const SoundEntry* Find(const std::string& name) const;
    // A bad entry is left out and the rest still play.
    static void Reflect(TypeBuilder<SoundBank>& t);
};

}  // namespace cw
