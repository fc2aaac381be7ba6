/*
 * Keeps GPU copies of meshes, textures and interface textures, uploading on first use and again
 * when a version number changes. Meshes and textures live in maps keyed by address, each entry
 * with a weak reference that shows whether the asset still exists; interface textures carry their
 * GL name themselves. Textures that can be remade lose their CPU pixels after upload. Sweep drops
 * entries whose asset has gone, and the rest is released by the destructor. The GL context must be
 * current throughout.
 */
#include "engine/render/gl/GpuCache.h"

#include <algorithm>

#include "engine/mesh/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

namespace {
// Gives every cache its own number, so a GL name stored on an interface texture can be traced to
// the cache that made it.
uint64_t gNextCacheSerial = 1;
}

GpuCache::GpuCache() : serial_(gNextCacheSerial++) {
    // One white texel, returned wherever a texture is missing or unusable, so callers get a
    // texture they can bind.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Must exist before the first Upload, which binds it while setting up the instance attributes.
    glGenBuffers(1, &instanceBuffer_);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : meshes_) Free(e.gpu);
    for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
    for (GLuint id : uiTextures_) glDeleteTextures(1, &id);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &instanceBuffer_);
}

// Zeroing the names afterwards lets Upload create new ones if the entry is used again.
void GpuCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    gpu = GpuMesh{};
}

// Fills gpu from the mesh. Existing GL objects are reused and their contents replaced, so a
// changed mesh keeps its names.
void GpuCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    const size_t n = mesh.vertices.size();
    // Interleaved position, normal, uv. Missing normals or uvs (a mesh built without them) read as zero.
    std::vector<float> data(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        v[0] = mesh.vertices[i].x;
        v[1] = mesh.vertices[i].y;
        v[2] = mesh.vertices[i].z;
        if (i < mesh.normals.size()) {
            v[3] = mesh.normals[i].x;
            v[4] = mesh.normals[i].y;
            v[5] = mesh.normals[i].z;
        }
        if (i < mesh.uv.size()) {
            v[6] = mesh.uv[i].x;
            v[7] = mesh.uv[i].y;
        }
    }
    std::vector<uint32_t> indices;
    gpu.submeshes.clear();
    for (const auto& list : mesh.submeshes) {
        GpuMesh::Range r;
        // Submeshes share one index buffer: if the first keeps 6 indices it gets first 0, count 6,
        // and the next starts at 6. One with no valid triangle still gets a range with count 0, so
        // range numbers match the mesh's submesh numbers.
        r.first = static_cast<uint32_t>(indices.size());
        // Indices beyond the vertex array would read garbage on the GPU: drop whole triangles that have one.
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            if (list[t] < n && list[t + 1] < n && list[t + 2] < n) {
                indices.insert(indices.end(), {list[t], list[t + 1], list[t + 2]});
            }
        }
        r.count = static_cast<uint32_t>(indices.size()) - r.first;
        gpu.submeshes.push_back(r);
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // Bound first because the vertex array records the index buffer and attribute pointers set
    // below.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // 32 bytes a vertex: position at 0, normal at 12, uv at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // glVertexAttribPointer takes the buffer bound at the time of the call, so this switch must
    // come after the vertex attributes and before the instance ones.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Per instance: the model matrix (3..6) and the colour (7); the renderer points them into the
    // instance buffer before each draw.
    for (GLuint a = 3; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // Unbound so that a later index buffer binding does not end up in this mesh's vertex array.
    glBindVertexArray(0);
}

// Null means there is nothing to draw. The result points into the cache entry, so it must not be
// kept beyond the life of the mesh, when Sweep may erase it.
const GpuMesh* GpuCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty() || mesh->submeshes.empty()) return nullptr;
    auto& e = meshes_[mesh.get()];
    // A new mesh can be allocated at the address of a freed one. Comparing the weak reference
    // catches that, and the old entry's GL objects are then refilled.
    if (e.source.expired() || e.source.lock() != mesh) {
        e.source = mesh;
        e.version = 0;
    }
    if (e.version != mesh->Version()) {
        Upload(*mesh, e.gpu);
        e.version = mesh->Version();
    }
    return &e.gpu;
}

namespace {
void UploadRgba(GLuint id, int w, int h, const uint8_t* pixels, bool repeat, bool smooth) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (smooth) {
        // Must follow glTexImage2D, as the smaller levels are computed from the level just
        // uploaded.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}
}  // namespace

GLuint GpuCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
    auto& e = textures_[texture.get()];
    if (e.source.expired() || e.source.lock() != texture) {
        e.source = texture;
        // Texture versions start at 1, so 0 forces an upload.
        e.version = 0;
    }
    if (e.id && e.version == texture->Version()) return e.id;  // uploaded: the pixels may be gone
    const size_t need = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
    if (texture->pixels.size() < need && texture->remake) texture->remake(*texture);
    // No version is recorded here, so the next call tries again.
    if (texture->pixels.size() < need) return white_;
    if (!e.id) glGenTextures(1, &e.id);
    UploadRgba(e.id, texture->width, texture->height, texture->pixels.data(), texture->repeat, texture->smooth);
    e.version = texture->Version();
    // Swapping with an empty vector returns the memory; clear() would keep the capacity.
    if (texture->remake) std::vector<uint8_t>().swap(texture->pixels);
    return e.id;
}

GLuint GpuCache::Get(const UiTexture& t) {
    // The name alone is not enough: another cache may have made it, and its number could belong to
    // something else here.
    const bool ours = t.gpuId && t.gpuCache == serial_;
    if (ours && t.gpuVersion == t.version) return t.gpuId;  // uploaded: the pixels may be gone
    const size_t need = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * static_cast<size_t>(t.channels);
    if (t.pixels.size() < need && t.remake) t.remake(t);
    // Checked after remake has had its chance to fill the pixels. One channel is uploaded as R8,
    // four as RGBA8; other counts have no format here.
    if (t.width <= 0 || t.height <= 0 || (t.channels != 1 && t.channels != 4) || t.pixels.size() < need) return white_;
    if (!ours) {
        glGenTextures(1, &t.gpuId);
        // Noted for the destructor only; Sweep does not touch interface textures, so their GL
        // copies last as long as the cache.
        uiTextures_.push_back(t.gpuId);
        // A value no ordinary version reaches, so the upload below runs.
        t.gpuVersion = ~uint64_t{0};
        t.gpuCache = serial_;
    }
    if (t.gpuVersion != t.version) {
        if (t.channels == 4) {
            UploadRgba(t.gpuId, t.width, t.height, t.pixels.data(), false, false);
            // UploadRgba was told not to smooth, which skips the mipmaps; linear filtering is then
            // set by hand over its nearest setting.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            glBindTexture(GL_TEXTURE_2D, t.gpuId);
            // Rows are tightly packed. With GL's default of 4, a row 5 bytes wide would be read as
            // 8 and the image would shear.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE, t.pixels.data());
            // Coverage samples as white with its one channel for alpha, as its RGBA form would; a
            // distance field is read as it is.
            const GLint swizzle[4] = {t.coverage ? GL_ONE : GL_RED, t.coverage ? GL_ONE : GL_GREEN,
                                      t.coverage ? GL_ONE : GL_BLUE, t.coverage ? GL_RED : GL_ALPHA};
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        t.gpuVersion = t.version;
    }
    if (t.remake) std::vector<uint8_t>().swap(t.pixels);
    return t.gpuId;
}

// Call with no GpuMesh pointer from Get still in use for a mesh that has been released.
void GpuCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            // erase returns the next entry, which is why the loop advances by hand.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace cw
