#pragma once
// The GLES 3 renderer, an engine system created by the app unless --headless. Each frame (OnRender) it
// draws the main camera's view: shadow map from the main light, opaque meshes batched by mesh and
// material look and drawn instanced, the sky, transparent meshes and world text together back to
// front, trails and particles; then the screen interface's draw list, the --stats overlay and an optional screenshot. Showing
// the frame (swapping buffers) is the caller's: AppDisplay::Present does it after World::Frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/mesh/Bounds.h"
#include "engine/render/DrawBatches.h"
#include "engine/render/EffectGeometry.h"
#include "engine/render/gl/StatsOverlay.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

class Window;
class Camera;
class Material;
class MeshRenderer;
class FramePacer;
class GpuCache;
class GlProgram;
class ShadowMap;
class SpriteBatch;
class WorldText;
class Transform;
struct GpuMesh;
class Mesh;

class Renderer : public EngineSystem {
public:
    // window may be nullptr: then the renderer draws into whatever context is current, at the Screen
    // size (tests and benchmarks that manage the context themselves).
    explicit Renderer(Window* window);
    ~Renderer() override;
    // Frees the GPU copies of meshes and textures now gone (otherwise done every 120 frames).
    void OnReleaseUnused() override;

    // Compiles the shaders; false with a message naming the failing shader.
    bool Init(std::string* error);
    // Frees every GPU object while the context is still current; the renderer draws nothing afterwards.
    void ReleaseGpu();

    void OnRender() override;

    // Draws one frame into the bound framebuffer of the given size (what OnRender does before the
    // overlay, screenshot and swap).
    void RenderFrame(int widthPx, int heightPx);

    // The renderers the camera would draw: in the live scene and drawn, inside the view frustum and
    // within their layer's cull distance. CPU only (usable without a GL context).
    static std::vector<MeshRenderer*> CollectVisible(const Camera& camera, float aspect);
    // The same into a list kept by the caller (cleared first), so a frame allocates nothing.
    static void CollectVisible(const Camera& camera, float aspect, std::vector<MeshRenderer*>& out);

    // The renderers that cast into the shadow map: casting, drawn, within their layer's cull distance,
    // inside the light's frustum, and with a shadow that can fall on something in view (`visible`:
    // what the camera draws; ShadowReach down to the lowest shadow receiver among them). CPU only.
    static void CollectShadowCasters(const Camera& camera, float aspect, const Mat4& lightViewProj, Vec3 lightDirection,
                                     const std::vector<MeshRenderer*>& visible, std::vector<MeshRenderer*>& out);

    // What the screen interface draws after the scene. Unset, the world's UiSystem (if any) is asked.
    void SetUiSource(std::function<void(UiDrawList&, int, int)> source) { uiSource_ = std::move(source); }

    void SetShowStats(bool on) { showStats_ = on; }
    // Saves the next frame drawn at or after `atSeconds` of unscaled run time to a PNG.
    void RequestScreenshot(const std::string& path, double atSeconds);
    bool ScreenshotPending() const { return !screenshotPath_.empty(); }
    // Set once the requested screenshot was written (or failed: see ScreenshotError).
    bool ScreenshotTaken() const { return screenshotTaken_; }
    const std::string& ScreenshotError() const { return screenshotError_; }
    // The file the last screenshot went to (or was meant for).
    const std::string& LastScreenshotPath() const { return lastScreenshotPath_; }
    // Forgets the last screenshot's outcome (ScreenshotTaken reads false again).
    void ClearScreenshotResult() {
        screenshotTaken_ = false;
        screenshotError_.clear();
    }

    const RenderStats& Stats() const { return stats_; }
    // Meshes with a copy on the GPU (kept until swept once their mesh is gone).
    size_t GpuMeshCount() const;
    const StatsOverlay& Overlay() const { return overlay_; }

private:
    // A renderer the frame may draw or cast from: drawn, with a mesh, within its layer's cull distance;
    // its mesh and world bounds read once for the whole frame.
    struct Candidate {
        MeshRenderer* renderer;
        const std::shared_ptr<Mesh>* mesh;
        Bounds bounds;
    };
    static void CollectCandidates(const Camera& camera, std::vector<Candidate>& out);
    static void VisibleOf(const Camera& camera, float aspect, const std::vector<Candidate>& candidates,
                          std::vector<const Candidate*>& out);
    static void CastersOf(const Camera& camera, float aspect, const Mat4& lightViewProj, Vec3 lightDirection,
                          const std::vector<Candidate>& candidates, const std::vector<const Candidate*>& visible,
                          std::vector<const Candidate*>& out);
    void DrawShadows(const Mat4& lightViewProj, const std::vector<const Candidate*>& casters);
    void DrawMeshes(const std::vector<DrawItem>& items, const std::vector<DrawBatch>& batches, const Mat4& viewProj,
                    const Mat4& lightViewProj, bool shadowsOn);
    void UploadInstances();
    // The matrix `t` is drawn with this frame (its real one, or a blended one kept in drawnModels_).
    const Mat4* DrawnModel(const Transform& t);
    // World text: quads for every label into textSprites_ and one item per label into `transparent`.
    void PrepareWorldText(const Camera& camera, std::vector<DrawItem>& transparent);
    // Fog uniforms of the sprite program: on for world sprites, off for the screen interface.
    void SetSpriteFog(bool on);
    void DrawTextRuns(const std::vector<DrawItem>& items, const DrawBatch& batch, const Mat4& viewProj);
    void BindInstances(const GpuMesh& mesh, size_t firstInstance);
    void DrawSky(const Mat4& invViewProj, const Material& sky);
    void DrawWorldSprites(const Mat4& view, const Mat4& viewProj);
    void DrawUiList(const UiDrawList& list, int widthPx, int heightPx);
    void SetMaterialUniforms(const Material& m, bool receiveShadows, bool shadowsOn);

    Window* window_;
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<FramePacer> pacer_;
    std::unique_ptr<GlProgram> meshProgram_, shadowProgram_, skyProgram_, spriteProgram_;
    std::unique_ptr<ShadowMap> shadowMap_;
    std::unique_ptr<SpriteBatch> sprites_, textSprites_;
    unsigned int skyVao_ = 0;
    // Per-frame lists, kept to reuse their memory.
    std::vector<InstanceData> instanceData_;
    std::vector<Candidate> candidates_;
    std::vector<const Candidate*> visible_, casters_;
    std::vector<DrawItem> opaque_, transparent_, shadowItems_;
    std::vector<Mat4> drawnModels_;  // blended matrices of one pass, reserved to its size
    std::vector<DrawBatch> batches_;
    struct InstanceBuffer {
        unsigned int id = 0;
        long capacity = 0;  // bytes
    };
    static constexpr int kInstancePasses = 3;  // shadows, opaque, transparent
    InstanceBuffer instanceBuffers_[2][kInstancePasses];
    int instancePass_ = 0;
    unsigned int currentInstanceBuffer_ = 0;
    struct TextRun {
        uint32_t first, count;  // indices in textSprites_
    };
    std::vector<TextRun> textRuns_;
    std::vector<std::pair<float, WorldText*>> textOrder_;
    std::vector<GlyphQuad> glyphs_;
    EffectGeometry effects_;
    std::function<void(UiDrawList&, int, int)> uiSource_;
    UiDrawList uiList_;
    RenderStats stats_;
    StatsOverlay overlay_;
    bool showStats_ = false;
    bool ready_ = false;
    double lastFrameTime_ = -1.0;
    std::string screenshotPath_;
    double screenshotAt_ = 0.0;
    bool screenshotTaken_ = false;
    std::string screenshotError_;
    std::string lastScreenshotPath_;
    uint64_t frames_ = 0;
    // Per-frame uniforms shared by every mesh draw.
    Vec3 fogColor_{0.0f};
    Vec3 eye_{0.0f};  // the camera's drawn position
};

}  // namespace cw
