// cw_render_demo: the benchmark scene in a window (or offscreen), through the same AppDisplay loop as
// the game, for looking at the renderer by eye. Takes the display options (--offscreen, --window WxH,
// --screenshot FILE[@SECONDS], --stats), --seconds N (run that long, then exit) and --at Z (put the
// camera at that distance along the track, e.g. 80 to look at the multiplier blocks).
// Example: SDL_VIDEODRIVER=offscreen cw_render_demo --offscreen --screenshot /tmp/demo.png@1 --stats
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/AppDisplay.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/ui/UiSystem.h"

int main(int argc, char** argv) {
    using namespace cw;
    DisplayOptions options;
    double seconds = 0.0;
    float cameraZ = -13.0f;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (options.Consume(args, i, &error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "cw_render_demo: %s\n", error.c_str());
                return 2;
            }
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            char* end = nullptr;
            seconds = std::strtod(args[++i].c_str(), &end);
            if (*end != '\0' || !(seconds > 0.0)) {
                std::fprintf(stderr, "cw_render_demo: --seconds needs a positive number of seconds\n");
                return 2;
            }
        } else if (args[i] == "--at" && i + 1 < args.size()) {
            cameraZ = std::strtof(args[++i].c_str(), nullptr);
        } else {
            std::fprintf(stderr, "cw_render_demo: unknown argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    World world;
    world.AddSystem(std::make_unique<Input>());
    world.AddSystem(std::make_unique<UiSystem>());
    std::string error;
    auto display = AppDisplay::Open(options, world, &error);
    if (!display) {
        std::fprintf(stderr, "cw_render_demo: %s\n", error.c_str());
        return 1;
    }
    BenchScene scene = BuildBenchScene(true);
    Transform& eye = scene.camera->Owner()->transform;
    eye.SetPosition(Vec3(eye.Position().x, eye.Position().y, cameraZ));
    auto last = std::chrono::steady_clock::now();
    while (display->PumpEvents()) {
        const auto now = std::chrono::steady_clock::now();
        // Offscreen runs step a steady 60 Hz so shots land on the same frames every time.
        float dt = options.offscreen ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
        last = now;
        AnimateBenchScene(scene, static_cast<float>(Time::unscaledTime()));
        world.Frame(dt > 0.0f ? dt : 1.0f / 60.0f);
        display->Present();
        if (display->Finished()) break;
        if (seconds > 0.0 && Time::unscaledTime() >= seconds) break;
    }
    for (const std::string& shot : display->ScreenshotsWritten()) std::printf("wrote %s\n", shot.c_str());
    if (!display->ScreenshotError().empty()) {
        std::fprintf(stderr, "cw_render_demo: %s\n", display->ScreenshotError().c_str());
        return 1;
    }
    return 0;
}
