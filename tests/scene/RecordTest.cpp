// Records declared like components (Reflect.h): what a faulty file gets told, at which path, and what
// is kept of it. A small record tree in the shape asset kinds use: a clip of bones with positional keys.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Reflect.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ContentFixture.h"

namespace cw {
namespace {

// Loads JSON into a small tree of records, a clip holding bones that hold keys, and checks both
// the reported faults and the values that remain. Each record declares its fields and limits once
// in Reflect, and FieldTraits uses that declaration to load and to dump. The table-driven test
// patches one fault into a sound clip and looks for its message in ContentErrors by file, field
// path and wording. The other tests cover a clean round trip and input that makes the whole record
// unusable.
struct Key {
  float time = 0.0f;
  Vec3 value{0.0f};
  static void Reflect(TypeBuilder<Key>& t) {
    // A positional record is written as a list in field order, with the vector's numbers laid out
    // flat: [1, 4, 5, 6] is time 1 and value (4, 5, 6). The order of the Field calls is therefore
    // part of the file format.
    t.Positional();
    // Zero is allowed, and the sound clip's first key uses it.
    t.Field("time", &Key::time).AtLeast(0);
    t.Field("value", &Key::value);
  }
};

struct Bone {
  std::string path;
  float weight = 1.0f;
  std::vector<Key> keys;
  static void Reflect(TypeBuilder<Bone>& t) {
    // A bone whose path is missing or not a string is dropped from the list, while the clip and
    // its other bones stay.
    t.Field("path", &Bone::path).Required("every bone names its path");
    t.Field("weight", &Bone::weight).Range(0, 1);
    t.Field("keys", &Bone::keys);
  }
  // What the fields alone cannot say: a bone needs keys.
  static bool Loaded(Bone& b, LoadContext& ctx) {
    // Runs on the bone with its fields already read, so it also catches a list whose keys were all
    // dropped. The single key [0, 1, "up", 3] is faulty, which leaves no keys, and so the bone
    // goes too.
    if (!b.keys.empty()) return true;
    ctx.Error("a bone without keys is left out");
    return false;
  }
};

struct Clip {
  // The defaults for length and copies differ from the 2 and 3 in the sound clip, so a test can
  // tell a kept default from a loaded value.
  float length = 1.0f;
  int32_t copies = 4;
  std::vector<Bone> bones;
  std::map<std::string, float> marks;
  static void Reflect(TypeBuilder<Clip>& t) {
    t.Field("length", &Clip::length).Above(0);
    // Says replaces the standard range message, and %v becomes the rejected value, so 40 ends in
    // "got 40".
    t.Field("copies", &Clip::copies).Range(1, 16).Says("expected a whole number from 1 to 16, got %v");
    // Only the list itself is required. An empty list left after its faulty bones are dropped
    // still makes a usable clip.
    t.Field("bones", &Clip::bones).Required("a clip lists its bones");
    t.Field("marks", &Clip::marks);
  }
};

// A sound clip: one bone at "Arm" with two keys.
nlohmann::json Sound() {
  return nlohmann::json::parse(R"({"length": 2, "copies": 3, "marks": {"hit": 0.5},
      "bones": [{"path": "Arm", "weight": 0.5, "keys": [[0, 1, 2, 3], [1, 4, 5, 6]]}]})");
}

struct BadCase {
  const char* name;
  const char* patch;  // JSON merged over the sound clip
  const char* field;  // where the message must point
  const char* words;  // a part of the message
  // True for an unknown field, which is reported but does not add to the context's faults.
  bool warning;
  // What is left of the clip: its length, copies, bones, keys of bone 0 and marks.
  float length;
  int32_t copies;
  // keys is 0 when no bone is left, and is not compared then.
  size_t bones, keys, marks;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of BadCase. Failures
// then show the case name.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RecordFaults : public test::ContentFixture, public testing::WithParamInterface<BadCase> {};

// Every case leaves the clip usable: none breaks what the clip itself requires.
TEST_P(RecordFaults, AreNamedWithTheirPathAndLeaveTheRestLoaded) {
  const BadCase& c = GetParam();
  nlohmann::json j = Sound();
  // A merge patch joins objects key by key but replaces lists whole. A patch with "bones"
  // therefore discards the sound bone and its two keys, while one with "marks" keeps the marks it
  // does not name.
  j.merge_patch(nlohmann::json::parse(c.patch));
  LoadContext ctx;
  ctx.file = "Anim/Test.json";
  Clip clip;
  EXPECT_TRUE(FieldTraits<Clip>::LoadUsable(clip, j, ctx));
  std::string seen;
  bool found = false;
  // Goes through all reports, since one fault can cause another: a dropped key may leave a bone
  // without keys. The text in seen lists them all if the expected one is missing.
  for (const auto& e : ContentErrors::All()) {
    seen += "\n  " + e.field + ": " + e.message + (e.warning ? " (warning)" : "");
    if (e.file == "Anim/Test.json" && e.field == c.field && e.message.find(c.words) != std::string::npos) {
      EXPECT_EQ(e.warning, c.warning) << e.message;
      found = true;
    }
  }
  EXPECT_TRUE(found) << "expected " << c.field << ": ..." << c.words << "... among:" << seen;
  EXPECT_EQ(ctx.faults == 0, c.warning) << "only errors count as faults";
  EXPECT_FLOAT_EQ(clip.length, c.length);
  EXPECT_EQ(clip.copies, c.copies);
  // Stops the test on a wrong count, so that bones[0] is not read from an empty list below.
  ASSERT_EQ(clip.bones.size(), c.bones);
  if (c.bones > 0) {
    EXPECT_EQ(clip.bones[0].keys.size(), c.keys);
  }
  EXPECT_EQ(clip.marks.size(), c.marks);
}

// The values after the wording are warning, length, copies, bones, keys of bone 0 and marks.
// WrongType ends in false, 1, 3, 1, 2, 1: an error, length back at its default 1, and everything
// else as in the sound clip.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordFaults,
    testing::Values(
        BadCase{"WrongType", R"({"length": "long"})", "length", "expected a number, got a string", false, 1, 3, 1, 2, 1},
        BadCase{"OutOfRange", R"({"length": -2})", "length", "is -2, expected above 0; the default is kept", false, 1, 3,
                1, 2, 1},
        BadCase{"OwnWording", R"({"copies": 40})", "copies", "expected a whole number from 1 to 16, got 40", false, 2, 4,
                1, 2, 1},
        BadCase{"UnknownTopField", R"({"lenght": 3})", "lenght", "did you mean \"length\"", true, 2, 3, 1, 2, 1},
        BadCase{"UnknownNestedField", R"({"bones": [{"path": "Arm", "wieght": 1, "keys": [[0, 0, 0, 0]]}]})",
                "bones[0].wieght", "unknown field, left out (did you mean \"weight\"?)", true, 2, 3, 1, 1, 1},
        BadCase{"NestedOutOfRange", R"({"bones": [{"path": "Arm", "weight": 2, "keys": [[0, 0, 0, 0]]}]})",
                "bones[0].weight", "is 2, expected 0 .. 1", false, 2, 3, 1, 1, 1},
        BadCase{"MissingRequired", R"({"bones": [{"keys": [[0, 0, 0, 0]]}, {"path": "Leg", "keys": [[0, 0, 0, 0]]}]})",
                "bones[0].path", "missing: every bone names its path", false, 2, 3, 1, 1, 1},
        BadCase{"RequiredOfWrongType", R"({"bones": [{"path": 7, "keys": [[0, 0, 0, 0]]}]})", "bones[0].path",
                "expected a string", false, 2, 3, 0, 0, 1},
        BadCase{"RecordNotAnObject", R"({"bones": [4]})", "bones[0]", "expected an object, got a number", false, 2, 3, 0,
                0, 1},
        BadCase{"RejectedByItsCheck", R"({"bones": [{"path": "Arm", "keys": []}]})", "bones[0]",
                "a bone without keys is left out", false, 2, 3, 0, 0, 1},
        BadCase{"PositionalTooShort", R"({"bones": [{"path": "Arm", "keys": [[0, 1, 2], [1, 0, 0, 0]]}]})",
                "bones[0].keys[0]", "expected [time, value (3 numbers)], got [0, 1, 2]", false, 2, 3, 1, 1, 1},
        BadCase{"PositionalDeepOutOfRange",
                R"({"bones": [{"path": "A", "keys": [[0, 0, 0, 0]]}, {"path": "B", "keys": [[0, 0, 0, 0]]},
                    {"path": "C", "keys": [[0, 0, 0, 0], [1, 0, 0, 0], [2, 0, 0, 0], [3, 0, 0, 0], [4, 0, 0, 0],
                                           [-5, 0, 0, 0]]}]})",
                "bones[2].keys[5].time", "is -5, expected at least 0", false, 2, 3, 3, 1, 1},
        BadCase{"PositionalPartWrongType", R"({"bones": [{"path": "Arm", "keys": [[0, 1, "up", 3]]}]})",
                "bones[0].keys[0].value", "expected a list of 3 numbers", false, 2, 3, 0, 0, 1},
        BadCase{"NamedValueWrongType", R"({"marks": {"hit": "soon", "end": 1}})", "marks.hit",
                "expected a number, got a string", false, 2, 3, 1, 2, 1}),
    test::CaseName());

class Records : public test::ContentFixture {};

// The sound clip gives every field a value, so the comparison after dumping does not depend on how
// defaults are written. Its fractions are all 0.5, which a float holds exactly.
TEST_F(Records, ARecordsDeclarationServesLoadingAndDumping) {
  LoadContext ctx;
  ctx.file = "Anim/Test.json";
  Clip clip;
  ASSERT_TRUE(FieldTraits<Clip>::LoadUsable(clip, Sound(), ctx));
  EXPECT_EQ(ContentErrors::Count(), 0u);
  ASSERT_EQ(clip.bones.size(), 1u);
  EXPECT_EQ(clip.bones[0].path, "Arm");
  ASSERT_EQ(clip.bones[0].keys.size(), 2u);
  EXPECT_EQ(clip.bones[0].keys[1].value, Vec3(4, 5, 6));
  // What is dumped reads back as the same file.
  EXPECT_EQ(FieldTraits<Clip>::Dump(clip), Sound());
}

TEST_F(Records, ARecordNotOfItsFormIsUnusable) {
  LoadContext ctx;
  ctx.file = "Anim/Test.json";
  Clip clip;
  // Clip is not positional, so a list is the wrong form for it.
  EXPECT_FALSE(FieldTraits<Clip>::LoadUsable(clip, nlohmann::json::array({1, 2}), ctx));
  EXPECT_TRUE(Reported("Anim/Test.json", ""));
  // A required list: its own value must be a list (a left-out entry inside it is no fault of the clip's).
  EXPECT_FALSE(FieldTraits<Clip>::LoadUsable(clip, nlohmann::json::parse(R"({"bones": 5})"), ctx));
  EXPECT_TRUE(Reported("Anim/Test.json", "bones"));
  // The next check expects the same file and field, so the report from the number 5 would satisfy
  // it if it were kept.
  ContentErrors::Clear();
  // A null does not count as a list, so it fails the requirement even though the key is present.
  EXPECT_FALSE(FieldTraits<Clip>::LoadUsable(clip, nlohmann::json::parse(R"({"length": 2, "bones": null})"), ctx));
  EXPECT_TRUE(Reported("Anim/Test.json", "bones"));
  Key key;
  // The context's field is the path that reports start from, here standing in for a parent record.
  ctx.field = "key";
  // The reverse of the first check: a positional record refuses an object.
  EXPECT_FALSE(FieldTraits<Key>::LoadUsable(key, nlohmann::json::object(), ctx));
  EXPECT_TRUE(Reported("Anim/Test.json", "key"));
}

}  // namespace
}  // namespace cw
