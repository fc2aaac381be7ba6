#pragma once
// Draws the mesh of the MeshHolder on the same object, one material per triangle list (materials past
// the last list are unused; lists past the last material reuse the last material).
//
// Shared and private materials: sharedMaterials are usually shared with other renderers (and with the
// template the object was copied from). The first call to Materials() or GetMaterial() replaces every
// entry this renderer does not already own by a private copy, so a change through them shows on this
// renderer only. SetMaterial() puts a given material in place as it is (no copy).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/mesh/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class Mesh;

class MeshRenderer : public Component {
public:
    CW_COMPONENT(MeshRenderer)

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    MeshRenderer();
    ~MeshRenderer() override;

    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // Private copies on first access (see above).
    std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();
    void SetMaterial(std::shared_ptr<Material> material);
    // True when `material` is one of this renderer's private copies.
    bool OwnsMaterial(const Material* material) const;

    // The mesh drawn (the MeshHolder's), or an empty pointer. A reference to the holder's: copy it to
    // keep it past the frame.
    const std::shared_ptr<Mesh>& DrawnMesh() const;
    // The mesh bounds in world space (an axis-aligned box around the transformed local bounds).
    Bounds WorldBounds() const;

    static void Reflect(TypeBuilder<MeshRenderer>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
    std::vector<const Material*> owned_;
    // World bounds cache, keyed on the transform's and the mesh's versions.
    mutable Bounds cachedBounds_;
    mutable uint64_t cachedTransformVersion_ = 0, cachedMeshVersion_ = 0;
    mutable const Mesh* cachedMesh_ = nullptr;
};

// World-space box around `local` transformed by `m`.
Bounds TransformBounds(const Bounds& local, const Mat4& m);

}  // namespace cw
