#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"

namespace cw {

CW_REGISTER_ASSET(AnimatorController)

std::shared_ptr<AnimatorController> AnimatorController::LoadAsset(const nlohmann::json& j, AssetContext& context) {
    return Parse(j, context.file, [](const std::string& path) { return Assets::Load<AnimationClip>(path); });
}

int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::BoneIndex(const std::string& path) {
    for (size_t i = 0; i < bonePaths.size(); ++i) {
        if (bonePaths[i] == path) return static_cast<int>(i);
    }
    bonePaths.push_back(path);
    return static_cast<int>(bonePaths.size()) - 1;
}

namespace {

std::shared_ptr<AnimationClip> ReadClip(const nlohmann::json& cj, const std::string& file, const std::string& field,
                                        const AnimatorController::ClipLoader& loadClip) {
    if (cj.is_object()) return AnimationClip::Parse(cj, file + ":" + field);
    if (cj.is_string()) {
        auto clip = loadClip ? loadClip(cj.get<std::string>()) : nullptr;
        if (!clip) ContentErrors::Report(file, field, "no clip at \"" + cj.get<std::string>() + "\"");
        return clip;
    }
    ContentErrors::Report(file, field, "expected a clip path or an inline clip");
    return nullptr;
}

int ReadParameterRef(const AnimatorController& c, const nlohmann::json& j, const char* key, const std::string& file,
                     const std::string& where) {
    if (!j.contains(key)) return -1;
    if (!j[key].is_string()) {
        ContentErrors::Report(file, where + "." + key, "expected a parameter name");
        return -1;
    }
    const int p = c.FindParameter(j[key].get<std::string>());
    if (p < 0) ContentErrors::Report(file, where + "." + key, "no parameter named \"" + j[key].get<std::string>() + "\"");
    return p;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const nlohmann::json& j, const std::string& file,
                                                              const ClipLoader& loadClip) {
    if (!j.is_object()) {
        ContentErrors::Report(file, "", "an animator must be an object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters")) {
        const auto& pj = j["parameters"];
        for (size_t i = 0; pj.is_array() && i < pj.size(); ++i) {
            const std::string where = "parameters[" + std::to_string(i) + "]";
            if (!pj[i].is_object() || !pj[i].contains("name") || !pj[i]["name"].is_string()) {
                ContentErrors::Report(file, where + ".name", "every parameter needs a name");
                continue;
            }
            Parameter p{pj[i]["name"].get<std::string>(), 0.0f};
            if (pj[i].contains("default")) {
                if (pj[i]["default"].is_number()) p.defaultValue = pj[i]["default"].get<float>();
                else ContentErrors::Report(file, where + ".default", "expected a number");
            }
            c->parameters.push_back(p);
        }
        if (!pj.is_array()) ContentErrors::Report(file, "parameters", "expected a list");
    }
    const auto sj = j.find("states");
    if (sj == j.end() || !sj->is_array() || sj->empty()) {
        ContentErrors::Report(file, "states", "expected a non-empty list of states");
        return c;
    }
    for (size_t i = 0; i < sj->size(); ++i) {
        const auto& st = (*sj)[i];
        const std::string where = "states[" + std::to_string(i) + "]";
        if (!st.is_object() || !st.contains("name") || !st["name"].is_string()) {
            ContentErrors::Report(file, where + ".name", "every state needs a name");
            continue;
        }
        State s;
        s.name = st["name"].get<std::string>();
        if (c->FindState(s.name) >= 0) {
            ContentErrors::Report(file, where + ".name", "a second state named \"" + s.name + "\" is ignored");
            continue;
        }
        if (st.contains("speed")) {
            if (st["speed"].is_number()) s.speed = st["speed"].get<float>();
            else ContentErrors::Report(file, where + ".speed", "expected a number");
        }
        s.speedParameter = ReadParameterRef(*c, st, "speedParameter", file, where);
        bool loopGiven = false;
        if (st.contains("loop")) {
            if (st["loop"].is_boolean()) {
                s.loop = st["loop"].get<bool>();
                loopGiven = true;
            } else {
                ContentErrors::Report(file, where + ".loop", "expected true or false");
            }
        }
        if (st.contains("blendTree")) {
            const auto& bt = st["blendTree"];
            s.blendTree = true;
            s.parameterX = ReadParameterRef(*c, bt, "parameterX", file, where + ".blendTree");
            s.parameterY = ReadParameterRef(*c, bt, "parameterY", file, where + ".blendTree");
            const auto clips = bt.find("clips");
            if (clips == bt.end() || !clips->is_array()) {
                ContentErrors::Report(file, where + ".blendTree.clips", "expected a list of clips with positions");
            } else {
                for (size_t k = 0; k < clips->size(); ++k) {
                    const auto& mj = (*clips)[k];
                    const std::string mw = where + ".blendTree.clips[" + std::to_string(k) + "]";
                    if (!mj.is_object() || !mj.contains("clip")) {
                        ContentErrors::Report(file, mw, "expected { \"clip\": ..., \"position\": [x, y] }");
                        continue;
                    }
                    Motion m;
                    m.clip = ReadClip(mj["clip"], file, mw + ".clip", loadClip);
                    if (!m.clip) continue;
                    const auto& pos = mj.contains("position") ? mj["position"] : nlohmann::json();
                    if (pos.is_array() && pos.size() == 2 && pos[0].is_number() && pos[1].is_number()) {
                        m.position = Vec2(pos[0].get<float>(), pos[1].get<float>());
                    } else {
                        ContentErrors::Report(file, mw + ".position", "expected [x, y]; using [0, 0]");
                    }
                    s.motions.push_back(std::move(m));
                }
            }
        } else if (st.contains("clip")) {
            Motion m;
            m.clip = ReadClip(st["clip"], file, where + ".clip", loadClip);
            if (m.clip) {
                if (!loopGiven) s.loop = m.clip->loop;
                s.motions.push_back(std::move(m));
            }
        } else {
            ContentErrors::Report(file, where, "a state needs a \"clip\" or a \"blendTree\"");
        }
        for (auto& m : s.motions) {
            for (const auto& curve : m.clip->bones) m.boneOfCurve.push_back(c->BoneIndex(curve.path));
        }
        c->states.push_back(std::move(s));
    }
    if (j.contains("defaultState")) {
        const int d = j["defaultState"].is_string() ? c->FindState(j["defaultState"].get<std::string>()) : -1;
        if (d < 0) ContentErrors::Report(file, "defaultState", "no state of that name; the first state is the default");
        else c->defaultState = d;
    }
    return c;
}

}  // namespace cw
