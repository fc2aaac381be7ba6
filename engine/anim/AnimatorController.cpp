/*
 * Turns an animator description from content into the form playback uses, with names replaced by
 * indexes. The Reflect methods fill a Source. Build copies its parameters, then takes the states
 * in order, resolving their parameter names and collecting their clips' bone paths into one list
 * shared by the whole controller. Faults found in a state are reported and worked around, so one
 * bad state doesn't cost the others.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/scene/Reflect.h"

namespace cw {

CW_REGISTER_ASSET(AnimatorController)

void AnimatorController::Parameter::Reflect(TypeBuilder<Parameter>& t) {
    t.Field("name", &Parameter::name).Required("every parameter needs a name");
    t.Field("default", &Parameter::defaultValue);
}

void AnimatorController::Source::BlendClip::Reflect(TypeBuilder<BlendClip>& t) {
    t.Field("clip", &BlendClip::clip).Required("each clip of a blend tree names a clip path or an inline clip");
    t.Field("position", &BlendClip::position).Required("each clip of a blend tree has its place [x, y]");
}

void AnimatorController::Source::BlendTree::Reflect(TypeBuilder<BlendTree>& t) {
    t.Field("parameterX", &BlendTree::parameterX);
    t.Field("parameterY", &BlendTree::parameterY);
    t.Field("clips", &BlendTree::clips).Required("expected a list of clips with positions");
}

void AnimatorController::Source::StateSource::Reflect(TypeBuilder<StateSource>& t) {
    t.Field("name", &StateSource::name).Required("every state needs a name");
    t.Field("clip", &StateSource::clip);
    t.Field("blendTree", &StateSource::blendTree);
    t.Field("speed", &StateSource::speed);
    t.Field("speedParameter", &StateSource::speedParameter);
    t.Field("loop", &StateSource::loop);
}

// Returns true even after the error, so a state with neither source stays in the list; Build then
// gives it no motions.
bool AnimatorController::Source::StateSource::Loaded(StateSource& s, LoadContext& ctx) {
    // A clip that could not be found is reported where it is named; the state stays, playing nothing.
    if (!s.clip && !s.blendTree && ctx.faultsInRecord == 0) ctx.Error("a state needs a \"clip\" or a \"blendTree\"");
    return true;
}

void AnimatorController::Source::Reflect(TypeBuilder<Source>& t) {
    t.Field("defaultState", &Source::defaultState);
    t.Field("parameters", &Source::parameters);
    t.Field("states", &Source::states).Required("expected a non-empty list of states");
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

// Curves from different clips that move the same bone share one index, and a new path is added at
// the end so earlier indexes stay valid. "Arm", "Arm/Hand", "Arm" give 0, 1, 0.
int AnimatorController::BoneIndex(const std::string& path) {
    for (size_t i = 0; i < bonePaths.size(); ++i) {
        if (bonePaths[i] == path) return static_cast<int>(i);
    }
    bonePaths.push_back(path);
    return static_cast<int>(bonePaths.size()) - 1;
}

std::shared_ptr<AnimatorController> AnimatorController::Build(const Source& source, bool usable, LoadContext& ctx) {
    if (!usable) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    // Must be filled before the states are read, as the lookup below searches this copy.
    c->parameters = source.parameters;
    // A parameter named by a state: its index, or -1 (reported) when there is none of that name.
    auto parameter = [&](const std::string& name, const std::string& field) {
        // An empty name means the state uses no parameter, so it gives -1 without an error; an
        // unknown name gives -1 with one.
        if (name.empty()) return -1;
        const int p = c->FindParameter(name);
        if (p < 0) ctx.ErrorAt(field, "no parameter named \"" + name + "\"");
        return p;
    };
    if (source.states.empty()) ctx.ErrorAt("states", "expected a non-empty list of states");
    for (size_t i = 0; i < source.states.size(); ++i) {
        const Source::StateSource& st = source.states[i];
        const std::string where = "states[" + std::to_string(i) + "]";
        // Only states already accepted are searched, so the first of a name wins. Skipping makes
        // built indexes differ from source ones: in Idle, Idle, Run, Run is source entry 2 but
        // built state 1. Error paths use the source index.
        if (c->FindState(st.name) >= 0) {
            ctx.ErrorAt(where + ".name", "a second state named \"" + st.name + "\" is ignored");
            continue;
        }
        State s;
        s.name = st.name;
        s.speed = st.speed;
        s.speedParameter = parameter(st.speedParameter, where + ".speedParameter");
        // The state's own loop setting comes first, then that of its single clip, then true. Clips
        // in a blend tree have no say in it.
        s.loop = st.loop.value_or(true);
        // When a state gives both sources, the blend tree is used and the clip ignored.
        if (st.blendTree) {
            s.blendTree = true;
            s.parameterX = parameter(st.blendTree->parameterX, where + ".blendTree.parameterX");
            s.parameterY = parameter(st.blendTree->parameterY, where + ".blendTree.parameterY");
            for (const auto& bc : st.blendTree->clips) {
                // A clip that couldn't be loaded is dropped here, because the loop over motions
                // below reads through the pointer.
                if (bc.clip) s.motions.push_back(Motion{bc.clip, bc.position, {}});
            }
        } else if (st.clip) {
            if (!st.loop) s.loop = st.clip->loop;
            s.motions.push_back(Motion{st.clip, Vec2(0.0f), {}});
        }
        for (auto& m : s.motions) {
            // Entry k holds the controller bone index for the clip's curve k, so the two lists
            // must keep the same order and length.
            for (const auto& curve : m.clip->bones) m.boneOfCurve.push_back(c->BoneIndex(curve.path));
        }
        c->states.push_back(std::move(s));
    }
    if (!source.defaultState.empty()) {
        // Looked up after the loop, when the built list is complete; the result is an index into
        // that list, not into source.states.
        const int d = c->FindState(source.defaultState);
        if (d < 0) ctx.ErrorAt("defaultState", "no state of that name; the first state is the default");
        else c->defaultState = d;
    }
    return c;
}

}  // namespace cw
