#include "engine/platform/SoundBank.h"

#include <sstream>

#include "engine/core/ContentJson.h"

namespace cw {

CW_REGISTER_ASSET(SoundBank)

namespace {

bool ReadNumber(const nlohmann::json& j, const std::string& where, const char* key, float lo, float hi, float& out,
                AssetContext& ctx) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || j[key].get<float>() < lo || j[key].get<float>() > hi) {
        std::ostringstream m;
        m << "expected a number from " << lo << " to " << hi;
        ctx.Error(where + "." + key, m.str());
        return false;
    }
    out = j[key].get<float>();
    return true;
}

// One entry; false (reported) when it cannot be played.
bool ReadEntry(const nlohmann::json& j, const std::string& where, SoundEntry& out, AssetContext& ctx) {
    if (!j.is_object()) {
        ctx.Error(where, "expected an object with a \"file\"");
        return false;
    }
    if (!j.contains("file") || !j["file"].is_string() || j["file"].get<std::string>().empty()) {
        ctx.Error(where + ".file", "expected the path of a WAV file under the content folder");
        return false;
    }
    ContentJson::WarnUnknownFields(j, {"file", "volume", "maxCopies", "pitchJitter"}, ctx.file, where);
    out.file = j["file"].get<std::string>();
    float copies = static_cast<float>(out.maxCopies);
    if (!ReadNumber(j, where, "volume", 0.0f, 1.0f, out.volume, ctx) ||
        !ReadNumber(j, where, "maxCopies", 1.0f, 16.0f, copies, ctx) ||
        !ReadNumber(j, where, "pitchJitter", 0.0f, 0.5f, out.pitchJitter, ctx)) {
        return false;
    }
    if (j.contains("maxCopies") && !j["maxCopies"].is_number_integer()) {
        ctx.Error(where + ".maxCopies", "expected a whole number from 1 to 16");
        return false;
    }
    out.maxCopies = static_cast<int>(copies);
    std::string error;
    out.clip = SoundClip::ReadWav(Assets::Root() + "/" + out.file, &error);
    if (!out.clip) {
        ctx.Error(where + ".file", error);
        return false;
    }
    return true;
}

}  // namespace

const SoundEntry* SoundBank::Find(const std::string& name) const {
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : &it->second;
}

std::shared_ptr<SoundBank> SoundBank::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
    auto bank = std::make_shared<SoundBank>();
    // A bad entry is left out and the rest still play.
    if (j.contains("effects")) {
        if (!j["effects"].is_object()) {
            ctx.Error("effects", "expected an object naming each effect");
        } else {
            for (const auto& [name, entry] : j["effects"].items()) {
                SoundEntry e;
                if (ReadEntry(entry, "effects." + name, e, ctx)) bank->effects[name] = std::move(e);
            }
        }
    }
    if (j.contains("music")) {
        SoundEntry m;
        if (ReadEntry(j["music"], "music", m, ctx)) bank->music = std::move(m);
    }
    return bank;
}

}  // namespace cw
