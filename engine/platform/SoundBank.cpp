/*
 * Turns a "sounds" asset into playable entries. Reflect binds the content fields with their
 * limits, then Loaded decodes the named WAV into the entry's clip, and Find looks effects up by
 * name.
 */
#include "engine/platform/SoundBank.h"

#include "engine/scene/Reflect.h"

namespace cw {

CW_REGISTER_ASSET(SoundBank)

void SoundEntry::Reflect(TypeBuilder<SoundEntry>& t) {
    // A faulty number leaves the entry out rather than play it wrong.
    t.Field("file", &SoundEntry::file).Required("expected the path of a WAV file under the content folder");
    t.Field("volume", &SoundEntry::volume).Range(0, 1).Says("expected a number from 0 to 1").Vital();
    t.Field("maxCopies", &SoundEntry::maxCopies).Range(1, 16).Says("expected a whole number from 1 to 16").Vital();
    t.Field("pitchJitter", &SoundEntry::pitchJitter).Range(0, 0.5).Says("expected a number from 0 to 0.5").Vital();
}

// The path is relative to the content root. A failed read reports the decoder's reason against the
// "file" field and returns false.
bool SoundEntry::Loaded(SoundEntry& entry, LoadContext& ctx) {
    std::string error;
    entry.clip = SoundClip::ReadWav(Assets::Root() + "/" + entry.file, &error);
    if (!entry.clip) ctx.ErrorAt("file", error);
    return entry.clip != nullptr;
}

void SoundBank::Reflect(TypeBuilder<SoundBank>& t) {
    t.Field("music", &SoundBank::music);
    t.Field("effects", &SoundBank::effects);
}

// The result points into the map, so it is good only while that entry stays in the bank.
const SoundEntry* SoundBank::Find(const std::string& name) const {
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : &it->second;
}

}  // namespace cw
