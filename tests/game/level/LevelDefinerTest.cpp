// Level definitions as content: fields, enumeration names and numbers, and the faults that make a
// definition unusable (reported with the file and field, and loaded as none).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "level/LevelDefiner.h"
#include "tests/support/ContentFixture.h"

using nlohmann::json;

namespace {

// Feeds level definitions as JSON to LevelDefiner::FromJson and checks the fields read, the
// messages reported and whether a level comes back at all. Level supplies a sound definition, and
// each test varies its items or replaces a top-level field, so a failure can be traced to that one
// change. A fault in the track, the items or a number gives null and a message, while an unknown
// field or a missing end platform gives a message and a usable level. Messages are looked up by
// file and field, so tests that expect one pass a file name of their own. The last test goes
// through the content files by level name.
class LevelDefinerTest : public cw::test::ContentFixture {
 protected:
  // The numbers differ from one another, so a value read into the wrong field is noticed. A null
  // endPlatform is allowed and means no platform; it is not reported.
  static json Level(json items) {
    return {{"kind", "level"},         {"trackPrefab", "Tracks/SCurves"}, {"endPlatform", nullptr},
            {"xLimit", 2.5},           {"spacingMin", 10},                {"spacingMax", 12},
            {"startSpacingBuffer", 35}, {"coinAmount", 3},                 {"trackItems", std::move(items)}};
  }
  cw::World world;
};

// The first item gives its enumerations by name and the second by number: 3 is CubesWall_4x3 and 5
// is RandomFree. The second also leaves out distanceOffset and initVariable, and the error count
// of 0 shows that both are optional.
TEST_F(LevelDefinerTest, ReadsEveryFieldWithNamesOrNumbers) {
  auto level = LevelDefiner::FromJson(Level(json::array({
      {{"order", 0}, {"prefabType", "GapButtons"}, {"posType", "OppositePrevious"}, {"distanceOffset", 1.5},
       {"initVariable", 7}},
      {{"order", 2}, {"prefabType", 3}, {"posType", 5}},
  })));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u);
  EXPECT_NE(level->trackPrefab, nullptr);
  EXPECT_EQ(level->endPlatform, nullptr);
  EXPECT_FLOAT_EQ(level->xLimit, 2.5f);
  EXPECT_FLOAT_EQ(level->spacingMin, 10.0f);
  EXPECT_FLOAT_EQ(level->spacingMax, 12.0f);
  EXPECT_FLOAT_EQ(level->startSpacingBuffer, 35.0f);
  EXPECT_EQ(level->coinAmount, 3);
  ASSERT_EQ(level->trackItems.size(), 2u);
  EXPECT_EQ(level->trackItems[0].prefabType, LevelDefiner::PrefabType::GapButtons);
  EXPECT_EQ(level->trackItems[0].posType, LevelDefiner::PositionType::OppositePrevious);
  EXPECT_FLOAT_EQ(level->trackItems[0].distanceOffset, 1.5f);
  EXPECT_FLOAT_EQ(level->trackItems[0].initVariable, 7.0f);
  EXPECT_EQ(level->trackItems[1].order, 2);
  EXPECT_EQ(level->trackItems[1].prefabType, LevelDefiner::PrefabType::CubesWall_4x3);
  EXPECT_EQ(level->trackItems[1].posType, LevelDefiner::PositionType::RandomFree);
}

// Content may store these values as plain numbers, so renumbering a kind would silently change
// what existing levels place.
TEST_F(LevelDefinerTest, TheEnumerationsKeepTheirValues) {
  EXPECT_EQ(static_cast<int>(LevelDefiner::PrefabType::ShieldPickup), 0);
  EXPECT_EQ(static_cast<int>(LevelDefiner::PrefabType::GapPlank), 7);
  EXPECT_EQ(static_cast<int>(LevelDefiner::PrefabType::Checkpoint), 20);
  EXPECT_EQ(static_cast<int>(LevelDefiner::PrefabType::Empty), 22);
  // Names are looked up by number, so the table needs one entry for each kind; a new kind without
  // a name would break the lookup.
  EXPECT_EQ(cw::EnumNames<LevelDefiner::PrefabType>::names.size(),
            static_cast<size_t>(LevelDefiner::kPrefabTypeCount));
  EXPECT_EQ(LevelDefiner::PrefabTypeName(LevelDefiner::PrefabType::ColumnsWall_7x2x3), "ColumnsWall_7x2x3");
  // Seven names make 0 to 6 the valid numbers, which is why the fault cases below use 7 as the
  // first one too high.
  EXPECT_EQ(cw::EnumNames<LevelDefiner::PositionType>::names.size(), 7u);
  EXPECT_STREQ(cw::EnumNames<LevelDefiner::PositionType>::names[6], "OppositePrevious");
}

// One fault: either a bad item or a bad top-level field, and the field path its message must
// carry. The name also serves as the test's name and as part of the file name, so it must be
// unique and hold only letters, digits or underscores.
struct BadCase {
  const char* name;
  const char* field;  // where the message must point
  json item;          // the one item (null: none)
  json patch;         // top-level fields replaced
  // Lets the test framework print the case by its name instead of dumping its contents.
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class LevelDefinerFaults : public LevelDefinerTest, public testing::WithParamInterface<BadCase> {};

// A faulty definition must give null and not a half-filled level, and the message must point at
// the exact field, down to the index in trackItems.
TEST_P(LevelDefinerFaults, AreReportedAndLoadAsNone) {
  const BadCase& c = GetParam();
  // A null item means that the fault lies in the patch, so the list is left empty and cannot add a
  // fault of its own.
  json j = Level(c.item.is_null() ? json::array() : json::array({c.item}));
  for (auto it = c.patch.begin(); it != c.patch.end(); ++it) {
    // A null trackPrefab in the patch removes the key, so NoTrack tests a field that is absent,
    // not one set to null.
    if (it.value().is_null() && it.key() == "trackPrefab") j.erase(it.key());
    else j[it.key()] = it.value();
  }
  // Each case has its own file name, so a message from another case cannot satisfy the check.
  const std::string file = std::string("Levels/") + c.name;
  EXPECT_EQ(LevelDefiner::FromJson(j, file), nullptr);
  EXPECT_TRUE(Reported(file, c.field)) << "no message for " << c.field;
  // Loading the same faulty data again still gives none, although the message is kept only once.
  EXPECT_EQ(LevelDefiner::FromJson(j, file), nullptr);
}

// The item cases cover numbers outside the enumeration on both sides, an unknown name, a missing
// kind, a wrong type and group numbers that are negative, huge or fractional. In ItemsNotAList the
// inner braces make an object with the key order, not a list.
INSTANTIATE_TEST_SUITE_P(
    Level, LevelDefinerFaults,
    testing::Values(
        BadCase{"KindNumberUnknown", "trackItems[0].prefabType", {{"order", 0}, {"prefabType", 99}}, json::object()},
        BadCase{"KindNumberTooHigh", "trackItems[0].prefabType", {{"order", 0}, {"prefabType", 5000}}, json::object()},
        BadCase{"KindNumberNegative", "trackItems[0].prefabType", {{"order", 0}, {"prefabType", -1}}, json::object()},
        BadCase{"KindUnknownName", "trackItems[0].prefabType", {{"order", 0}, {"prefabType", "Wall"}},
                json::object()},
        BadCase{"KindMissing", "trackItems[0].prefabType", {{"order", 0}}, json::object()},
        BadCase{"PositionTooHigh", "trackItems[0].posType", {{"order", 0}, {"prefabType", "Empty"}, {"posType", 7}},
                json::object()},
        BadCase{"PositionWrongType", "trackItems[0].posType",
                {{"order", 0}, {"prefabType", "Empty"}, {"posType", true}}, json::object()},
        BadCase{"NegativeGroup", "trackItems[0].order", {{"order", -1}, {"prefabType", "Empty"}}, json::object()},
        BadCase{"HugeGroup", "trackItems[0].order", {{"order", 5000000}, {"prefabType", "Empty"}}, json::object()},
        BadCase{"FractionalGroup", "trackItems[0].order", {{"order", 1.5}, {"prefabType", "Empty"}}, json::object()},
        BadCase{"ItemNotAnObject", "trackItems[0]", 4, json::object()},
        BadCase{"NoTrack", "trackPrefab", nullptr, {{"trackPrefab", nullptr}}},
        BadCase{"MissingTrack", "trackPrefab", nullptr, {{"trackPrefab", "Tracks/NoSuchTrack"}}},
        BadCase{"TrackNotATemplate", "trackPrefab", nullptr, {{"trackPrefab", "Materials/Track/RoadMint"}}},
        BadCase{"XLimitNotANumber", "xLimit", nullptr, {{"xLimit", "wide"}}},
        BadCase{"ItemsNotAList", "trackItems", nullptr, {{"trackItems", {{"order", 0}}}}}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Both keys are near misses of real ones, spacingMin and posType, the second only in its capital
// letter. Their values are not used, so the message is the only sign that a setting has no effect.
TEST_F(LevelDefinerTest, UnknownFieldsAreReportedButDoNotStopTheLevel) {
  json j = Level(json::array({{{"order", 0}, {"prefabType", "Empty"}, {"postype", "Left"}}}));
  j["spacingMim"] = 3;
  auto level = LevelDefiner::FromJson(j, "Levels/Typos");
  EXPECT_NE(level, nullptr);
  EXPECT_TRUE(Reported("Levels/Typos", "spacingMim"));
  EXPECT_TRUE(Reported("Levels/Typos", "trackItems[0].postype"));
}

// Unlike the track, the end platform is optional: a name that leads nowhere is reported, but the
// level can still be played without it.
TEST_F(LevelDefinerTest, AMissingEndPlatformTemplateIsReportedAndTheLevelStays) {
  json j = Level(json::array());
  j["endPlatform"] = "End/NoSuchPlatform";
  EXPECT_NE(LevelDefiner::FromJson(j, "Levels/NoPlatform"), nullptr);
  EXPECT_TRUE(Reported("Levels/NoPlatform", "endPlatform"));
}

// Find takes the bare level name without the Levels/ folder, and LevelName gives that same name
// back. An unknown name gives null.
TEST_F(LevelDefinerTest, IsFoundByLevelNameAndOnlyAsALevel) {
  auto level = LevelDefiner::Find("Level01");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->LevelName(), "Level01");
  EXPECT_EQ(LevelDefiner::Find("NoSuchLevel"), nullptr);
  EXPECT_EQ(cw::Assets::Load<LevelDefiner>("Tracks/SCurves"), nullptr);  // a template, not a level
}

}  // namespace
