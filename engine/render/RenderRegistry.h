#pragma once
// Every render component adds itself here when constructed and leaves when destroyed, so the renderer
// and Camera::Main find them without walking the scene tree. Components of template scenes are listed
// too; IsDrawn filters them out (only the live scene is drawn).
#include <algorithm>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Scene.h"

namespace cw {

template <class T>
class RenderRegistry {
public:
    static std::vector<T*>& All() {
        static std::vector<T*> list;
        return list;
    }
    static void Add(T* item) { All().push_back(item); }
    static void Remove(T* item) {
        auto& list = All();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
    // In the live scene, on an active object, enabled and not being destroyed.
    static bool IsDrawn(const T* item) {
        const SceneObject* o = item->Owner();
        return o && o->OwnerScene().IsLive() && item->IsActiveAndEnabled() && !o->IsDestroying();
    }
};

}  // namespace cw
