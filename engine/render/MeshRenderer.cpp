/*
 * Draws up the per-renderer side of mesh drawing: which materials and mesh apply, and how much
 * world space they cover. Construction and destruction enter and leave RenderRegistry through
 * registrySlot_. Materials() and GetMaterial() swap shared materials for private copies recorded
 * in owned_, while the SharedMaterial pair touches the first slot without copying. WorldBounds()
 * takes its mesh from DrawnMesh() and caches the result in mutable fields.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/render/RenderRegistry.h"

namespace cw {

// Sums the absolute contribution of each matrix column, which gives the tightest axis-aligned box
// around the turned one. Half extents (1, 1, 1) yawed by 45 degrees become about (1.41, 1, 1.41).
Bounds TransformBounds(const Bounds& local, const Mat4& m) {
    const Vec3 center = Vec3(m * Vec4(local.center, 1.0f));
    Vec3 extents(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        extents += glm::abs(Vec3(m[axis]) * local.extents[axis]);
    }
    return Bounds{center, extents};
}

MeshRenderer::MeshRenderer() { RenderRegistry<MeshRenderer>::Add(this, registrySlot_); }
MeshRenderer::~MeshRenderer() { RenderRegistry<MeshRenderer>::Remove(registrySlot_); }

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials.front() = std::move(material);
}

// Compares addresses only, so entries of owned_ are not dereferenced; null is not owned.
bool MeshRenderer::OwnsMaterial(const Material* material) const {
    return material && std::find(owned_.begin(), owned_.end(), material) != owned_.end();
}

std::vector<std::shared_ptr<Material>>& MeshRenderer::Materials() {
    // Forget copies that are no longer in place, then copy whatever is still shared.
    std::erase_if(owned_, [this](const Material* m) {
        return std::none_of(sharedMaterials.begin(), sharedMaterials.end(),
                            [m](const std::shared_ptr<Material>& s) { return s.get() == m; });
    });
    // Empty slots stay empty. A shared material that stands in two slots yields two separate
    // copies, since the second slot still holds the original when its turn comes.
    for (auto& slot : sharedMaterials) {
        if (!slot || OwnsMaterial(slot.get())) continue;
        auto copy = std::make_shared<Material>(*slot);
        copy->name = slot->name + " (Instance)";
        slot = std::move(copy);
        owned_.push_back(slot.get());
    }
    return sharedMaterials;
}

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    auto& list = Materials();
    return list.empty() ? nullptr : list.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

const std::shared_ptr<Mesh>& MeshRenderer::DrawnMesh() const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::shared_ptr<Mesh> none;
    if (!Owner()) return none;
    const MeshHolder* holder = Owner()->GetComponent<MeshHolder>();
    return holder ? holder->sharedMesh : none;
}

// Needs an owner, whose transform is read even without a mesh; in that case the result is a
// zero-size box at its position and the cache is left alone.
Bounds MeshRenderer::WorldBounds() const {
    const auto& mesh = DrawnMesh();
    const Transform& t = Owner()->transform;
    if (!mesh) return Bounds{t.Position(), Vec3(0.0f)};
    if (mesh.get() != cachedMesh_ || mesh->Version() != cachedMeshVersion_ || t.Version() != cachedTransformVersion_) {
        Bounds local = mesh->bounds;
        if (local.extents == Vec3(0.0f) && !mesh->vertices.empty()) {
            // Bounds never computed for this mesh: measure it here rather than cull it by its centre.
            Vec3 lo = mesh->vertices.front(), hi = lo;
            for (const Vec3& v : mesh->vertices) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // The measured box goes into the cache only, not back into the mesh, so it is measured
            // again when the mesh or transform changes.
            local = Bounds::FromMinMax(lo, hi);
        }
        cachedBounds_ = TransformBounds(local, t.LocalToWorld());
        cachedMesh_ = mesh.get();
        cachedMeshVersion_ = mesh->Version();
        cachedTransformVersion_ = t.Version();
    }
    return cachedBounds_;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

CW_REGISTER_COMPONENT(MeshRenderer)

}  // namespace cw
