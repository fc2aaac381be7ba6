// The interface's trace events: the requested screen, the count-up's target and shown values, and the
// vibration switch.
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"

namespace {

// Records a trace into the scratch folder. It is opened after the base SetUp, so whatever the
// controller's first frame reports stays out of the file.
class UiTraceTest : public UiGameFixture {
 protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    file = (scratch.path / "trace.jsonl").string();
    ASSERT_TRUE(cw::Trace::Open(file));
  }
  void TearDown() override {
    cw::Trace::Close();
    UiGameFixture::TearDown();
  }
  // Closes the trace before reading so that everything written is in the file. Call it once, after
  // the last action of a test, because later events are no longer recorded. Each line is parsed as
  // a JSON object of its own, and those with the given event name are returned in the order
  // written.
  std::vector<nlohmann::json> Events(const std::string& name) {
    cw::Trace::Close();
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == name) out.push_back(j);
    }
    return out;
  }
  std::string file;
};

TEST_F(UiTraceTest, EverySwitchNamesTheRequestedScreen) {
  // The manager has no screen groups here; the event must be written even so.
  UIManager* manager = cw::SceneObject::Create("Screens")->AddComponent<UIManager>();
  manager->SwitchToCanvas(UIManager::CanvasName::MainMenuCanvas);
  manager->SwitchToCanvas(UIManager::CanvasName::LevelFailCanvas);
  const auto events = Events("screen");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "MainMenuCanvas");
  EXPECT_EQ(events[1]["name"], "LevelFailCanvas");
}

TEST_F(UiTraceTest, TheCountUpReportsItsTargetAndFirstAndLastValues) {
  auto* canvas = cw::SceneObject::Create("Complete")->AddComponent<UILevelCompleteCanvas>();
  canvas->scoreAmountLabel = cw::SceneObject::Create("Score")->AddComponent<cw::TextLabel>();
  game->currentScore = 143;
  canvas->IncrementScoreWithMultiplier(2.5f);
  // Four seconds cover the 0.5 s wait and 150 values at one per frame. 143 x 2.5 = 357.5 goes to
  // 358, and the last 150 values begin at 358 - 149 = 209.
  Frames(60 * 4);
  game->currentScore = 0;
  canvas->IncrementScoreWithMultiplier(2.0f);
  Frames(60);
  const auto events = Events("countup");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["target"], 358);
  EXPECT_EQ(events[0]["first"], 209);
  EXPECT_EQ(events[0]["last"], 358);
  EXPECT_EQ(events[1]["target"], 0);
  // 0 x 2 is 0, so there is nothing to count and no first value, but the event is still written.
  EXPECT_TRUE(events[1]["first"].is_null());
}

TEST_F(UiTraceTest, TheVibrationSwitchReportsTheNewState) {
  auto* menu = cw::SceneObject::Create("Menu")->AddComponent<UIMainMenuCanvas>();
  game->vibrateOff = false;
  menu->SwitchVibrateButton();
  menu->SwitchVibrateButton();
  // Each event carries the state after its press: off first, then on again.
  const auto events = Events("vibrate_switch");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["off"], true);
  EXPECT_EQ(events[1]["off"], false);
}

}  // namespace
