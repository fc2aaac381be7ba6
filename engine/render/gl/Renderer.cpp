#include "engine/render/gl/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Time.h"
#include "engine/mesh/Mesh.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/gl/FramePacer.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GpuCache.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/Screenshot.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/ShadowMap.h"
#include "engine/render/gl/SpriteBatch.h"
#include "engine/render/WorldText.h"
#include "engine/runtime/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace cw {

namespace {
const Material& DefaultMaterial() {
    static const Material m(ShaderKind::Lit, Color{0.8f, 0.8f, 0.8f, 1.0f});
    return m;
}
Vec3 Rgb(Color c) { return Vec3(c.r, c.g, c.b); }
}  // namespace

Renderer::Renderer(Window* window) : window_(window) {}
Renderer::~Renderer() { ReleaseGpu(); }

bool Renderer::Init(std::string* error) {
    if (window_) window_->MakeCurrent();
    meshProgram_ = std::make_unique<GlProgram>();
    shadowProgram_ = std::make_unique<GlProgram>();
    skyProgram_ = std::make_unique<GlProgram>();
    spriteProgram_ = std::make_unique<GlProgram>();
    if (!meshProgram_->Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !shadowProgram_->Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error) ||
        !skyProgram_->Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !spriteProgram_->Build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment, error)) {
        return false;
    }
    // Every program is built: the driver may let go of its compiler's tables (some 6 MB of heap on
    // Mesa, held for the whole run otherwise); a later Init has them made again.
    glReleaseShaderCompiler();
    // The sky's full-screen triangle comes from gl_VertexID; GLES still wants a vertex array bound.
    if (!skyVao_) glGenVertexArrays(1, &skyVao_);
    cache_ = std::make_unique<GpuCache>();
    pacer_ = std::make_unique<FramePacer>(1);
    shadowMap_ = std::make_unique<ShadowMap>();
    sprites_ = std::make_unique<SpriteBatch>();
    textSprites_ = std::make_unique<SpriteBatch>();
    meshProgram_->Use();
    glUniform1i(meshProgram_->Uniform("uTex"), 0);
    glUniform1i(meshProgram_->Uniform("uShadowMap"), 1);
    spriteProgram_->Use();
    glUniform1i(spriteProgram_->Uniform("uTex"), 0);
    ready_ = true;
    return true;
}

void Renderer::ReleaseGpu() {
    ready_ = false;
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    skyVao_ = 0;
    for (auto& set : instanceBuffers_) {
        for (InstanceBuffer& b : set) {
            if (b.id) glDeleteBuffers(1, &b.id);
            b = InstanceBuffer{};
        }
    }
    sprites_.reset();
    textSprites_.reset();
    shadowMap_.reset();
    cache_.reset();
    pacer_.reset();
    meshProgram_.reset();
    shadowProgram_.reset();
    skyProgram_.reset();
    spriteProgram_.reset();
}

void Renderer::RequestScreenshot(const std::string& path, double atSeconds) {
    screenshotPath_ = path;
    screenshotAt_ = atSeconds;
    screenshotTaken_ = false;
    screenshotError_.clear();
}

void Renderer::CollectCandidates(const Camera& camera, std::vector<Candidate>& out) {
    out.clear();
    const Vec3 eye = camera.Owner()->transform.DrawnPosition();
    for (MeshRenderer* r : RenderRegistry<MeshRenderer>::All()) {
        if (!RenderRegistry<MeshRenderer>::IsDrawn(r)) continue;
        const auto& mesh = r->DrawnMesh();
        if (!mesh || mesh->submeshes.empty()) continue;
        const Bounds b = r->WorldBounds();
        // What its layer's cull distance hides is not drawn and casts no shadow either.
        if (DistanceToBounds(b, eye) > camera.CullDistanceForLayer(r->Owner()->layer)) continue;
        out.push_back({r, &mesh, b});
    }
}

void Renderer::VisibleOf(const Camera& camera, float aspect, const std::vector<Candidate>& candidates,
                         std::vector<const Candidate*>& out) {
    out.clear();
    const Frustum frustum(camera.ProjectionMatrix(aspect) * camera.DrawnViewMatrix());
    for (const Candidate& c : candidates) {
        if (frustum.Intersects(c.bounds)) out.push_back(&c);
    }
}

void Renderer::CastersOf(const Camera& camera, float aspect, const Mat4& lightViewProj, Vec3 lightDirection,
                         const std::vector<Candidate>& candidates, const std::vector<const Candidate*>& visible,
                         std::vector<const Candidate*>& out) {
    out.clear();
    // A shadow shows only on a receiver in view, and none lies below the lowest of them.
    float floorY = std::numeric_limits<float>::infinity();
    for (const Candidate* c : visible) {
        if (c->renderer->receiveShadows) floorY = std::min(floorY, c->bounds.Min().y);
    }
    if (!(floorY < std::numeric_limits<float>::infinity())) return;
    const Frustum lightFrustum(lightViewProj);
    const Frustum view(camera.ProjectionMatrix(aspect) * camera.DrawnViewMatrix());
    for (const Candidate& c : candidates) {
        if (!c.renderer->castShadows || !lightFrustum.Intersects(c.bounds)) continue;
        // Nor does one whose shadow cannot reach the view (pieces flying behind the camera or off to
        // the side: on the end platform they were most of the shadow pass).
        if (!view.Intersects(ShadowReach(c.bounds, lightDirection, floorY))) continue;
        out.push_back(&c);
    }
}

std::vector<MeshRenderer*> Renderer::CollectVisible(const Camera& camera, float aspect) {
    std::vector<MeshRenderer*> out;
    CollectVisible(camera, aspect, out);
    return out;
}

void Renderer::CollectVisible(const Camera& camera, float aspect, std::vector<MeshRenderer*>& out) {
    std::vector<Candidate> candidates;
    std::vector<const Candidate*> visible;
    CollectCandidates(camera, candidates);
    VisibleOf(camera, aspect, candidates, visible);
    out.clear();
    for (const Candidate* c : visible) out.push_back(c->renderer);
}

void Renderer::CollectShadowCasters(const Camera& camera, float aspect, const Mat4& lightViewProj, Vec3 lightDirection,
                                    const std::vector<MeshRenderer*>& visible, std::vector<MeshRenderer*>& out) {
    std::vector<Candidate> candidates;
    CollectCandidates(camera, candidates);
    // The caller's view, as candidates: its renderers' bounds decide where shadows can fall.
    std::vector<Candidate> seen;
    for (MeshRenderer* r : visible) seen.push_back({r, nullptr, r->WorldBounds()});
    std::vector<const Candidate*> seenList, casters;
    for (const Candidate& c : seen) seenList.push_back(&c);
    CastersOf(camera, aspect, lightViewProj, lightDirection, candidates, seenList, casters);
    out.clear();
    for (const Candidate* c : casters) out.push_back(c->renderer);
}

void Renderer::OnRender() {
    if (!ready_) return;
    if (window_) window_->MakeCurrent();
    const int w = window_ ? window_->DrawableWidth() : Screen::Width();
    const int h = window_ ? window_->DrawableHeight() : Screen::Height();
    if (w <= 0 || h <= 0) return;  // minimised

    // The overlay shows real frame rates, so it reads the wall clock: with --fixed-dt the game clock
    // would always claim the fixed rate.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (lastFrameTime_ >= 0.0) overlay_.AddFrame(wall - lastFrameTime_);
    lastFrameTime_ = wall;
    const double now = Time::unscaledTime();

    pacer_->BeforeDraws();
    RenderFrame(w, h);
    World* world = World::Current();
    if (world) {
        world->Stats().draws = stats_.drawCalls;
        world->Stats().triangles = stats_.triangles;
    }
    if (showStats_) {
        UiDrawList overlayList;
        overlay_.Build(overlayList, stats_, world ? world->PreviousStats() : FrameStats{}, h, Screen::PixelRatio());
        DrawUiList(overlayList, w, h);
    }
    if (!screenshotPath_.empty() && now + 1e-9 >= screenshotAt_) {
        const auto pixels = Screenshot::ReadFrame(w, h);
        // A failure is kept in ScreenshotError for the caller to report (the app does, once).
        Screenshot::WritePng(screenshotPath_, w, h, pixels, &screenshotError_);
        lastScreenshotPath_ = screenshotPath_;
        screenshotPath_.clear();
        screenshotTaken_ = true;
    }
    pacer_->AfterDraws();
    if (frames_ % 120 == 0) cache_->Sweep();
}

size_t Renderer::GpuMeshCount() const { return cache_ ? cache_->MeshCount() : 0; }

void Renderer::OnReleaseUnused() {
    if (!ready_) return;
    if (window_) window_->MakeCurrent();
    cache_->Sweep();
}

void Renderer::RenderFrame(int widthPx, int heightPx) {
    if (!ready_) return;
    const auto start = std::chrono::steady_clock::now();
    stats_ = RenderStats{};
    instancePass_ = 0;
    ++frames_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, widthPx, heightPx);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Camera* camera = Camera::Main();
    if (!camera) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        const float aspect = static_cast<float>(widthPx) / static_cast<float>(heightPx);
        // Drawn poses throughout: between physics steps the camera (under the runner) and the bodies
        // are shown blended from one step to the next.
        const Mat4 view = camera->DrawnViewMatrix();
        const Mat4 proj = camera->ProjectionMatrix(aspect);
        const Mat4 viewProj = proj * view;
        const Vec3 eye = camera->Owner()->transform.DrawnPosition();
        eye_ = eye;
        const auto& sky = RenderSettings::SkyMaterial();
        const Color horizon = sky ? LerpColor(sky->GetColor("_Color2"), sky->color, 0.3f) : camera->backgroundColor;
        fogColor_ = Rgb(horizon);

        CollectCandidates(*camera, candidates_);
        VisibleOf(*camera, aspect, candidates_, visible_);
        stats_.visibleRenderers = static_cast<int>(visible_.size());

        // Shadows from the main light, over what the camera sees out to the shadow distance.
        Light* light = Light::Main();
        const bool shadowsOn = light && light->shadows && light->intensity > 0.0f && light->shadowStrength > 0.0f &&
                               shadowMap_->Ensure(QualitySettings::ShadowMapSize());
        Mat4 lightViewProj(1.0f);
        if (shadowsOn) {
            lightViewProj = ShadowMap::FitLight(light->Direction(), glm::inverse(viewProj), camera->nearClip, camera->farClip,
                                                QualitySettings::ShadowDistance(), shadowMap_->Size());
            CastersOf(*camera, aspect, lightViewProj, light->Direction(), candidates_, visible_, casters_);
            DrawShadows(lightViewProj, casters_);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, widthPx, heightPx);
        }

        const Color bg = camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        opaque_.clear();
        transparent_.clear();
        drawnModels_.clear();  // the shadow pass is done with its matrices
        drawnModels_.reserve(visible_.size());
        for (const Candidate* c : visible_) {
            const GpuMesh* gpu = cache_->Get(*c->mesh);
            if (!gpu) continue;
            const MeshRenderer* r = c->renderer;
            const Mat4* model = DrawnModel(r->Owner()->transform);
            const float depth = glm::length(c->bounds.center - eye);
            for (uint32_t s = 0; s < gpu->submeshes.size(); ++s) {
                if (gpu->submeshes[s].count == 0) continue;
                const Material* m = &DefaultMaterial();
                if (!r->sharedMaterials.empty()) {
                    m = r->sharedMaterials[std::min<size_t>(s, r->sharedMaterials.size() - 1)].get();
                    if (!m) continue;  // an empty slot draws nothing, like a renderer with no material there
                }
                (m->IsTransparent() ? transparent_ : opaque_).push_back({gpu, s, m, r->receiveShadows, model, depth});
            }
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // front faces wind clockwise as seen from the front
        glDisable(GL_BLEND);
        BuildOpaqueBatches(opaque_, batches_);
        DrawMeshes(opaque_, batches_, viewProj, lightViewProj, shadowsOn);

        if (sky) DrawSky(glm::inverse(viewProj), *sky);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // World text is transparent too: it sorts in with the meshes, so a label behind a glass wall is
        // seen through the wall.
        PrepareWorldText(*camera, transparent_);
        BuildTransparentBatches(transparent_, batches_);
        DrawMeshes(transparent_, batches_, viewProj, lightViewProj, shadowsOn);

        glDisable(GL_CULL_FACE);
        DrawWorldSprites(view, viewProj);
        glDepthMask(GL_TRUE);
    }

    // The screen interface over everything.
    uiList_.Clear();
    if (uiSource_) {
        uiSource_(uiList_, widthPx, heightPx);
    } else if (World* world = World::Current()) {
        if (UiSystem* ui = world->GetSystem<UiSystem>()) ui->BuildDrawList(uiList_, widthPx, heightPx);
    }
    DrawUiList(uiList_, widthPx, heightPx);
    glDepthMask(GL_TRUE);
    stats_.submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::DrawShadows(const Mat4& lightViewProj, const std::vector<const Candidate*>& casters) {
    shadowMap_->BindForWriting();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Faces turned away from the light are left out: they halve the work and never decide a shadow on
    // a lit face (the sun is above, and thin track surfaces face it). The offset keeps lit faces clean.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram_->Use();
    glUniformMatrix4fv(shadowProgram_->Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));

    // Casters only need a mesh and a matrix: group them by mesh alone.
    auto& list = shadowItems_;
    list.clear();
    drawnModels_.clear();
    drawnModels_.reserve(casters.size());
    for (const Candidate* c : casters) {
        const GpuMesh* gpu = cache_->Get(*c->mesh);
        if (gpu) list.push_back({gpu, 0, nullptr, false, DrawnModel(c->renderer->Owner()->transform), 0.0f});
    }
    std::sort(list.begin(), list.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    instanceData_.clear();
    for (const DrawItem& c : list) instanceData_.push_back({*c.model, Color{1.0f, 1.0f, 1.0f, 1.0f}});
    UploadInstances();
    for (size_t i = 0; i < list.size();) {
        size_t j = i;
        while (j < list.size() && list[j].mesh == list[i].mesh) ++j;
        const GpuMesh* mesh = list[i].mesh;
        BindInstances(*mesh, i);
        // Every triangle list casts, whatever its material.
        uint32_t first = mesh->submeshes.front().first, count = 0;
        for (const auto& r : mesh->submeshes) count = std::max(count, r.first + r.count - first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)),
                                static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(count / 3 * (j - i));
        i = j;
    }
    stats_.shadowCasters = static_cast<int>(list.size());
    stats_.shadowMapSize = shadowMap_->Size();
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

const Mat4* Renderer::DrawnModel(const Transform& t) {
    Mat4 blended;
    const Mat4& m = t.DrawnLocalToWorld(blended);
    if (&m != &blended) return &m;
    // Reserved for the whole pass by the caller, so earlier pointers stay valid.
    drawnModels_.push_back(blended);
    return &drawnModels_.back();
}

void Renderer::UploadInstances() {
    // Each pass of a frame has its own buffer, and frames alternate between two sets: data goes in
    // place into a buffer no draw still reads (overwriting one in use would stall the driver, and
    // fresh storage every time would cost an allocation per pass).
    const int pass = std::min(instancePass_++, kInstancePasses - 1);
    InstanceBuffer& buffer = instanceBuffers_[frames_ % 2][pass];
    if (!buffer.id) glGenBuffers(1, &buffer.id);
    currentInstanceBuffer_ = buffer.id;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
    const auto bytes = static_cast<GLsizeiptr>(instanceData_.size() * sizeof(InstanceData));
    if (bytes > buffer.capacity) {
        buffer.capacity = std::max<GLsizeiptr>(bytes, buffer.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, buffer.capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instanceData_.data());
}

void Renderer::BindInstances(const GpuMesh& mesh, size_t firstInstance) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, currentInstanceBuffer_);
    const size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint a = 0; a < 4; ++a) {
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + a * sizeof(Vec4)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
}

void Renderer::SetMaterialUniforms(const Material& m, bool receiveShadows, bool shadowsOn) {
    GlProgram& p = *meshProgram_;
    const Vec2 st = m.TextureScale();
    glUniform4f(p.Uniform("uTexST"), st.x, st.y, m.textureOffset.x, m.textureOffset.y);
    const bool lit = m.shader == ShaderKind::Lit || m.shader == ShaderKind::Transparent;
    glUniform1i(p.Uniform("uLit"), lit ? 1 : 0);
    glUniform1i(p.Uniform("uShadowed"), lit && receiveShadows && shadowsOn ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_->Get(m.mainTexture));
}

void Renderer::DrawMeshes(const std::vector<DrawItem>& items, const std::vector<DrawBatch>& batches,
                          const Mat4& viewProj, const Mat4& lightViewProj, bool shadowsOn) {
    if (items.empty()) return;
    // Instances go up in batch order, so each batch is one contiguous run of the buffer.
    instanceData_.clear();
    for (const DrawBatch& b : batches) {
        if (!items[b.first].mesh) continue;  // text
        for (uint32_t k = b.first; k < b.first + b.count; ++k) {
            instanceData_.push_back({*items[k].model, InstanceColor(*items[k].material)});
        }
    }
    UploadInstances();

    GlProgram& p = *meshProgram_;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    Light* light = Light::Main();
    const Vec3 lightDir = light ? light->Direction() : Vec3(0.0f, -1.0f, 0.0f);
    const Vec3 lightColor = light ? Rgb(light->color) * std::max(light->intensity, 0.0f) : Vec3(0.0f);
    glUniform3fv(p.Uniform("uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform1f(p.Uniform("uShadowStrength"), light ? Clamp01(light->shadowStrength) : 0.0f);
    glUniform1f(p.Uniform("uShadowTexel"), shadowMap_->Size() > 0 ? 1.0f / static_cast<float>(shadowMap_->Size()) : 0.0f);
    const Vec3 ambSky = Rgb(RenderSettings::AmbientSky()), ambGround = Rgb(RenderSettings::AmbientGround());
    glUniform3fv(p.Uniform("uAmbientSky"), 1, glm::value_ptr(ambSky));
    glUniform3fv(p.Uniform("uAmbientGround"), 1, glm::value_ptr(ambGround));
    // Exposure: a surface under the full sky ambient, lit by the sun at a typical slant (about 50
    // degrees, the usual sun height), comes out at its own colour.
    const Vec3 peak = ambSky + lightColor * 0.6f;
    const float brightest = std::max({peak.x, peak.y, peak.z, 1.0f});
    glUniform1f(p.Uniform("uExposure"), 1.0f / brightest);
    glUniform3fv(p.Uniform("uCameraPos"), 1, glm::value_ptr(eye_));
    glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(fogColor_));
    glUniform3f(p.Uniform("uFog"), RenderSettings::FogStart(), RenderSettings::FogEnd(), RenderSettings::FogEnabled() ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn ? shadowMap_->DepthTexture() : 0);

    const Material* boundMaterial = nullptr;
    bool boundReceive = false;
    size_t instance = 0;
    bool programBound = true;
    for (const DrawBatch& b : batches) {
        const DrawItem& d = items[b.first];
        if (!d.mesh) {
            DrawTextRuns(items, b, viewProj);
            programBound = false;
            boundMaterial = nullptr;  // the text's atlas took texture unit 0
            continue;
        }
        if (!programBound) {
            p.Use();
            programBound = true;
        }
        // Materials in one batch differ at most in colour, which travels per instance.
        if (!boundMaterial || !SameLook(*d.material, *boundMaterial) || d.receiveShadows != boundReceive) {
            SetMaterialUniforms(*d.material, d.receiveShadows, shadowsOn);
            boundMaterial = d.material;
            boundReceive = d.receiveShadows;
        }
        BindInstances(*d.mesh, instance);
        const auto& range = d.mesh->submeshes[d.submesh];
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)),
                                static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(range.count / 3 * b.count);
        instance += b.count;
    }
    glBindVertexArray(0);
}

void Renderer::SetSpriteFog(bool on) {
    GlProgram& p = *spriteProgram_;
    glUniform3fv(p.Uniform("uCameraPos"), 1, glm::value_ptr(eye_));
    glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(fogColor_));
    glUniform3f(p.Uniform("uFog"), RenderSettings::FogStart(), RenderSettings::FogEnd(),
                on && RenderSettings::FogEnabled() ? 1.0f : 0.0f);
}

void Renderer::DrawSky(const Mat4& invViewProj, const Material& sky) {
    // Drawn after the opaque meshes at the far plane, so only pixels nothing covered are shaded.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    GlProgram& p = *skyProgram_;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
    const Vec3 horizon = fogColor_;
    const Color c2 = sky.GetColor("_Color2");
    const Vec3 zenith = Rgb(c2) * 0.82f;
    const Vec3 ground = horizon * 0.8f;
    glUniform3fv(p.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(p.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(p.Uniform("uGround"), 1, glm::value_ptr(ground));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawWorldSprites(const Mat4& view, const Mat4& viewProj) {
    SpriteBatch& b = *sprites_;
    b.Clear();
    const ViewBasis basis{eye_, Vec3(view[0][0], view[1][0], view[2][0]),
                          Vec3(view[0][1], view[1][1], view[2][1])};
    // Trails and hard-edged particles (confetti, streaks) first, then the soft discs.
    effects_.AppendTrails(basis, Time::time(), b);
    EffectGeometry::AppendAllParticles(basis, false, b);
    const uint32_t plainEnd = static_cast<uint32_t>(b.indices.size());
    EffectGeometry::AppendAllParticles(basis, true, b);
    const uint32_t softEnd = static_cast<uint32_t>(b.indices.size());

    if (b.Empty()) return;
    b.Upload();

    GlProgram& p = *spriteProgram_;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(viewProj));
    SetSpriteFog(true);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_->White());
    glUniform1i(p.Uniform("uMode"), 0);
    if (plainEnd > 0) {
        b.Draw(0, plainEnd);
        ++stats_.drawCalls;
    }
    if (softEnd > plainEnd) {
        glUniform1i(p.Uniform("uMode"), 2);
        b.Draw(plainEnd, softEnd - plainEnd);
        ++stats_.drawCalls;
    }
}

void Renderer::PrepareWorldText(const Camera& camera, std::vector<DrawItem>& transparent) {
    SpriteBatch& b = *textSprites_;
    b.Clear();
    textRuns_.clear();
    const auto& font = Font::Default();
    if (!font->HasGlyphs()) return;
    const Vec3 eye = eye_;
    auto& order = textOrder_;
    order.clear();
    for (WorldText* t : RenderRegistry<WorldText>::All()) {
        if (!RenderRegistry<WorldText>::IsDrawn(t) || t->text.empty()) continue;
        const float depth = glm::distance(t->Owner()->transform.DrawnPosition(), eye);
        if (!(depth <= camera.CullDistanceForLayer(t->Owner()->layer))) continue;  // NaN: a broken transform
        order.push_back({depth, t});
    }
    // Farthest first, so labels next to each other in drawing order are next to each other in the
    // vertex buffer and merge into one call.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, t] : order) {
        const float size = t->EffectiveFontSize();
        if (size <= 0.0f) continue;
        // Layout may add glyphs to the atlas, so it runs before the atlas is bound.
        font->Layout(t->text, size, t->boxSize.x, t->boxSize.y, t->alignment, false, glyphs_);
        if (glyphs_.empty()) continue;
        Mat4 blended;
        const Mat4& m = t->Owner()->transform.DrawnLocalToWorld(blended);
        const Vec2 half = t->boxSize * 0.5f;
        auto at = [&](float x, float y) { return Vec3(m * Vec4(x - half.x, y - half.y, 0.0f, 1.0f)); };
        const auto first = static_cast<uint32_t>(b.indices.size());
        for (const GlyphQuad& q : glyphs_) {
            b.AddQuad({at(q.min.x, q.min.y), {q.uvTopLeft.x, q.uvBottomRight.y}, t->color},
                      {at(q.max.x, q.min.y), {q.uvBottomRight.x, q.uvBottomRight.y}, t->color},
                      {at(q.max.x, q.max.y), {q.uvBottomRight.x, q.uvTopLeft.y}, t->color},
                      {at(q.min.x, q.max.y), {q.uvTopLeft.x, q.uvTopLeft.y}, t->color});
        }
        // A text item in the transparent list: no mesh, its run's index in `submesh`.
        transparent.push_back({nullptr, static_cast<uint32_t>(textRuns_.size()), nullptr, false, nullptr, depth});
        textRuns_.push_back({first, static_cast<uint32_t>(b.indices.size()) - first});
    }
    if (!b.Empty()) b.Upload();
}

void Renderer::DrawTextRuns(const std::vector<DrawItem>& items, const DrawBatch& batch, const Mat4& viewProj) {
    // The runs of one batch are consecutive in the buffer (see PrepareWorldText).
    const TextRun& a = textRuns_[items[batch.first].submesh];
    const TextRun& z = textRuns_[items[batch.first + batch.count - 1].submesh];
    GlProgram& p = *spriteProgram_;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(viewProj));
    SetSpriteFog(true);
    glUniform1i(p.Uniform("uMode"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_->Get(Font::Default()->Atlas()));
    glDisable(GL_CULL_FACE);  // text reads right from the front; from behind it shows mirrored, as a sign would
    textSprites_->Draw(a.first, z.first + z.count - a.first);
    glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
}

void Renderer::DrawUiList(const UiDrawList& list, int widthPx, int heightPx) {
    if (list.commands.empty() || list.vertices.empty()) return;
    SpriteBatch& b = *sprites_;
    b.Clear();
    b.vertices.reserve(list.vertices.size());
    for (const UiVertex& v : list.vertices) b.vertices.push_back({Vec3(v.position, 0.0f), v.uv, v.color});
    const auto n = static_cast<uint32_t>(list.vertices.size());
    b.indices.reserve(list.indices.size());
    // An index past the vertices would read outside the buffer; such triangles are dropped.
    for (uint32_t i : list.indices) b.indices.push_back(i < n ? i : 0);
    b.Upload();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GlProgram& p = *spriteProgram_;
    p.Use();
    const Mat4 ortho = glm::ortho(0.0f, static_cast<float>(widthPx), 0.0f, static_cast<float>(heightPx), -1.0f, 1.0f);
    glUniformMatrix4fv(p.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(ortho));
    SetSpriteFog(false);  // the interface lies on the screen, not in the distance
    glActiveTexture(GL_TEXTURE0);
    const auto total = static_cast<uint32_t>(b.indices.size());
    for (const UiDrawCommand& c : list.commands) {
        if (c.firstIndex >= total || c.indexCount == 0) continue;
        const uint32_t count = std::min(c.indexCount, total - c.firstIndex);
        glBindTexture(GL_TEXTURE_2D, c.texture ? cache_->Get(*c.texture) : cache_->White());
        glUniform1i(p.Uniform("uMode"), c.sdf && c.texture ? 1 : 0);
        b.Draw(c.firstIndex, count);
        ++stats_.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
}

}  // namespace cw
