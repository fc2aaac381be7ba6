// The main menu: the level strip's numbers and colours for each place in a group of five, the
// tutorial level's bare prompt, and the vibration switch with its stored choice.
#include <array>

#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/UIMainMenuCanvas.h"

namespace {

// The four colours all differ, so Letter can turn a colour back into the field it came from, and a
// mixed-up field shows as a wrong letter in the expected strings.
constexpr cw::Color32 kP{10, 200, 10, 255}, kC{250, 150, 20, 255}, kN{220, 220, 230, 255}, kK{0, 120, 0, 255};

// Builds a menu with the strip's five squares, five numbers and four connectors, and keeps raw
// pointers to them so that the tests can read back what the menu wrote. The string helpers squeeze
// the strip into short texts that a case table can hold.
class UIMainMenuCanvasTest : public UiGameFixture {
 protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    cw::SceneObject* o = cw::SceneObject::Create("MainMenu");
    menu = o->AddComponent<UIMainMenuCanvas>();
    menu->passedColor = kP;
    menu->currentColor = kC;
    menu->nextColor = kN;
    menu->connnectorColor = kK;
    menu->levelsProgresBar = cw::SceneObject::Create("Strip", o);
    menu->slideToStart = cw::SceneObject::Create("SlideToStart", o);
    menu->vibrateButton = cw::SceneObject::Create("Vibrate", o);
    vibrateImage = menu->vibrateButton->AddComponent<cw::Image>();
    menu->vibrateOnSprite = std::make_shared<cw::Sprite>();
    menu->vibrateOffSprite = std::make_shared<cw::Sprite>();
    // The menu has a separate field for each square, number and connector. These arrays of
    // pointers list the fields from left to right, so one loop can fill them and index k means the
    // same place in the fixture's arrays. A field listed out of order would make the strings below
    // describe the wrong place.
    std::array<cw::Ref<cw::Image>*, 5> sq{&menu->level1Square, &menu->level2Square, &menu->level3Square,
                                          &menu->level4Square, &menu->level5Square};
    std::array<cw::Ref<cw::TextLabel>*, 5> tx{&menu->level1Text, &menu->level2Text, &menu->level3Text,
                                              &menu->level4Text, &menu->level5Text};
    std::array<cw::Ref<cw::Image>*, 4> cn{&menu->connector1, &menu->connector2, &menu->connector3, &menu->connector4};
    for (int k = 0; k < 5; ++k) {
      cw::SceneObject* s = cw::SceneObject::Create("Square", menu->levelsProgresBar.Get());
      squares[k] = s->AddComponent<cw::Image>();
      *sq[k] = squares[k];
      texts[k] = cw::SceneObject::Create("Text", s)->AddComponent<cw::TextLabel>();
      *tx[k] = texts[k];
    }
    for (int k = 0; k < 4; ++k) {
      connectors[k] = cw::SceneObject::Create("Connector", menu->levelsProgresBar.Get())->AddComponent<cw::Image>();
      *cn[k] = connectors[k];
    }
    // Both start hidden, so a test that finds one active knows that the call it made has shown it.
    menu->levelsProgresBar->SetActive(false);
    menu->slideToStart->SetActive(false);
  }

  // The menu's fields hold byte colours and an image holds a cw::Color, so the constants are
  // converted before comparing. A colour that matches none of them, such as one never written,
  // gives '?' and fails the comparison with any expected string.
  static char Letter(cw::Color c) {
    if (c == cw::ToColor(kP)) return 'P';
    if (c == cw::ToColor(kC)) return 'C';
    if (c == cw::ToColor(kN)) return 'N';
    if (c == cw::ToColor(kK)) return 'K';
    return '?';
  }
  std::string SquareColors() const {
    std::string s;
    for (auto* i : squares) s += Letter(i->color);
    return s;
  }
  std::string ConnectorColors() const {
    std::string s;
    for (auto* i : connectors) s += Letter(i->color);
    return s;
  }
  // Puts a space before each number but the first, giving "6 7 8 9 10". An empty first label
  // leaves s empty, so no space would follow it.
  std::string Numbers() const {
    std::string s;
    for (auto* t : texts) s += (s.empty() ? "" : " ") + t->Text();
    return s;
  }

  UIMainMenuCanvas* menu = nullptr;
  cw::Image* vibrateImage = nullptr;
  std::array<cw::Image*, 5> squares{};
  std::array<cw::TextLabel*, 5> texts{};
  std::array<cw::Image*, 4> connectors{};
};

// One level and the strip it must give. In squares, P is a passed level, C the current one and N a
// coming one; in connectors, K is a link already reached and N one still ahead. Letter k of
// connectors belongs to the link between squares k and k + 1.
struct StripCase {
  int level;
  const char* numbers;
  const char* squares;
  const char* connectors;
};

TEST_F(UIMainMenuCanvasTest, LevelStripNumbersAndColoursFollowTheGroupOfFive) {
  // Level 124 shows the group from (124 - 1) / 5 * 5 + 1 = 121 to 125. It stands fourth, so three
  // squares are passed, one is current and one is next, and the three links up to it are coloured.
  // Levels 5 and 10 check that a multiple of five closes its own group instead of opening the
  // next.
  const StripCase cases[] = {
      {1, "1 2 3 4 5", "CNNNN", "NNNN"},      {3, "1 2 3 4 5", "PPCNN", "KKNN"},
      {5, "1 2 3 4 5", "PPPPC", "KKKK"},      {6, "6 7 8 9 10", "CNNNN", "NNNN"},
      {10, "6 7 8 9 10", "PPPPC", "KKKK"},    {11, "11 12 13 14 15", "CNNNN", "NNNN"},
      {124, "121 122 123 124 125", "PPPCN", "KKKN"},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    game->currentLevel = c.level;
    // Hidden again for each case; otherwise the objects left active by the case before would
    // satisfy the three checks at the end.
    menu->levelsProgresBar->SetActive(false);
    menu->slideToStart->SetActive(false);
    menu->vibrateButton->SetActive(false);
    menu->ShowLevelsProgressBar();
    EXPECT_EQ(Numbers(), c.numbers);
    EXPECT_EQ(SquareColors(), c.squares);
    EXPECT_EQ(ConnectorColors(), c.connectors);
    EXPECT_TRUE(menu->levelsProgresBar->ActiveSelf());
    EXPECT_TRUE(menu->vibrateButton->ActiveSelf());
    EXPECT_TRUE(menu->slideToStart->ActiveSelf());
  }
}

TEST_F(UIMainMenuCanvasTest, TheTutorialLevelShowsOnlyTheStartPrompt) {
  // Shown on purpose, unlike in SetUp, so that the call itself has to hide the strip.
  menu->levelsProgresBar->SetActive(true);
  game->currentLevel = 0;
  menu->ShowLevelsProgressBar();
  EXPECT_FALSE(menu->levelsProgresBar->ActiveSelf());
  EXPECT_FALSE(menu->vibrateButton->ActiveSelf());
  EXPECT_TRUE(menu->slideToStart->ActiveSelf());
  EXPECT_EQ(texts[0]->Text(), "");  // the strip is not drawn
}

TEST_F(UIMainMenuCanvasTest, SwitchVibrateShowsTheStateAndSwitchesHaptics) {
  // The argument means "off": true picks the off sprite and disables haptics, false does the
  // reverse. Neither direct call plays a pulse; that belongs to the button, as the next test
  // shows.
  menu->SwitchVibrate(true);
  EXPECT_EQ(vibrateImage->sprite, menu->vibrateOffSprite);
  EXPECT_FALSE(cw::Haptics::IsEnabled());
  menu->SwitchVibrate(false);
  EXPECT_EQ(vibrateImage->sprite, menu->vibrateOnSprite);
  EXPECT_TRUE(cw::Haptics::IsEnabled());
  EXPECT_EQ(pulses, 0);
}

TEST_F(UIMainMenuCanvasTest, SwitchingOffAndOnAgainStoresTheChoiceAndPlaysOneSelection) {
  game->vibrateOff = false;
  menu->SwitchVibrateButton();
  EXPECT_TRUE(game->vibrateOff);
  EXPECT_FALSE(cw::Haptics::IsEnabled());
  EXPECT_EQ(vibrateImage->sprite, menu->vibrateOffSprite);
  EXPECT_TRUE(cw::SaveStore::Instance().GetBool("VibrateOff", false));
  // Switching off stays silent; the single pulse counted further down comes from switching on
  // again.
  EXPECT_EQ(pulses, 0);

  menu->SwitchVibrateButton();
  EXPECT_FALSE(game->vibrateOff);
  EXPECT_TRUE(cw::Haptics::IsEnabled());
  EXPECT_EQ(vibrateImage->sprite, menu->vibrateOnSprite);
  EXPECT_EQ(pulses, 1);
  ASSERT_TRUE(cw::SaveStore::Instance().HasKey("VibrateOff"));
  // The fallback is the opposite of the expected value, so the check can't pass on the fallback
  // alone.
  EXPECT_FALSE(cw::SaveStore::Instance().GetBool("VibrateOff", true));

  // The choice outlives the run: a fresh store on the same folder reads it back.
  menu->SwitchVibrateButton();
  cw::SaveStore::Close();
  // The third press left the choice at off. With false as the fallback, true can only have come
  // from the saved data.
  EXPECT_TRUE(cw::SaveStore::Open(scratch.path).GetBool("VibrateOff", false));
}

TEST_F(UIMainMenuCanvasTest, CoinsAreWrittenWithoutDecimals) {
  menu->coinsAmountLabel = cw::SceneObject::Create("Coins")->AddComponent<cw::TextLabel>();
  // Halves go to the even neighbour: 12.5 is written as 12, but 13.5 as 14.
  const std::pair<float, const char*> cases[] = {{0.0f, "0"}, {12.0f, "12"}, {12.5f, "12"}, {13.5f, "14"}, {1234.4f, "1234"}};
  for (auto [amount, text] : cases) {
    menu->UpdateCoinsAmount(amount);
    EXPECT_EQ(menu->coinsAmountLabel->Text(), text) << amount;
  }
}

TEST_F(UIMainMenuCanvasTest, TheLoadingMessageShowsOnTheLoadingScreenUntilALevelIsBuilt) {
  menu->loadingScreen = cw::SceneObject::Create("Loading");
  // Only loadingScreen is assigned to the menu. The caption, the message and its label are given
  // to no field, so the menu has to reach them through that object.
  cw::SceneObject* caption = cw::SceneObject::Create("LoadingText", menu->loadingScreen.Get());
  cw::SceneObject* message = cw::SceneObject::Create("LoadingMessage", menu->loadingScreen.Get());
  auto* label = cw::SceneObject::Create("Text", message)->AddComponent<cw::TextLabel>();
  menu->loadingScreen->SetActive(false);
  menu->ShowLoadingMessage("Level \"X\" could not be loaded");
  EXPECT_TRUE(menu->loadingScreen->ActiveSelf());
  EXPECT_TRUE(message->ActiveSelf());
  EXPECT_FALSE(caption->ActiveSelf());  // not "loading" any more
  EXPECT_EQ(label->Text(), "Level \"X\" could not be loaded");
  game->currentLevel = 2;
  menu->ShowLevelsProgressBar();
  EXPECT_FALSE(message->ActiveSelf());
  EXPECT_TRUE(caption->ActiveSelf());
  // An empty text is no message: it must not bring the message object back or take the caption
  // away.
  menu->ShowLoadingMessage("");
  EXPECT_FALSE(message->ActiveSelf());
  EXPECT_TRUE(caption->ActiveSelf());
}

}  // namespace
