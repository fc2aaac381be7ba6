// The start area: a finger going down on it starts at once; touches on controls above it, later phases
// of a touch, and a hidden area start nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiSystem.h"
#include "ui/UIStartControl.h"

namespace {

// Stands in for the menu and counts the starts. The control is given only an object and the method
// name "Go", so the method has to be registered in Reflect under that same name to be found.
class StartReceiver : public cw::Component {
  CW_COMPONENT(StartReceiver)

 public:
  int starts = 0;
  void Go() { ++starts; }
  static void Reflect(cw::TypeBuilder<StartReceiver>& t) { t.Method("Go", &StartReceiver::Go); }
};

}  // namespace

// Placed at global scope between two blocks of the unnamed namespace; StartReceiver can still be
// named here because such names are visible in the rest of the file.
CW_REGISTER_TEST_COMPONENT(StartReceiver)

namespace {

class UIStartControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::Screen::SetSize(540, 960);
    // Input is reached through static calls and so isn't tied to one world. It is reset before and
    // after each test to keep a touch from leaking into the next.
    cw::Input::Reset();
    world = std::make_unique<cw::World>();
    world->AddSystem(std::make_unique<cw::Input>());
    world->AddSystem(std::make_unique<cw::UiSystem>());
    cw::SceneObject* canvas = cw::SceneObject::Create("Canvas");
    // The reference resolution equals the screen size, so touch positions can be read directly as
    // canvas positions.
    canvas->AddComponent<cw::Canvas>()->referenceResolution = cw::Vec2(540, 960);
    receiver = cw::SceneObject::Create("Menu")->AddComponent<StartReceiver>();

    // Anchors from 0 to 1 with no extra size stretch the area over the whole canvas.
    area = Element("TouchArea", canvas, {0, 0}, {1, 1}, {0, 0});
    auto* control = area->AddComponent<UIStartControl>();
    control->target = receiver->Owner();
    control->method = "Go";
    cw::SceneObject* corner = Element("Vibrate", canvas, {1, 1}, {1, 1}, {100, 100});  // top right, drawn above
    // The centre lies 50 in from the top right corner, at 540 - 50 = 490 and 960 - 50 = 910, which
    // is where the touch in the test of the controls lands.
    corner->GetComponent<cw::UIRect>()->anchoredPosition = cw::Vec2(-50, -50);
  }
  void TearDown() override {
    world.reset();
    cw::Input::Reset();
  }
  cw::SceneObject* Element(const std::string& name, cw::SceneObject* parent, cw::Vec2 amin, cw::Vec2 amax,
                           cw::Vec2 size) {
    cw::SceneObject* o = cw::SceneObject::Create(name, parent);
    auto* r = o->AddComponent<cw::UIRect>();
    r->anchorMin = amin;
    r->anchorMax = amax;
    r->sizeDelta = size;
    o->AddComponent<cw::Image>()->raycastTarget = true;
    return o;
  }
  void Frame() { world->Frame(1.0f / 60.0f); }

  std::unique_ptr<cw::World> world;
  StartReceiver* receiver = nullptr;
  cw::SceneObject* area = nullptr;
};

TEST_F(UIStartControlTest, AFingerGoingDownOnTheAreaStartsInThatFrame) {
  Frame();  // first layout
  cw::Input::InjectTouch(1, cw::TouchPhase::Began, 270, 300);
  Frame();
  EXPECT_EQ(receiver->starts, 1);
  cw::Input::InjectTouch(1, cw::TouchPhase::Moved, 300, 320);  // the drag goes on: no second start
  Frame();
  cw::Input::InjectTouch(1, cw::TouchPhase::Ended, 300, 320);
  Frame();
  Frame();
  EXPECT_EQ(receiver->starts, 1);
}

TEST_F(UIStartControlTest, ControlsAboveTheAreaKeepTheirTouches) {
  Frame();
  // This point lies on both the corner control and the full-screen area beneath it, so only the
  // order of drawing decides who gets the touch.
  cw::Input::InjectTouch(1, cw::TouchPhase::Began, 490, 910);
  Frame();
  cw::Input::InjectTouch(1, cw::TouchPhase::Ended, 490, 910);
  Frame();
  EXPECT_EQ(receiver->starts, 0);
}

TEST_F(UIStartControlTest, AHiddenAreaStartsNothing) {
  Frame();
  area->SetActive(false);
  cw::Input::InjectTouch(1, cw::TouchPhase::Began, 270, 300);
  Frame();
  EXPECT_EQ(receiver->starts, 0);
  cw::Input::InjectTouch(1, cw::TouchPhase::Ended, 270, 300);
  Frame();
  area->SetActive(true);
  // A new touch with another finger id after the first has ended. The total of one start proves
  // both that the shown area works again and that the earlier touch was not kept for later.
  cw::Input::InjectTouch(2, cw::TouchPhase::Began, 270, 300);
  Frame();
  EXPECT_EQ(receiver->starts, 1);
}

}  // namespace
