// Holds the mesh an object shows and collides with. `sharedMesh` may be shared by many objects;
// OwnMesh gives this object a copy of its own (made on the first call) that it may edit freely.
// Renderers and mesh colliders on the same object read it.
#pragma once

#include <memory>

#include "engine/mesh/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class MeshHolder : public Component {
  CW_COMPONENT(MeshHolder)
 public:
  std::shared_ptr<Mesh> sharedMesh;

  static void Reflect(TypeBuilder<MeshHolder>& t) { t.Field("sharedMesh", &MeshHolder::sharedMesh); }

  // This object's own instance: a copy of the shared mesh (or a new empty mesh) on the first call.
  std::shared_ptr<Mesh> OwnMesh();
  bool HasOwnMesh() const { return own_ && own_ == sharedMesh; }

 private:
  std::shared_ptr<Mesh> own_;
};

}  // namespace cw
