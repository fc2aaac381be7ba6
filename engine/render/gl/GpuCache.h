#pragma once
// The GPU copies of meshes and textures, uploaded on first use and again when their version changes.
// Entries are keyed on the CPU object and hold a weak reference, so a mesh freed by the scene (or a new
// one at the same address) never reuses stale buffers; Sweep() frees the copies of dead objects.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cw {

class Mesh;
class Texture;
struct UiTexture;

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    struct Range {
        uint32_t first = 0, count = 0;
    };
    std::vector<Range> submeshes;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // Buffers for the mesh (uploaded if new or changed); nullptr for an empty mesh.
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
    GLuint Get(const std::shared_ptr<Texture>& texture);
    // UI textures carry their own GPU id and version.
    GLuint Get(const UiTexture& texture);
    GLuint White() const { return white_; }
    // Bound while a mesh's vertex array is first set up, so its per-instance attributes (3..7) start
    // out valid; the renderer points them at its per-pass instance buffers before each draw.
    GLuint InstanceBuffer() const { return instanceBuffer_; }
    void Sweep();
    size_t MeshCount() const { return meshes_.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> source;
        uint64_t version = 0;
        GLuint id = 0;
    };
    void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::vector<GLuint> uiTextures_;
    GLuint white_ = 0;
    GLuint instanceBuffer_ = 0;
    uint64_t serial_;  // unique for the run: tells this cache's UI texture names from a former cache's
};

}  // namespace cw
