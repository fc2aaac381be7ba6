// The one content reader: every broken input becomes a content error naming file and field, messages
// show a bounded excerpt, nesting is bounded, and what loads is still usable. Each row of the tables
// below is a broken input that once crashed, hung or went unreported.
#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/ContentDir.h"

using namespace cw;

namespace {

// One field for each kind of value the tests feed the reader: a float, a 32-bit integer, a vector
// and a string. The three numeric ones start at zero, so a test can tell that a refused value left
// its field alone.
struct Knob : Component {
  CW_COMPONENT(Knob)
  float turn = 0;
  int32_t clicks = 0;
  Vec3 offset{0.0f};
  std::string label;
  // The names given here are the keys looked up under "fields" in the JSON, and messages repeat
  // them after the component's name, as in "k: Knob.clicks". Renaming one breaks both the inputs
  // and the expected fields.
  static void Reflect(TypeBuilder<Knob>& t) {
    t.Field("turn", &Knob::turn).Field("clicks", &Knob::clicks).Field("offset", &Knob::offset).Field("label", &Knob::label);
  }
};
CW_REGISTER_TEST_COMPONENT(Knob)

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A template whose root holds a chain of `levels` children, each one level deeper.
std::string ChildChain(int levels) {
  // Each level opens a list and an object, so it adds two levels of JSON nesting but one level of
  // objects. ChildChain(1) gives a root "top" holding one child "c"; ChildChain(30) nests 62 deep
  // as JSON, counting the file's own object and the root.
  return R"({"kind": "template", "root": {"name": "top")" + Repeat(R"(, "children": [{"name": "c")", levels) +
         Repeat("}]", levels) + "}}";
}

// One line for each error, as "file | field | message". Tests search for text that spans a
// separator, which ties a field to the start of its own message.
std::string AllMessages() {
  std::string all;
  for (const auto& e : ContentErrors::All()) all += e.file + " | " + e.field + " | " + e.message + "\n";
  return all;
}

}  // namespace

TEST(ContentReader, BrokenFilesAreReportedAgainstTheirFileAndNeverThrow) {
  struct Case {
    const char* name;
    // 1e400 is past the largest double, about 1.8e308. In the UTF-8 row, 0xc3 announces a two-byte
    // character but 0x28 cannot be its second byte. The random bytes are given with their length,
    // 7.
    std::string text;
    const char* message;  // part of the one message expected
  } cases[] = {
      {"number beyond double range", R"({"kind": "template", "root": {"name": "x", "xLimit": 1e400}})", "outside the range"},
      {"negative number beyond range", R"({"kind": "template", "root": {"position": [-1e400, 0, 0]}})", "outside the range"},
      {"cut off", R"({"kind": "template", "root": {"name": )", "malformed JSON"},
      {"empty file", "", "malformed JSON"},
      {"random bytes", std::string("\x01\xff\xfe{[\"\x80", 7), "malformed JSON"},
      {"invalid UTF-8 in a string", "{\"kind\": \"template\", \"root\": {\"name\": \"\xc3\x28\"}}", "malformed JSON"},
      {"10,000 nested lists", Repeat("[", 10000) + Repeat("]", 10000), "nested deeper than 64"},
      {"100,000 nested lists, never closed", Repeat("[", 100000), "nested deeper than 64"},
      {"10,000 nested children", ChildChain(10000), "nested deeper than 64"},
  };
  for (const auto& c : cases) {
    // A new folder for each row drops cached assets and earlier errors, so the count of one below
    // belongs to this row alone.
    ContentDir dir;
    dir.Write("Items/Broken", c.text);
    World world;
    EXPECT_FALSE(Assets::Load<Template>("Items/Broken")) << c.name;
    // Exactly one error: a file that fails to parse must not be reported again by the code that
    // asked for it. The assertion also guards front() below.
    ASSERT_EQ(ContentErrors::Count(), 1u) << c.name << "\n" << AllMessages();
    const auto& e = ContentErrors::All().front();
    EXPECT_NE(e.file.find("Items/Broken.json"), std::string::npos) << c.name;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.name << ": " << e.message;
    // The inputs run up to 100,000 characters, so this bound fails if a message quotes the file's
    // text.
    EXPECT_LT(e.message.size(), 300u) << c.name;
  }
}

TEST(ContentReader, MessagesShowAShortExcerptOfTheValue) {
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"a 20 KB string", "\"" + std::string(20000, 'a') + "\""},
      {"a list nested 60 deep", Repeat("[", 60) + Repeat("]", 60)},
      {"a list of 5,000 numbers", "[" + Repeat("1, ", 4999) + "1]"},
      {"an object of many keys", "{" + Repeat(R"("k": 1, )", 2000) + R"("z": 2})"},
  };
  for (const auto& c : cases) {
    ContentDir dir;
    // Every value in the table is wrong both for a vector and for an integer, so each field must
    // yield one error of its own.
    for (const char* field : {"offset", "clicks"}) {
      ContentErrors::Clear();
      auto tpl = Template::FromNode(
          nlohmann::json::parse(R"({"name": "k", "components": [{"type": "Knob", "fields": {")" + std::string(field) + "\": " + c.value + "}}]}"),
          "Items/Knob");
      ASSERT_TRUE(tpl) << c.name;
      ASSERT_EQ(ContentErrors::Count(), 1u) << c.name << " " << field << "\n" << AllMessages();
      const auto& e = ContentErrors::All().front();
      // The field reads as the object's path, a colon, then component and field: "k: Knob.offset".
      EXPECT_EQ(e.field, std::string("k: Knob.") + field) << c.name;
      EXPECT_LT(e.message.size(), 200u) << c.name << " " << field << ": " << e.message;
    }
  }
  const std::string cut = ContentJson::Excerpt(std::string(500, 'x'));
  // size() counts bytes, and the ellipsis alone takes three in UTF-8, so the allowance over
  // kExcerptChars is more than one character's worth.
  EXPECT_LE(cut.size(), ContentJson::kExcerptChars + 4);
  EXPECT_NE(cut.find("…"), std::string::npos);
  // A short value comes back whole, with a space after each comma and colon, unlike the compact
  // form of the library's dump().
  EXPECT_EQ(ContentJson::Excerpt(nlohmann::json::parse("[1, [2, {\"a\": true}]]")), "[1, [2, {\"a\": true}]]");
}

TEST(ContentReader, NumbersOutsideTheFieldsTypeAreReportedAndLeaveTheField) {
  // The values sit just outside what each type holds. 4294967296 is 2^32 and would wrap to 0 in 32
  // bits; -2147483649 is one below the smallest int32_t; 18446744073709551615 is 2^64 - 1 and
  // would turn into -1 if cast to a signed type. -3.5e38 and 1e39 fit a double but not a float,
  // whose limit is about 3.4e38. The last rows are a fraction, a vector one number short and a
  // number given for a string.
  struct Case {
    const char* field;
    const char* value;
  } cases[] = {
      {"clicks", "4294967296"}, {"clicks", "-2147483649"}, {"clicks", "1e300"},      {"clicks", "18446744073709551615"},
      {"clicks", "2.5"},        {"turn", "1e300"},         {"turn", "-3.5e38"},      {"offset", "[1e39, 0, 0]"},
      {"offset", "[0, 0]"},     {"label", "7"},
  };
  ContentDir dir;
  for (const auto& c : cases) {
    ContentErrors::Clear();
    auto tpl = Template::FromNode(
        nlohmann::json::parse(std::string(R"({"name": "k", "components": [{"type": "Knob", "fields": {")") + c.field + "\": " + c.value + "}}]}"),
        "Items/Knob");
    ASSERT_TRUE(tpl);
    World world;
    auto* k = tpl->Instantiate()->GetComponent<Knob>();
    ASSERT_TRUE(k);
    // Counted after Instantiate, so a second report made while copying the template would fail
    // here too.
    EXPECT_EQ(ContentErrors::Count(), 1u) << c.field << " = " << c.value;
    // All three numeric fields are checked on every row, so a bad value may not spill into a
    // neighbouring field either.
    EXPECT_EQ(k->clicks, 0) << c.value;
    EXPECT_EQ(k->turn, 0.0f) << c.value;
    EXPECT_EQ(k->offset, Vec3(0.0f)) << c.value;
  }
  // The layer belongs to the object node, not to a component, yet follows the same rule.
  // 4294967296 cut to 32 bits would also give the expected 0, so for that row only the error count
  // shows that it was refused.
  for (const char* layer : {"4294967296", "32", "-1", "3.5", "\"x\""}) {
    ContentErrors::Clear();
    auto tpl = Template::FromNode(nlohmann::json::parse(std::string(R"({"name": "k", "layer": )") + layer + "}"), "Items/Layer");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->Root()->layer, 0) << layer;
    EXPECT_EQ(ContentErrors::Count(), 1u) << layer;
  }
}

TEST(ContentReader, TreesDeeperThanTheLimitLoadTheirUpperPart) {
  ContentDir dir;
  // 31 levels of children fit in a file (two levels of JSON each) and in a tree.
  dir.Write("Items/Tall", ChildChain(30));
  // Including it 30 levels down would make 61 levels of objects: that copy is left out, the rest stays.
  dir.Write("Items/Tower", R"({"kind": "template", "root": {"name": "base", "children": [
      {"template": "Items/Tall", "name": "fits"},
      {"name": "l1", "children": [{"name": "l2", "children": [{"name": "l3", "children": [{"name": "l4", "children": [
      {"name": "l5", "children": [{"name": "l6", "children": [{"name": "l7", "children": [{"name": "l8", "children": [
      {"name": "l9", "children": [{"name": "l10", "children": [{"name": "l11", "children": [{"name": "l12", "children": [
      {"name": "l13", "children": [{"name": "l14", "children": [{"name": "l15", "children": [{"name": "l16", "children": [
      {"name": "l17", "children": [{"name": "l18", "children": [{"name": "l19", "children": [{"name": "l20", "children": [
        {"template": "Items/Tall", "name": "tooDeep"}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}})");
  World world;
  auto tall = Assets::Load<Template>("Items/Tall");
  ASSERT_TRUE(tall);
  // The root "top" counts as a level: 1 + 30 chained children = 31.
  EXPECT_EQ(tall->Depth(), 31);
  auto tower = Assets::Load<Template>("Items/Tower");
  ASSERT_TRUE(tower);
  // The copy that is left out holds 31 objects, but it is reported once, at the entry that
  // includes it.
  ASSERT_EQ(ContentErrors::Count(), 1u) << AllMessages();
  // The path uses the name given by the including entry, "tooDeep", and not the included root's
  // own name, "top".
  EXPECT_NE(ContentErrors::All().front().field.find("l20/tooDeep: template"), std::string::npos) << AllMessages();
  // The deepest branch left is the copy that fits: base plus the 31 levels of Items/Tall make 32.
  // The other branch ends at l20, level 21.
  EXPECT_EQ(tower->Depth(), 32);
  SceneObject* copy = tower->Instantiate();
  EXPECT_TRUE(copy->FindChild("fits"));
  EXPECT_TRUE(copy->FindPath("l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/l11/l12/l13/l14/l15/l16/l17/l18/l19/l20"));
}

TEST(ContentReader, ListsLongerThanAFrameCanCopyAreCutAndReported) {
  struct Case {
    const char* key;
    std::string entry;
    // How many of the 2000 entries survive the cut; the two kinds of list have different limits.
    size_t kept;
  } cases[] = {{"components", R"({"type": "Knob"})", 32}, {"children", R"({"name": "c"})", 1000}};
  for (const auto& c : cases) {
    ContentDir dir;
    std::string list = "[" + c.entry;
    // Starts at 1 because the list already holds its first entry, giving 2000 in all.
    for (int i = 1; i < 2000; ++i) list += ", " + c.entry;
    auto tpl = Template::FromNode(nlohmann::json::parse(std::string(R"({"name": "big", ")") + c.key + "\": " + list + "]}"), "Items/Big");
    ASSERT_TRUE(tpl) << c.key;
    ASSERT_EQ(ContentErrors::Count(), 1u) << AllMessages();
    EXPECT_EQ(ContentErrors::All().front().field, std::string("big: ") + c.key);
    // The message must state the length found in the file, so an author can see how far over the
    // limit the list is.
    EXPECT_NE(ContentErrors::All().front().message.find("2000"), std::string::npos);
    // Only the list named by the key was filled, so that is the one to measure. The key is made a
    // std::string because comparing two char pointers would compare addresses.
    const size_t kept = std::string(c.key) == "children" ? tpl->Root()->Children().size() : tpl->Root()->Components().size();
    EXPECT_EQ(kept, c.kept) << c.key;
  }
}

TEST(ContentReader, DuplicateObjectsAreReportedAndLeftOutSoTheRestLoads) {
  ContentDir dir;
  dir.Write("Scenes/Twice", R"({"kind": "scene", "objects": [
      {"name": "Manager", "id": "Manager", "components": [{"type": "Knob", "fields": {"clicks": 1}}]},
      {"name": "Manager", "id": "Manager", "components": [{"type": "Knob", "fields": {"clicks": 2}}]},
      {"name": "Rig", "children": [{"name": "a", "id": "A"}, {"name": "b", "id": "A"}]},
      7,
      {"name": "Sun"}]})");
  World world;
  auto scene = Assets::Load<SceneAsset>("Scenes/Twice");
  ASSERT_TRUE(scene);
  const std::string all = AllMessages();
  EXPECT_NE(all.find("objects[1] | a second root object named \"Manager\""), std::string::npos) << all;
  EXPECT_NE(all.find("Rig/b: id | the id \"A\" is used twice"), std::string::npos) << all;
  EXPECT_NE(all.find("objects[3] | an object node must be a JSON object, got 7"), std::string::npos) << all;
  // One error each for the second Manager, the second use of the id "A" and the bare 7. The index
  // in objects[3] counts entries as written, including the one already left out.
  EXPECT_EQ(ContentErrors::Count(), 3u) << all;
  auto roots = scene->Instantiate();
  // Manager, Rig and Sun remain, in file order. The clicks value of 1 shows that the first of two
  // duplicates wins, and Rig keeps child "a" but loses "b".
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->GetComponent<Knob>()->clicks, 1);
  EXPECT_EQ(roots[1]->Children().size(), 1u);
  EXPECT_EQ(roots[2]->name, "Sun");
}

TEST(ContentReader, ComponentMessagesNameTheEntry) {
  ContentDir dir;
  auto tpl = Template::FromNode(nlohmann::json::parse(R"({"name": "Hand", "components": [
      {"type": "Knob"}, {"type": 4}, {"type": "NoSuch"}],
      "children": [{"name": "Palm"}, "palm", {"name": "Finger", "components": "none"}]})"),
                                "Runner/Hand");
  ASSERT_TRUE(tpl);
  const std::string all = AllMessages();
  // Each text is the field followed by the opening of its message. Entries in a list are named by
  // their index, while a child that has a name extends the path, as in "Hand/Finger".
  for (const char* expected : {"Hand: components[1].type | each component", "Hand: components[2].type | unknown component \"NoSuch\"",
                               "Hand: children[1] | an object node must be a JSON object, got \"palm\"",
                               "Hand/Finger: components | expected a list"}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
  }
  // Palm and Finger stay. Finger has an unusable components value, but that costs it only its
  // components; the bare string "palm" is no object at all and is dropped.
  EXPECT_EQ(tpl->Root()->Children().size(), 2u);
}

TEST(ContentReader, LookupsNeverThrowOnTheWrongType) {
  const auto j = nlohmann::json::parse(R"({"name": 5, "type": ["x"], "on": "yes", "n": 2.5, "s": "ok", "b": true})");
  EXPECT_EQ(ContentJson::String(j, "name", "fallback"), "fallback");
  EXPECT_EQ(ContentJson::String(j, "type"), "");
  EXPECT_EQ(ContentJson::String(j, "s"), "ok");
  // "yes" is not a JSON boolean. Asking with both fallbacks shows that the fallback comes back,
  // and not some reading of the string.
  EXPECT_TRUE(ContentJson::Bool(j, "on", true));
  EXPECT_FALSE(ContentJson::Bool(j, "on", false));
  EXPECT_TRUE(ContentJson::Bool(j, "b", false));
  EXPECT_EQ(ContentJson::Number(j, "n", 0), 2.5);
  EXPECT_EQ(ContentJson::Number(j, "s", -1), -1);
  EXPECT_EQ(ContentJson::Find(nlohmann::json::array(), "name"), nullptr);
  EXPECT_EQ(ContentJson::String(nlohmann::json(3), "name", "none"), "none");
  long long v = 0;
  // Neither 1e300 nor 2^64 - 1 fits a long long, so both are refused. A double with no fraction,
  // such as -3.0, counts as an integer.
  EXPECT_FALSE(ContentJson::Integer(nlohmann::json(1e300), v));
  EXPECT_FALSE(ContentJson::Integer(nlohmann::json(18446744073709551615ull), v));
  EXPECT_TRUE(ContentJson::Integer(nlohmann::json(-3.0), v));
  EXPECT_EQ(v, -3);
  float f = 0;
  // 1e39 is a valid double but too large for a float. -2.5 is exact in both types, so the result
  // can be compared with EQ.
  EXPECT_FALSE(ContentJson::Float(nlohmann::json(1e39), f));
  EXPECT_TRUE(ContentJson::Float(nlohmann::json(-2.5), f));
  EXPECT_EQ(f, -2.5f);
}
