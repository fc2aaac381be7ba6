// Broken copies of the content: each case copies the shipped content with the tests' own levels laid
// over it, breaks one file the way a level maker might, runs the whole-content check and expects the
// fault named with its file and field, as an error (the definition then counts as missing) or a warning
// (it still loads). Cases that depend on where items stand break the tests' own level TestFaults
// (tests/content/Levels), so reworking a shipped level cannot move them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "level/LevelDefiner.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/game/ContentEdits.h"

namespace {

using Json = nlohmann::json;
using gametest::ForEachComponent;
using gametest::RemoveComponents;
using gametest::RenameObject;

// One row of the tables below. Run applies breakIt to the file at path, and the test body then
// looks for a fault that matches faultFile, field and words. The broken file and the file that
// reports the fault can differ: RoadOffTheGroundLayer edits Tracks/SCurves but expects the fault
// in Levels/Level01, which uses that track.
struct BrokenCopy {
  // Becomes the test's name through operator<< and PrintToStringParamName, so it must be unique
  // within its suite and hold only letters, digits and underscores, as googletest requires.
  const char* name;
  const char* path;  // the shipped file to break, e.g. "Levels/Level02"
  // Edits the parsed JSON in place. It should introduce just the one fault the row names, so that
  // the expected message can be traced to this edit.
  std::function<void(Json&)> breakIt;
  // Written without ".json", which the test adds. It is compared with the end of the reported
  // path, so whatever folder comes before it does not matter.
  const char* faultFile;  // the file the fault is reported against
  const char* field;      // "{last}", "{names}", "{components}": the index of the last item, level name, root component
  // Matched as a case-sensitive substring, while field has to match in full. Rewording a message
  // in the checks breaks a row only if these words change.
  const char* words;  // part of the message
  // Sets two expectations at once: the severity of the matching fault, and whether the level or
  // asset named below still loads (true) or comes back null (false).
  bool warning;
  // Left null, the load check is skipped and only the reported fault counts.
  const char* level = nullptr;  // a definition that must count as missing (error) or still load (warning)
  // Comes after level in the initializer, so a row that names only an asset passes nullptr for
  // level, as the UI/Screens rows do.
  const char* asset = nullptr;  // a template that must count as missing where it is loaded, or still load
};

// PrintToStringParamName builds the test name from this output. Without it googletest would print
// the struct as raw bytes, which is no valid test name. It sits in the same namespace as
// BrokenCopy so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const BrokenCopy& c) { return os << c.name; }

// The index has to exist: on a non-const array nlohmann's operator[] fills up missing places with
// null instead of failing, so a wrong index would quietly lengthen the level. The reference may
// dangle once trackItems grows, so copy an item before appending to the list.
Json& Item(Json& level, size_t i) { return level["trackItems"][i]; }

// The index of the first item of a kind in a level's JSON.
size_t FirstOfKind(const Json& level, const std::string& kind) {
  // An item without prefabType reads as "" here and is passed over. The level is const, so the
  // trackItems key must be present: a const lookup does not create it.
  for (size_t i = 0; i < level["trackItems"].size(); ++i) {
    if (level["trackItems"][i].value("prefabType", "") == kind) return i;
  }
  // ADD_FAILURE marks the test failed and carries on. The ASSERT macros return void, so they
  // cannot be used in a function that returns an index.
  ADD_FAILURE() << "no " << kind << " in the level";
  return 0;
}

// Googletest builds a new fixture for each row, so every case has its own scratch directory, world
// and expected field, and no edit carries over to the next row. A test calls Run first and only
// then reads field and the collected faults.
class BrokenContentTest : public cw::test::ContentFixture, public testing::WithParamInterface<BrokenCopy> {
 protected:
  // Makes the broken copy, turns the placeholders in the row's field into real indexes, then loads
  // everything and runs the checks. It asserts nothing itself: the results are left in
  // ContentErrors and in field for the test body.
  void Run(const BrokenCopy& c) {
    // The indexes below are counted on j, the JSON that comes back. Rows that append an entry
    // expect the fault at that new entry, so j has to be the file as it stands after breakIt.
    const Json j = gametest::CopyWithOneFileChanged(CW_TEST_CONTENT_DIR, dir.path, c.path, c.breakIt);
    field = c.field;
    // With 9 items after the edit, "trackItems[{last}].order" becomes "trackItems[8].order"; the 6
    // is the length of "{last}". A file without trackItems keeps the placeholder as it is. The
    // list must hold at least one item, since size() - 1 is unsigned.
    if (const auto at = field.find("{last}"); at != std::string::npos && j.contains("trackItems")) {
      field.replace(at, 6, std::to_string(j["trackItems"].size() - 1));
    }
    // The index of the last level name or the root's last component, for cases that append one.
    if (const auto at = field.find("{names}"); at != std::string::npos) {
      // Set from the GameManager component found in the scene; should there be several, the last
      // one visited decides.
      size_t names = 0;
      // j is const and the callback takes its component by non-const reference, so the walk needs
      // a copy it may change.
      Json copy = j;
      ForEachComponent(copy, "GameManager", [&](Json& f) { names = f["levelNames"].size(); });
      // The 7 is the length of "{names}". With 4 names including the appended one,
      // "levelNames[{names}]" becomes "levelNames[3]".
      field.replace(at, 7, std::to_string(names - 1));
    }
    // Counts the components of the root object only, not those of its children, so a row using
    // this placeholder has to append to the root. The 12 is the length of "{components}": 5
    // components give index 4.
    if (const auto at = field.find("{components}"); at != std::string::npos && j.contains("root")) {
      field.replace(at, 12, std::to_string(j["root"]["components"].size() - 1));
    }

    // The order matters: content is pointed at the scratch copy before anything is loaded, and the
    // checks run after the loading. Every listed asset is loaded, not just the edited one, because
    // a fault may be reported against another file. The loaded results are dropped; only the
    // reported faults are wanted.
    content.Use(dir.path.string());
    for (const auto& path : cw::Assets::ListAll()) cw::Assets::LoadKind(path, nullptr);
    cw::ContentErrors::RunChecks();
  }

  // Holds the broken copy. Being declared before world, it is destroyed after it, so the directory
  // object outlives the world that ran on its files.
  cw::test::ScratchDir dir;
  cw::World world;
  // Written by Run and read by the test body; {names} and {components} are replaced here as well.
  std::string field;  // the expected field, with {last} filled in
};

// Walks through all reported faults and passes when at least one matches in file, field and words.
// Further faults do not fail the case, since one edit can set off several checks. The load
// expectations are then tested separately.
TEST_P(BrokenContentTest, NamesTheFaultWithFileAndField) {
  const BrokenCopy& c = GetParam();
  Run(c);
  const std::string suffix = std::string(c.faultFile) + ".json";
  // Collects every reported fault, matching or not, so that a failure message shows what the
  // checks said instead.
  std::string seen;
  bool found = false;
  for (const auto& e : cw::ContentErrors::All()) {
    seen += "\n  " + e.file + ": " + e.field + ": " + e.message + (e.warning ? " (warning)" : "");
    // An ends-with test. The length is compared first because the unsigned subtraction would wrap
    // for a shorter path and compare would throw. For example "Levels/Level01.json" has 19
    // characters, so a 30-character path is compared from position 11.
    const bool inFile = e.file.size() >= suffix.size() && e.file.compare(e.file.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (inFile && e.field == field && e.message.find(c.words) != std::string::npos) {
      // Severity is checked after the match and is not part of it, so a fault of the wrong
      // severity fails as exactly that and not as a missing fault. The loop does not stop at the
      // first match, so every matching fault must have the expected severity.
      EXPECT_EQ(e.warning, c.warning) << e.message;
      found = true;
    }
  }
  // EXPECT, not ASSERT, so the load checks below still run and report when the fault was not
  // found.
  EXPECT_TRUE(found) << "expected " << suffix << ": " << field << ": ..." << c.words << "... among:" << seen;
  // An error must make the definition unusable and a warning must not, so loads has to equal
  // c.warning. NegativeSpacing (false) needs Find("Level01") to return null; SpacingReversed
  // (true) needs it to return the level.
  if (c.level) {
    const bool loads = LevelDefiner::Find(c.level) != nullptr;
    EXPECT_EQ(loads, c.warning) << c.level << (c.warning ? " should still load" : " should count as missing");
  }
  // The same rule for templates. Of the UI/Screens rows only LoadingCaptionRenamed is a warning,
  // so only there must the template still load.
  if (c.asset) {
    const bool loads = cw::Assets::Load<cw::Template>(c.asset) != nullptr;
    EXPECT_EQ(loads, c.warning) << c.asset << (c.warning ? " should still load" : " should count as missing");
  }
}

// The level definition's own numbers and fields.
INSTANTIATE_TEST_SUITE_P(
    LevelFields, BrokenContentTest,
    testing::Values(BrokenCopy{"NegativeSpacing", "Levels/Level01",
                               [](Json& j) {
                                 // Both ends are set so that the minimum stays below the maximum
                                 // (-5 < 0). The range is therefore not reversed, and the fault
                                 // expected is the negative step alone.
                                 j["spacingMin"] = -5;
                                 j["spacingMax"] = 0;
                               },
                               "Levels/Level01", "spacingMin", "negative step", false, "Level01"},
                    BrokenCopy{"ZeroSpacing", "Levels/Level01",
                               [](Json& j) {
                                 // Equal ends are neither negative nor reversed, which leaves only
                                 // the complaint that the items would stand in one place. That one
                                 // is expected on spacingMax, unlike the negative step on
                                 // spacingMin.
                                 j["spacingMin"] = 0;
                                 j["spacingMax"] = 0;
                               },
                               "Levels/Level01", "spacingMax", "in one place", false, "Level01"},
                    BrokenCopy{"SpacingMissing", "Levels/Level01", [](Json& j) { j.erase("spacingMax"); },
                               "Levels/Level01", "spacingMax", "missing", false, "Level01"},
                    BrokenCopy{"SpacingReversed", "Levels/Level01",
                               [](Json& j) {
                                 // Both numbers are positive and only their order is wrong (30 >
                                 // 26), which is expected as a warning: the level still loads.
                                 j["spacingMin"] = 30;
                                 j["spacingMax"] = 26;
                               },
                               "Levels/Level01", "spacingMin", "greater than spacingMax", true, "Level01"},
                    BrokenCopy{"NegativeStartBuffer", "Levels/Level01", [](Json& j) { j["startSpacingBuffer"] = -20; },
                               "Levels/Level01", "startSpacingBuffer", "behind the runner's start", false, "Level01"},
                    BrokenCopy{"OrderMissing", "Levels/Level01", [](Json& j) { Item(j, 2).erase("order"); },
                               "Levels/Level01", "trackItems[2].order", "taken as group 0", true, "Level01"},
                    BrokenCopy{"PosTypeMissing", "Levels/Level01", [](Json& j) { Item(j, 1).erase("posType"); },
                               "Levels/Level01", "trackItems[1].posType", "taken as Center", true, "Level01"},
                    BrokenCopy{"MisspeltItemField", "Levels/Level01",
                               [](Json& j) { Item(j, 1)["posTyp"] = Item(j, 1)["posType"];
                                 // The value already stands under the misspelt key, so the item
                                 // now has one unknown field and lacks the real one.
                                 // PosTypeMissing covers the plain absence, with a different field
                                 // and message.
                                 Item(j, 1).erase("posType");
                               },
                               "Levels/Level01", "trackItems[1].posTyp", "did you mean \"posType\"", true, "Level01"},
                    BrokenCopy{"MisspeltLevelField", "Levels/Level01", [](Json& j) { j["xLimt"] = 2; },
                               "Levels/Level01", "xLimt", "did you mean \"xLimit\"", true, "Level01"},
                    BrokenCopy{"MisspeltKind", "Levels/Level01",
                               [](Json& j) { Item(j, 0)["prefabType"] = "CubesWal_4x3"; }, "Levels/Level01",
                               "trackItems[0].prefabType", "did you mean \"CubesWall_4x3\"", false, "Level01"},
                    BrokenCopy{"XLimitNegative", "Levels/Level01", [](Json& j) { j["xLimit"] = -40; }, "Levels/Level01",
                               "xLimit", "Left and Right items swap sides", true, "Level01"},
                    BrokenCopy{"XLimitWiderThanTheRoad", "Levels/Level01", [](Json& j) { j["xLimit"] = 40; },
                               "Levels/Level01", "xLimit", "wider than the road", true, "Level01"},
                    // TestFaults: the runner starts 20 along its straight track, group 0 stands at 25 + 20 = 45.
                    BrokenCopy{"ItemBehindTheStart", "Levels/TestFaults",
                               [](Json& j) { Item(j, 0)["distanceOffset"] = -30; }, "Levels/TestFaults",
                               "trackItems[0].order", "at or behind the runner's start", true, "TestFaults"},
                    BrokenCopy{"ItemOnTheEndPlatform", "Levels/Level01", [](Json& j) { j["spacingMax"] = 60; },
                               "Levels/Level01", "trackItems[{last}].order", "on the end platform", true, "Level01"}),
    testing::PrintToStringParamName());

// The track against the runner: its layer and its height.
INSTANTIATE_TEST_SUITE_P(
    Tracks, BrokenContentTest,
    testing::Values(BrokenCopy{"RoadOffTheGroundLayer", "Tracks/SCurves",
                               [](Json& j) {
                                 // The track file stays loadable by itself; the fault shows only
                                 // when the road's layer is held against the runner's ground
                                 // layers, so it is expected on the level's trackPrefab.
                                 ForEachComponent(j, "RoadMeshCreator", [](Json& f) { f.erase("layer"); });
                               },
                               "Levels/Level01", "trackPrefab", "does not hold", false},
                    BrokenCopy{"RootRaised", "Tracks/SCurves",
                               [](Json& j) {
                                 // Lifts the whole track by 4 units and leaves its shape alone.
                                 // The height only matters in relation to the runner, so again the
                                 // level reports it, and Level01 must count as missing.
                                 j["root"]["position"] = Json::array({0, 4, 0});
                               },
                               "Levels/Level01", "trackPrefab", "outside the runner's ground band", false, "Level01"},
                    BrokenCopy{"GapCutsAnotherLayer", "Items/GapPlank",
                               [](Json& j) {
                                 // Leaves layer 3 as the only one the gap cuts. The fault is
                                 // expected at trackItems[1] of TestFaults, so that level's second
                                 // item has to stay one that uses this template.
                                 ForEachComponent(j, "PathCutter",
                                                  [](Json& f) { f["groundLayerMask"] = Json::array({3}); });
                               },
                               "Levels/TestFaults", "trackItems[1].prefabType", "no track to cut", false}),
    testing::PrintToStringParamName());

// Gap items: their markers and what stands within a cut's reach.
INSTANTIATE_TEST_SUITE_P(
    Gaps, BrokenContentTest,
    testing::Values(
        BrokenCopy{"CutMarkerMissing", "Items/GapPlank",
                   [](Json& j) { ForEachComponent(j, "PathCutter", [](Json& f) { f.erase("plane2End"); }); },
                   "Items/GapPlank", "root: PathCutter.plane2End", "not set", false},
        BrokenCopy{"TwoGapsWithinACut", "Levels/Level02",
                   [](Json& j) {
                     // Looked up by kind, not by a fixed index, so the row keeps working when
                     // Level02's items are reordered, as long as it still holds a GapPlank.
                     const size_t gap = FirstOfKind(j, "GapPlank");
                     // A true copy and not a reference, because the push_back below may move the
                     // items in memory.
                     Json copy = Item(j, gap);
                     // The copy keeps its order, so it stays in the same group, 6 units further
                     // along. An item without distanceOffset counts as 0.0 and gets 6.0; one at -2
                     // gets 4.0.
                     copy["distanceOffset"] = copy.value("distanceOffset", 0.0) + 6.0;
                     // Appended at the end so that {last} in the expected field points at the copy
                     // and not at the gap it was made from.
                     j["trackItems"].push_back(copy);
                   },
                   "Levels/Level02", "trackItems[{last}].order", "closer than a cut's reach", false, "Level02"},
        BrokenCopy{"WallInAGapGroup", "Levels/Level02",
                   [](Json& j) {
                     const size_t gap = FirstOfKind(j, "GapPlank");
                     // Takes its order from the gap, which puts the wall in the gap's own group
                     // with no offset of its own. The new object is complete before push_back
                     // touches the list, so reading order from that same list is fine.
                     j["trackItems"].push_back({{"order", Item(j, gap)["order"]}, {"prefabType", "CubesWall_4x3"},
                                                {"posType", "Center"}, {"distanceOffset", 0}});
                   },
                   "Levels/Level02", "trackItems[{last}].order", "drop into the gap", false, "Level02"}),
    testing::PrintToStringParamName());

// The screens the switcher needs, in their places, and the floating score text.
INSTANTIATE_TEST_SUITE_P(
    Screens, BrokenContentTest,
    testing::Values(
        BrokenCopy{"CanvasGroupsReordered", "UI/Screens",
                   [](Json& j) {
                     // Swaps the two values inside the list, so the number of groups stays the
                     // same and only their places are wrong. The fault is expected at index 1, the
                     // place where the main menu canvas belongs.
                     ForEachComponent(j, "UIManager",
                                      [](Json& f) { std::swap(f["canvasGroups"][0], f["canvasGroups"][1]); });
                   },
                   "UI/Screens", "Screens: UIManager.canvasGroups[1]", "holds no UIMainMenuCanvas", false, nullptr,
                   "UI/Screens"},
        BrokenCopy{
            "ScreenFieldEmptied", "UI/Screens",
            [](Json& j) { ForEachComponent(j, "UIManager", [](Json& f) { f["uILevelCompleteCanvas"] = nullptr; }); },
            "UI/Screens", "Screens: UIManager.uILevelCompleteCanvas", "is not set", false, nullptr, "UI/Screens"},
        BrokenCopy{"LoadingMessageRenamed", "UI/Screens", [](Json& j) { RenameObject(j, "LoadingMessage", "Message"); },
                   "UI/Screens", "Screens/MainMenuCanvas: UIMainMenuCanvas.loadingScreen", "\"LoadingMessage\"", false,
                   nullptr, "UI/Screens"},
        BrokenCopy{"LoadingCaptionRenamed", "UI/Screens", [](Json& j) { RenameObject(j, "LoadingText", "Caption"); },
                   "UI/Screens", "Screens/MainMenuCanvas: UIMainMenuCanvas.loadingScreen", "\"LoadingText\"", true,
                   nullptr, "UI/Screens"},
        BrokenCopy{"StartPromptEmptied", "UI/Screens",
                   [](Json& j) { ForEachComponent(j, "UIMainMenuCanvas", [](Json& f) { f.erase("slideToStart"); }); },
                   "UI/Screens", "Screens/MainMenuCanvas: UIMainMenuCanvas.slideToStart", "is not set", false, nullptr,
                   "UI/Screens"},
        BrokenCopy{"FloatingTextWithoutItsScript", "Effects/PlusOne",
                   [](Json& j) { RemoveComponents(j, "PlusOneScript"); }, "Scenes/Main",
                   "GameController: GameManager.plusOnePrefab", "no PlusOneScript", false}),
    testing::PrintToStringParamName());

// The runner and his hand: the parts the code moves, and the hand's limits.
INSTANTIATE_TEST_SUITE_P(
    Runner, BrokenContentTest,
    testing::Values(
        BrokenCopy{"HandWithoutItsRotatingPart", "Runner/Player",
                   [](Json& j) { ForEachComponent(j, "InputController", [](Json& f) { f.erase("rotateObject"); }); },
                   "Runner/Player", "Hand: InputController.rotateObject", "is not set", false},
        BrokenCopy{"HandWithoutItsAnimator", "Runner/Player",
                   [](Json& j) { ForEachComponent(j, "InputController", [](Json& f) { f.erase("anim"); }); },
                   "Runner/Player", "Hand: InputController.anim", "is not set", false},
        BrokenCopy{"HandWithoutItsForceField", "Runner/Player",
                   [](Json& j) { ForEachComponent(j, "InputController", [](Json& f) { f.erase("limitForceField"); }); },
                   "Runner/Player", "Hand: InputController.limitForceField", "is not set", false},
        BrokenCopy{"NoHand", "Runner/Player", [](Json& j) { RemoveComponents(j, "InputController"); }, "Runner/Player",
                   "Player", "no hand to steer", false},
        BrokenCopy{"HandSideLimitsReversed", "Runner/Player",
                   [](Json& j) {
                     // The same two numbers with their places exchanged: the pair reads minimum,
                     // maximum, and 3 is not below -3.
                     ForEachComponent(j, "InputController", [](Json& f) { f["xLimits"] = Json::array({3, -3}); });
                   },
                   "Runner/Player", "Hand: InputController.xLimits", "min below max", false},
        BrokenCopy{"SkeletonMissing", "Runner/Player",
                   [](Json& j) { ForEachComponent(j, "PlayerScript", [](Json& f) { f.erase("skeletonRoot"); }); },
                   "Runner/Player", "Player: PlayerScript.skeletonRoot", "walks and falls with it", false},
        BrokenCopy{"HandLimitsReversed", "Runner/Player",
                   [](Json& j) {
                     // The reversed pair for the other axis (12 is not below 2.5). It has its own
                     // row because each pair is reported under its own field.
                     ForEachComponent(j, "InputController", [](Json& f) { f["zLimits"] = Json::array({12, 2.5}); });
                   },
                   "Runner/Player", "Hand: InputController.zLimits", "min below max", false},
        BrokenCopy{
            "NoGroundLayer", "Runner/Player",
            [](Json& j) { ForEachComponent(j, "PlayerScript", [](Json& f) { f["groundMask"] = Json::array(); }); },
            "Runner/Player", "Player: PlayerScript.groundMask", "names no layer", false},
        BrokenCopy{"EffectMissing", "Runner/Player",
                   [](Json& j) { ForEachComponent(j, "PlayerScript", [](Json& f) { f.erase("fireTrail"); }); },
                   "Runner/Player", "Player: PlayerScript.fireTrail", "never shown", true}),
    testing::PrintToStringParamName());

// The end's multiplier blocks: the floor material they colour.
INSTANTIATE_TEST_SUITE_P(End, BrokenContentTest,
                         testing::Values(BrokenCopy{
                             "FloorWithTooFewMaterials", "End/MultiplierBlock",
                             [](Json& j) {
                               // Visits every MeshRenderer in the block, so the condition below
                               // has to pick out the floor's renderer.
                               ForEachComponent(j, "MeshRenderer", [](Json& f) {
                                 // Only a list with more than 2 entries has a slot 2, the slot
                                 // named in the expected message. A renderer with 3 materials is
                                 // cut to its first one; one with 2 is left alone. Testing
                                 // contains first keeps operator[] from adding a null
                                 // sharedMaterials to renderers without that field.
                                 if (f.contains("sharedMaterials") && f["sharedMaterials"].size() > 2) {
                                   f["sharedMaterials"] = Json::array({f["sharedMaterials"][0]});
                                 }
                               });
                             },
                             "End/MultiplierBlock", "MultiplierBlock: MultiplierBlock.trackMR", "slot 2", true}),
                         testing::PrintToStringParamName());

// The game controller's level list.
INSTANTIATE_TEST_SUITE_P(LevelList, BrokenContentTest,
                         testing::Values(BrokenCopy{"LevelNameWithoutDefinition", "Scenes/Main",
                                                    [](Json& j) {
                                                      ForEachComponent(j, "GameManager", [](Json& f) {
                                                        // Appended last so that {names} resolves to this
                                                        // entry. The row relies on no level of that name
                                                        // existing in the shipped or the tests' own content.
                                                        f["levelNames"].push_back("Level99");
                                                      });
                                                    },
                                                    "Scenes/Main", "GameController: GameManager.levelNames[{names}]",
                                                    "no usable level definition at \"Levels/Level99\"", false},
                                         BrokenCopy{"TutorialWithoutDefinition", "Scenes/Main",
                                                    [](Json& j) {
                                                      ForEachComponent(j, "GameManager", [](Json& f) {
                                                        // This name is a field of its own, apart from
                                                        // levelNames, so it needs its own row: the list can
                                                        // be in order while this one leads nowhere.
                                                        f["tutorialLevelName"] = "Tutorual";
                                                      });
                                                    },
                                                    "Scenes/Main", "GameController: GameManager.tutorialLevelName",
                                                    "no usable level definition", false}),
                         testing::PrintToStringParamName());

// Every other kind of content file, each with the faults a maker is likely to make: a misspelt field
// (a warning, "did you mean"), a value of the wrong type or outside its range, a file or asset named
// that is not there.
INSTANTIATE_TEST_SUITE_P(
    AssetKinds, BrokenContentTest,
    testing::Values(
        BrokenCopy{"MaterialFieldMisspelt", "Materials/Track/RoadLilac",
                   [](Json& j) {
                     // Copy first, then erase: the other way round, operator[] would create a null
                     // "color" again and copy that. The file ends up with one unknown field and
                     // without the real one, which is expected to be a warning only.
                     j["colr"] = j["color"];
                     j.erase("color");
                   },
                   "Materials/Track/RoadLilac", "colr", "did you mean \"color\"", true},
        BrokenCopy{"MaterialShaderUnknown", "Materials/Track/RoadLilac", [](Json& j) { j["shader"] = "Lti"; },
                   "Materials/Track/RoadLilac", "shader", "unknown shader", false},
        BrokenCopy{"MaterialColourUnreadable", "Materials/Track/RoadLilac", [](Json& j) { j["color"] = "#zz"; },
                   "Materials/Track/RoadLilac", "color", "expected \"#RRGGBB\"", false},
        BrokenCopy{"MaterialTextureMissing", "Materials/Track/RoadLilac",
                   [](Json& j) { j["texture"] = "Materials/Track/Nothing"; }, "Materials/Track/RoadLilac", "texture",
                   "\"Materials/Track/Nothing\"", false},
        BrokenCopy{"TextureImageMissing", "Materials/Track/RoadTilesTexture",
                   [](Json& j) { j["file"] = "Materials/Track/Nothing.png"; }, "Materials/Track/RoadTilesTexture",
                   "file", "cannot read image", false},
        BrokenCopy{"TextureFlagNotABool", "Materials/Track/RoadTilesTexture", [](Json& j) { j["repeat"] = "yes"; },
                   "Materials/Track/RoadTilesTexture", "repeat", "expected true or false", false},
        BrokenCopy{"MeshFieldMisspelt", "End/Meshes/Cylinder",
                   [](Json& j) {
                     // Without its segments field the mesh is expected to give only a warning
                     // about the misspelling. A value that is present but too small, as in
                     // MeshTooFewSegments (1, where 3 is the least), is an error.
                     j["segmnets"] = j["segments"];
                     j.erase("segments");
                   },
                   "End/Meshes/Cylinder", "segmnets", "did you mean \"segments\"", true},
        BrokenCopy{"MeshRadiusNegative", "End/Meshes/Cylinder", [](Json& j) { j["radius"] = -1; },
                   "End/Meshes/Cylinder", "radius", "expected a number in 0.0 .. ", false},
        BrokenCopy{"MeshTooFewSegments", "End/Meshes/Cylinder", [](Json& j) { j["segments"] = 1; },
                   "End/Meshes/Cylinder", "segments", "3 .. 1024", false},
        BrokenCopy{"MeshPrimitiveUnknown", "End/Meshes/Cylinder", [](Json& j) { j["primitive"] = "cylindr"; },
                   "End/Meshes/Cylinder", "primitive", "unknown primitive", false},
        BrokenCopy{"SpriteFieldMisspelt", "Sprites/Button",
                   [](Json& j) {
                     // The value itself stays valid, so the complaint can only be about the key;
                     // SpriteWidthNegative covers a bad value under the right key.
                     j["widht"] = j["width"];
                     j.erase("width");
                   },
                   "Sprites/Button", "widht", "did you mean \"width\"", true},
        BrokenCopy{"SpriteWidthNegative", "Sprites/Button", [](Json& j) { j["width"] = -5; }, "Sprites/Button", "width",
                   "whole number of pixels", false},
        BrokenCopy{"SpriteShapeUnknown", "Sprites/Button", [](Json& j) { j["shape"] = "roundRect"; }, "Sprites/Button",
                   "shape", "unknown shape", false},
        BrokenCopy{"SoundFieldMisspelt", "Sounds/Sounds", [](Json& j) { j["effects"]["piece_knocked"]["volme"] = 0.5; },
                   "Sounds/Sounds", "effects.piece_knocked.volme", "did you mean \"volume\"", true},
        BrokenCopy{"SoundFileMissing", "Sounds/Sounds",
                   [](Json& j) { j["effects"]["piece_knocked"]["file"] = "Sounds/Nothing.wav"; }, "Sounds/Sounds",
                   "effects.piece_knocked.file", "cannot read", false},
        BrokenCopy{"SoundTooLoud", "Sounds/Sounds", [](Json& j) { j["effects"]["piece_knocked"]["volume"] = 5; },
                   "Sounds/Sounds", "effects.piece_knocked.volume", "from 0 to 1", false},
        BrokenCopy{"FrictionNegative", "Materials/Runner/HandPhysics", [](Json& j) { j["friction"] = -1; },
                   "Materials/Runner/HandPhysics", "friction", "is outside 0.0 .. ", false},
        BrokenCopy{"PhysicsFieldMisspelt", "Settings/Physics",
                   [](Json& j) {
                     j["gravty"] = j["gravity"];
                     j.erase("gravity");
                   },
                   "Settings/Physics", "gravty", "did you mean \"gravity\"", true},
        BrokenCopy{"GravityTooStrong", "Settings/Physics",
                   [](Json& j) {
                     // Only the middle number is out of range (-9999 is below -1000), and the
                     // fault is expected on the field as a whole, without an index.
                     j["gravity"] = Json::array({0, -9999, 0});
                   },
                   "Settings/Physics", "gravity", "within -1000 .. 1000", false},
        BrokenCopy{"IgnoredLayerOutside", "Settings/Physics",
                   [](Json& j) {
                     // The list holds pairs of layers, hence the nested array. In the pair 9 is
                     // within 0..31 and 40 is not, so one bad number is enough. Replacing the
                     // whole list puts the pair at index 0, and the fault names the pair, not the
                     // number in it.
                     j["ignore"] = Json::array({Json::array({9, 40})});
                   },
                   "Settings/Physics", "ignore[0]", "layers 0..31", false},
        BrokenCopy{"AnimatorDefaultStateMisspelt", "Anim/Runner/Character",
                   [](Json& j) { j["defaultState"] = "Blend Tre"; }, "Anim/Runner/Character", "defaultState",
                   "no state of that name", false},
        BrokenCopy{"AnimatorFieldMisspelt", "Anim/Runner/Character",
                   [](Json& j) {
                     // Takes the whole parameters list away from its proper key, and even so the
                     // expected result is a warning about the name and not an error.
                     j["parametres"] = j["parameters"];
                     j.erase("parameters");
                   },
                   "Anim/Runner/Character", "parametres", "did you mean \"parameters\"", true},
        BrokenCopy{"AnimatorStateFieldMisspelt", "Anim/Runner/Character", [](Json& j) { j["states"][0]["spede"] = 1; },
                   "Anim/Runner/Character", "states[0].spede", "did you mean \"speed\"", true},
        BrokenCopy{"ClipBoneFieldMisspelt", "Anim/Runner/Character",
                   [](Json& j) { j["states"][0]["clip"]["bones"][0]["interpolaton"] = "smooth"; },
                   "Anim/Runner/Character", "states[0].clip.bones[0].interpolaton", "did you mean \"interpolation\"",
                   true},
        BrokenCopy{"ClipKeyTooShort", "Anim/Runner/Character",
                   [](Json& j) { j["states"][0]["clip"]["bones"][0]["rotation"][0] = Json::array({0, 0}); },
                   "Anim/Runner/Character", "states[0].clip.bones[0].rotation[0]", "expected [time, value (3 numbers)]",
                   false},
        BrokenCopy{"BlendTreeClipFieldMisspelt", "Anim/Runner/Hand",
                   [](Json& j) { j["states"][0]["blendTree"]["clips"][0]["weigth"] = 1; }, "Anim/Runner/Hand",
                   "states[0].blendTree.clips[0].weigth", "unknown field, left out", true},
        BrokenCopy{"KindNumberTwice", "Items/ItemKinds", [](Json& j) { j["kinds"][1]["number"] = 0; },
                   "Items/ItemKinds", "kinds[1].number", "used by an earlier row", false},
        BrokenCopy{"KindTemplateMissing", "Items/ItemKinds",
                   [](Json& j) { j["kinds"][1]["template"] = "Items/Nothing"; }, "Items/ItemKinds", "kinds[1].template",
                   "\"Items/Nothing\"", false},
        BrokenCopy{"ComponentTypeMisspelt", "Items/CubesWall_4x3",
                   [](Json& j) {
                     // Goes at the end of the root's components, where {components} points. The
                     // inner braces make a key and value pair, so an object with a single type
                     // field is added. Unlike a misspelt field, a misspelt type is expected to be
                     // an error.
                     j["root"]["components"].push_back({{"type", "Rigidbdy"}});
                   },
                   "Items/CubesWall_4x3", "CubesWall_4x3: components[{components}].type", "did you mean \"RigidBody\"",
                   false},
        BrokenCopy{"TemplateFieldMisspelt", "Items/CubesWall_4x3", [](Json& j) { j["roots"] = Json::object(); },
                   "Items/CubesWall_4x3", "roots", "did you mean \"root\"", true},
        BrokenCopy{"SceneFieldMisspelt", "Scenes/Main", [](Json& j) { j["overides"] = Json::array(); }, "Scenes/Main",
                   "overides", "did you mean \"overrides\"", true},
        BrokenCopy{"LevelTrackMissing", "Levels/Level01", [](Json& j) { j["trackPrefab"] = "Tracks/Nothing"; },
                   "Levels/Level01", "trackPrefab", "\"Tracks/Nothing\"", false, "Level01"}),
    testing::PrintToStringParamName());

}  // namespace
