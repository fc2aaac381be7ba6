#include "engine/mesh/MeshHolder.h"

namespace cw {

std::shared_ptr<Mesh> MeshHolder::OwnMesh() {
  // A new shared mesh assigned after the copy was made replaces it: copy that one instead.
  if (!own_ || own_ != sharedMesh) {
    own_ = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    own_->assetPath.clear();
    own_->MarkChanged();
    sharedMesh = own_;
  }
  return own_;
}

CW_REGISTER_COMPONENT(MeshHolder)

}  // namespace cw
