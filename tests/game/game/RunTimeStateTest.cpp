// Run-time state (where the game stands, the runner's distance, the hand's touch) is the components'
// own: the scene dump shows it, but content that tries to set it is told so and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "runner/PlayerScript.h"
#include "tests/support/ContentScope.h"

namespace {

struct StateCase {
  const char* component;
  const char* field;
  nlohmann::json value;
};

TEST(RunTimeState, ContentCannotSetItAndTheDumpStillShowsIt) {
  const StateCase cases[] = {
      {"GameManager", "gameStarted", true},     {"GameManager", "currentScore", 40},
      {"GameManager", "currentLevel", 7},       {"GameManager", "endMultiplier", 3.0},
      {"PlayerScript", "distanceTravelled", 50.0}, {"PlayerScript", "speed", 99.0},
      {"InputController", "hitCheckers", true}, {"InputController", "objectIDs", {1, 2}},
  };
  cw::test::ContentScope content;
  cw::World world;
  for (const StateCase& c : cases) {
    cw::ContentErrors::Clear();
    auto tpl = cw::Template::FromNode(
        {{"name", "Holder"}, {"components", {{{"type", c.component}, {"fields", {{c.field, c.value}}}}}}}, "T");
    ASSERT_NE(tpl, nullptr) << c.field;
    bool reported = false;
    for (const auto& e : cw::ContentErrors::All()) reported |= e.field.find(c.field) != std::string::npos;
    EXPECT_TRUE(reported) << c.component << "." << c.field;
    const nlohmann::json dump = cw::DumpObject(tpl->Root());
    bool shown = false;
    for (const auto& comp : dump["components"]) {
      if (comp.value("type", "") != c.component) continue;
      shown = comp["fields"].contains(c.field);
      EXPECT_NE(comp["fields"][c.field], c.value) << c.field << " was set from content";
    }
    EXPECT_TRUE(shown) << c.field << " missing from the dump";
  }
}

}  // namespace
