#pragma once
// Every render component adds itself here when constructed and leaves when destroyed, so the renderer
// and Camera::Main find them without walking the scene tree. Components of template scenes are listed
// too; IsDrawn filters them out (only the live scene is drawn).
//
// The list keeps creation order (Camera::Main and Light::Main take the first drawn one). Leaving is
// O(1): each component keeps its slot, a removed slot is only emptied, and the next All() closes the
// gaps in one pass, so destroying thousands of pieces at once costs one sweep rather than one each.
// Adding closes them as well once more than half the list is gaps, so the list stays as long as the
// components alive even where nothing draws.
//
// Assets cached in statics (templates with cameras, lights, renderers) are torn down at exit, possibly
// after this list: once the list is gone, adding and removing do nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Scene.h"

namespace cw {

template <class T>
class RenderRegistry {
public:
    // Live entries only, in creation order. Do not hold the reference across creating or destroying
    // components of this type.
    static const std::vector<T*>& All() {
        State& s = Get();
        if (s.holes > 0) s.Compact();
        return s.items;
    }
    // How many entries the list holds now, gaps included (what it costs in memory).
    static size_t Listed() { return Get().items.size(); }
    // `slot` is the component's own record of where it stands (start it at SIZE_MAX).
    static void Add(T* item, size_t& slot) {
        if (gone_) return;
        State& s = Get();
        // Without a renderer (headless runs) nothing calls All(), so the gaps are closed here too once
        // they are the larger part of the list: otherwise every level's pieces would stay listed.
        if (s.holes > kCompactAfter && s.holes * 2 > s.items.size()) s.Compact();
        slot = s.items.size();
        s.items.push_back(item);
        s.slots.push_back(&slot);
    }
    static void Remove(size_t& slot) {
        if (gone_ || slot == SIZE_MAX) return;
        State& s = Get();
        if (slot < s.items.size()) {
            s.items[slot] = nullptr;
            s.slots[slot] = nullptr;
            ++s.holes;
        }
        slot = SIZE_MAX;
    }
    // In the live scene, on an active object, enabled and not being destroyed.
    static bool IsDrawn(const T* item) {
        if (!item) return false;
        const SceneObject* o = item->Owner();
        return o && o->OwnerScene().IsLive() && item->IsActiveAndEnabled() && !o->IsDestroying();
    }

private:
    static constexpr size_t kCompactAfter = 256;
    struct State {
        std::vector<T*> items;
        std::vector<size_t*> slots;  // parallel to items: where each component keeps its index
        size_t holes = 0;
        ~State() { gone_ = true; }
        void Compact() {
            size_t w = 0;
            for (size_t r = 0; r < items.size(); ++r) {
                if (!items[r]) continue;
                items[w] = items[r];
                slots[w] = slots[r];
                *slots[w] = w;
                ++w;
            }
            items.resize(w);
            slots.resize(w);
            holes = 0;
        }
    };
    static State& Get() {
        static State state;
        return state;
    }
    // Trivially destructible, so it can still be read after the list's own destructor has run.
    static inline bool gone_ = false;
};

}  // namespace cw
