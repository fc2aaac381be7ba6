// The app's display: headless runs open nothing, offscreen runs draw, present and write the shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/Time.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/AppDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/Renderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

#include <stb/stb_image.h>

namespace cw {
namespace {

namespace fs = std::filesystem;

// Gives each test a small world with a camera, a light and a box, and leaves opening the display
// to the test, since the options are what differs.
class AppDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files. An
        // old directory of the same name is removed first, so a leftover picture cannot pass for a
        // new one.
        dir = fs::temp_directory_path() / ("cw_app_display_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        world = std::make_unique<World>();
        world->AddSystem(std::make_unique<Input>());
        world->AddSystem(std::make_unique<UiSystem>());
        SceneObject* cam = SceneObject::Create("Camera");
        cam->transform.SetPosition(Vec3(0, 2, -6));
        cam->AddComponent<Camera>()->backgroundColor = Color{0.1f, 0.2f, 0.9f, 1};
        SceneObject::Create("Sun")->AddComponent<Light>();
        SceneObject* box = SceneObject::Create("Box");
        // The box needs both components: the holder has the mesh and the renderer draws it.
        // Without them the offscreen test would have no draw calls to count.
        box->AddComponent<MeshHolder>()->sharedMesh = Primitives::Box();
        box->AddComponent<MeshRenderer>();
    }
    // The display was opened on a reference to the world, and its renderer is found among the
    // world's systems, so it must let go while the world still exists. A test that opened no
    // display resets a null pointer, which does nothing.
    void TearDown() override {
        display.reset();  // before the world, as the app does
        world.reset();
        fs::remove_all(dir);
    }
    // Parses the arguments one option at a time. Consume moves i past the value of an option that
    // has one: with "--window" at 1 it ends on 2, and the loop's ++i goes on to 3. Only single
    // options are judged here; clashes between them come out in AppDisplay::Open.
    DisplayOptions Options(std::initializer_list<std::string> args) {
        DisplayOptions o;
        std::vector<std::string> v(args);
        std::string error;
        for (size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(o.Consume(v, i, &error)) << v[i];
        EXPECT_TRUE(error.empty()) << error;
        return o;
    }
    // The app's loop, for at most `frames` frames of 1/60 s.
    int Run(int frames) {
        int n = 0;
        // PumpEvents returning false means a request to quit and ends the run before another
        // frame. Finished is asked after the count goes up, so the frame that completes the work
        // is included in the result.
        while (n < frames && display->PumpEvents()) {
            world->Frame(1.0f / 60.0f);
            display->Present();
            ++n;
            if (display->Finished()) break;
        }
        return n;
    }
    // Reads the image's header, not its pixels. A missing or broken file gives 0 by 0, which
    // cannot match a real drawable size.
    static std::pair<int, int> PngSize(const fs::path& p) {
        int w = 0, h = 0, n = 0;
        if (!stbi_info(p.string().c_str(), &w, &h, &n)) return {0, 0};
        return {w, h};
    }

    fs::path dir;
    std::unique_ptr<World> world;
    // Declared after the world, so it is also destroyed before it if the members go without
    // TearDown.
    std::unique_ptr<AppDisplay> display;
};

TEST_F(AppDisplayTest, HeadlessOpensNothingAndUsesTheWindowSizeForTheScreen) {
    std::string error;
    display = AppDisplay::Open(Options({"--headless", "--window", "600x800"}), *world, &error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_TRUE(display->Headless());
    EXPECT_EQ(display->GetRenderer(), nullptr);
    EXPECT_EQ(world->GetSystem<Renderer>(), nullptr);
    EXPECT_EQ(Window::Current(), nullptr);
    // The size comes from --window although no window exists, so code that asks the screen for its
    // size gets a usable answer.
    EXPECT_EQ(Screen::Width(), 600);
    EXPECT_EQ(Screen::Height(), 800);
    EXPECT_FALSE(Time::State().keepStepPoses);  // nothing is drawn, so no step poses are kept
    EXPECT_EQ(Run(10), 10);  // never finished, never quits
    EXPECT_FALSE(display->Finished());
}

TEST_F(AppDisplayTest, RejectsOptionsThatCannotWorkTogether) {
    std::string error;
    // Each option is valid by itself, so Options passes. Open refuses the pair with a null result
    // and an error that names the option in the way.
    display = AppDisplay::Open(Options({"--headless", "--screenshot", "a.png"}), *world, &error);
    EXPECT_EQ(display, nullptr);
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST_F(AppDisplayTest, OffscreenRunWritesEveryScreenshotInTimeOrderThenFinishes) {
    const fs::path late = dir / "late.png", early = dir / "early.png";
    std::string error;
    // The later shot is given first, so a display that kept the order of the command line would
    // fail the checks on ScreenshotsWritten below. The number after "@" is the run time in
    // seconds.
    display = AppDisplay::Open(Options({"--offscreen", "--window", "270x480", "--stats", "--screenshot",
                                        late.string() + "@0.25", "--screenshot", early.string() + "@0.1"}),
                               *world, &error);
    ASSERT_NE(display, nullptr) << error;
    ASSERT_FALSE(display->Headless());
    ASSERT_NE(display->GetRenderer(), nullptr);
    EXPECT_EQ(world->GetSystem<Renderer>(), display->GetRenderer());
    EXPECT_FALSE(display->Finished());
    EXPECT_TRUE(Time::State().keepStepPoses);  // frames are drawn: between steps they blend

    // 120 frames is only a ceiling. The last shot is due at 0.25 s, which is 0.25 * 60 = 15
    // frames, and the bounds below leave two frames of slack.
    const int frames = Run(120);
    EXPECT_TRUE(display->Finished());
    EXPECT_GE(frames, 15);  // not before a quarter second of run time
    EXPECT_LE(frames, 17);
    EXPECT_TRUE(display->ScreenshotError().empty()) << display->ScreenshotError();
    ASSERT_EQ(display->ScreenshotsWritten().size(), 2u);
    EXPECT_EQ(display->ScreenshotsWritten()[0], early.string());
    EXPECT_EQ(display->ScreenshotsWritten()[1], late.string());
    const auto size = PngSize(early);
    // Compared with the drawable and not with 270x480, because a window's size and its pixels can
    // differ on some screens.
    EXPECT_EQ(size.first, display->GetWindow()->DrawableWidth());
    EXPECT_EQ(size.second, display->GetWindow()->DrawableHeight());
    EXPECT_EQ(PngSize(late), size);
    EXPECT_GT(display->GetRenderer()->Stats().drawCalls, 0);
}

TEST_F(AppDisplayTest, AShotThatCannotBeWrittenFinishesWithItsError) {
    std::string error;
    display = AppDisplay::Open(Options({"--offscreen", "--screenshot", "/nonexistent-dir/shot.png"}), *world, &error);
    ASSERT_NE(display, nullptr) << error;
    // Without "@" the shot is due on the first frame. The failed write also ends the run, so the
    // loop stops after 1 frame instead of waiting for a picture that never comes.
    EXPECT_EQ(Run(30), 1);
    EXPECT_TRUE(display->Finished());
    EXPECT_NE(display->ScreenshotError().find("/nonexistent-dir/shot.png"), std::string::npos);
    EXPECT_TRUE(display->ScreenshotsWritten().empty());
}

TEST_F(AppDisplayTest, ASecondDisplayForTheSameWorldIsRefused) {
    std::string error;
    display = AppDisplay::Open(Options({"--offscreen"}), *world, &error);
    ASSERT_NE(display, nullptr) << error;
    // The first display is still held and has its renderer in the world, so the second Open has to
    // return null and say why.
    EXPECT_EQ(AppDisplay::Open(Options({"--offscreen"}), *world, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cw
