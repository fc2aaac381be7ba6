// The shipped screens: every screen in its switcher slot, every control bound to an operation that
// exists, every reference the screens read filled, and the start-up state (main menu with its loading
// screen, the rest hidden).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "hand/InfinityHand.h"
#include "ui/UIGradualUnlockCanvas.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UILevelFailCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"
#include "ui/UIStartControl.h"
#include "tests/support/ContentFixture.h"

namespace {

// Instantiates the UI/Screens template in a new World for each test and inspects the object tree
// as it stands, without running a frame. SetUp takes the UIManager from the root, and the tests
// reach the screens through its numbered canvasGroups slots and its typed references. Bindings are
// checked by name: HasOperation walks the target's components and asks their registered types for
// the method, so a misspelt name shows up here and not at the first press.
bool HasOperation(cw::SceneObject* target, const std::string& component, const std::string& method) {
  if (!target) return false;
  for (const auto& c : target->Components()) {
    // An empty component name matches any component on the target; a component without a
    // registered type is passed over.
    if (!c->Type() || (!component.empty() && c->Type()->name != component)) continue;
    if (c->Type()->FindMethod(method)) return true;
  }
  return false;
}

class ScreensContentTest : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    world = std::make_unique<cw::World>();
    auto screens = cw::Assets::Load<cw::Template>("UI/Screens");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use root and
    // manager without checking them again.
    ASSERT_TRUE(screens);
    root = screens->Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    manager = root->GetComponent<UIManager>();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override { world.reset(); }

  std::unique_ptr<cw::World> world;
  // Plain pointers into the world's objects, not to be used once TearDown has destroyed the world.
  cw::SceneObject* root = nullptr;
  UIManager* manager = nullptr;
};

TEST_F(ScreensContentTest, LoadsWithoutProblems) {
  // Adds one non-fatal failure per recorded error, so a single run lists them all with file and
  // field.
  for (const auto& e : cw::ContentErrors::All()) ADD_FAILURE() << e.file << ": " << e.field << ": " << e.message;
}

TEST_F(ScreensContentTest, EveryScreenSitsInItsSwitcherSlot) {
  EXPECT_EQ(UIManager::instance, manager);
  EXPECT_GT(manager->fadeTime, 0.0f);
  // The order is the slot order, and other tests here rely on it: slot 1 is the main menu and slot
  // 4 the gradual unlock screen.
  const char* names[] = {"InGameCanvas", "MainMenuCanvas", "LevelFailCanvas", "LevelCompleteCanvas",
                         "GradualUnlockCanvas"};
  // Fatal, because the loops and lookups below index up to slot 4.
  ASSERT_EQ(manager->canvasGroups.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(manager->canvasGroups[i]) << i;
    EXPECT_EQ(manager->canvasGroups[i]->Owner()->name, names[i]);
  }
  ASSERT_TRUE(manager->uIInGameCanvas);
  ASSERT_TRUE(manager->uIMainMenuCanvas);
  ASSERT_TRUE(manager->uILevelFailCanvas);
  ASSERT_TRUE(manager->uILevelCompleteCanvas);
  // The manager refers to these four screens twice, by slot and by type; both ways must lead to
  // the same object, or showing a slot and filling its screen would act on different ones.
  EXPECT_EQ(manager->uIInGameCanvas->Owner(), manager->canvasGroups[0]->Owner());
  EXPECT_EQ(manager->uIMainMenuCanvas->Owner(), manager->canvasGroups[1]->Owner());
  EXPECT_EQ(manager->uILevelFailCanvas->Owner(), manager->canvasGroups[2]->Owner());
  EXPECT_EQ(manager->uILevelCompleteCanvas->Owner(), manager->canvasGroups[3]->Owner());
  EXPECT_NE(manager->canvasGroups[4]->Owner()->GetComponent<UIGradualUnlockCanvas>(), nullptr);
}

TEST_F(ScreensContentTest, StartsOnTheMainMenuWithItsLoadingScreen) {
  for (size_t i = 0; i < 5; ++i) {
    cw::ScreenGroup* g = manager->canvasGroups[i].Get();
    // Slot 1 alone must be active, opaque and interactable; the other four need all three switched
    // off.
    const bool menu = i == 1;
    EXPECT_EQ(g->Owner()->ActiveSelf(), menu) << i;
    EXPECT_FLOAT_EQ(g->alpha, menu ? 1.0f : 0.0f) << i;
    EXPECT_EQ(g->interactable, menu) << i;
  }
  UIMainMenuCanvas* menu = manager->uIMainMenuCanvas.Get();
  ASSERT_TRUE(menu->loadingScreen);
  EXPECT_TRUE(menu->loadingScreen->ActiveSelf());
  ASSERT_NE(menu->loadingScreen->FindPath("LoadingMessage"), nullptr);
  // The slide prompt starts hidden while the loading screen is up.
  EXPECT_FALSE(menu->slideToStart->ActiveSelf());
  UIInGameCanvas* inGame = manager->uIInGameCanvas.Get();
  EXPECT_FALSE(inGame->continueButtonObject->ActiveSelf());
  EXPECT_FALSE(inGame->messagesLabel->IsEnabled());
}

TEST_F(ScreensContentTest, EveryControlIsBoundToAnOperationThatExists) {
  // Four of the five screens start inactive, so the search has to take in inactive objects to find
  // their buttons.
  auto buttons = root->GetComponentsInChildren<cw::Button>(true);
  EXPECT_GE(buttons.size(), 5u);  // vibration, continue, restart, next, unlock
  for (cw::Button* b : buttons) {
    EXPECT_TRUE(HasOperation(b->target.Get(), b->targetComponent, b->method)) << b->Owner()->name << " -> " << b->method;
  }
  auto starts = root->GetComponentsInChildren<UIStartControl>(true);
  ASSERT_EQ(starts.size(), 1u);
  // Unlike a button, the start control is checked against a fixed component name, so its target
  // must carry the main menu's own component.
  EXPECT_TRUE(HasOperation(starts[0]->target.Get(), "UIMainMenuCanvas", starts[0]->method));
  EXPECT_EQ(starts[0]->method, "StartButtonClicked");
  EXPECT_TRUE(starts[0]->Owner()->GetComponentInParent<UIMainMenuCanvas>() != nullptr);
}

TEST_F(ScreensContentTest, TheScreensReferencesAreFilled) {
  UIMainMenuCanvas* m = manager->uIMainMenuCanvas.Get();
  // Two equal sprites would make the vibration button look the same on and off.
  EXPECT_TRUE(m->vibrateOnSprite && m->vibrateOffSprite && m->vibrateOnSprite != m->vibrateOffSprite);
  EXPECT_NE(m->vibrateButton->GetComponent<cw::Image>(), nullptr);
  EXPECT_TRUE(m->coinsAmountLabel && m->levelsProgresBar && m->slideToStart);
  // Walks pointers to the references, so nothing is copied; a braced list has one element type,
  // hence a separate loop for the texts.
  for (auto* r : {&m->level1Square, &m->level2Square, &m->level3Square, &m->level4Square, &m->level5Square,
                  &m->connector1, &m->connector2, &m->connector3, &m->connector4}) {
    EXPECT_TRUE(*r);
  }
  for (auto* r : {&m->level1Text, &m->level2Text, &m->level3Text, &m->level4Text, &m->level5Text}) EXPECT_TRUE(*r);

  UIInGameCanvas* g = manager->uIInGameCanvas.Get();
  EXPECT_TRUE(g->scoreLabel && g->messagesLabel && g->layer && g->progressBarObject && g->progressBarFill &&
              g->progressbarLevelText && g->sideBarObject && g->sideBarFill && g->continueButtonObject);
  // Fatal, since the next line dereferences the score label.
  ASSERT_TRUE(g->scorePanel && g->scoreLabel);
  EXPECT_EQ(g->scoreLabel->Owner()->Parent(), g->scorePanel.Get()) << "the score's panel hides with it";
  EXPECT_NE(g->progressBarFill->fillMethod, cw::FillMethod::None);
  EXPECT_NE(g->sideBarFill->fillMethod, cw::FillMethod::None);

  UILevelCompleteCanvas* c = manager->uILevelCompleteCanvas.Get();
  EXPECT_TRUE(c->levelNumberLabel && c->scoreAmountLabel && c->multiplierAmountLabel);
  // Starts at scale zero, so the multiplier stays invisible until something scales it up.
  EXPECT_FLOAT_EQ(c->multiplierAmountLabel->Owner()->transform.LocalScale().x, 0.0f);

  auto* u = manager->canvasGroups[4]->Owner()->GetComponent<UIGradualUnlockCanvas>();
  EXPECT_TRUE(u->percentageLabel && u->seedTitleObject && u->fruitIconFill && u->unlockButton);

  auto hands = root->GetComponentsInChildren<InfinityHand>(true);
  // Exactly one sliding hand is expected, and further down it must lie under the main menu.
  ASSERT_EQ(hands.size(), 1u);
  ASSERT_TRUE(hands[0]->slidingHand);
  EXPECT_NE(hands[0]->slidingHand->GetComponent<cw::UIRect>(), nullptr);
  EXPECT_TRUE(hands[0]->Owner()->GetComponentInParent<UIMainMenuCanvas>() != nullptr);
}

}  // namespace
