// Content loading: templates and their references, field types, enumerations, and the errors that bad
// content must produce (a message naming file and field, never a crash).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "engine/core/NearestName.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/ContentDir.h"

using namespace cw;

namespace {

enum class Mood { Calm = 0, Busy = 1, Wild = 2 };

}  // namespace

// The names follow the order of the values, so "Wild" and 2 mean the same mood. A value added to
// the enum needs its name at the same place here.
CW_ENUM(Mood, "Calm", "Busy", "Wild")

namespace {

// Carries the kinds of field the loader is tested with, from plain numbers to object references
// and a template. The defaults matter: a field whose value is refused keeps its default, as mood
// stays Calm.
struct Gadget : Component {
  CW_COMPONENT(Gadget)
  float speed = 0;
  int32_t count = 0;
  std::string label;
  Vec3 offset{0.0f};
  Color32 tint;
  LayerMask mask;
  Mood mood = Mood::Calm;
  std::vector<int32_t> ids;
  // Content writes target and peer as "@" and a path of child names. A path that leads nowhere
  // leaves the reference empty, and it then tests as false.
  Ref<SceneObject> target;
  Ref<Gadget> peer;
  // A shared pointer, so a Gadget that is itself held keeps the template it names loaded; the
  // release test below depends on this.
  std::shared_ptr<Template> spawn;
  static void Reflect(TypeBuilder<Gadget>& t) {
    // These names are the keys content uses under "fields"; a key that is not registered here,
    // such as "nope" further down, is reported as an error.
    t.Field("speed", &Gadget::speed)
        .Field("count", &Gadget::count)
        .Field("label", &Gadget::label)
        .Field("offset", &Gadget::offset)
        .Field("tint", &Gadget::tint)
        .Field("mask", &Gadget::mask)
        .Field("mood", &Gadget::mood)
        .Field("ids", &Gadget::ids)
        .Field("target", &Gadget::target)
        .Field("peer", &Gadget::peer)
        .Field("spawn", &Gadget::spawn);
  }
};
CW_REGISTER_TEST_COMPONENT(Gadget)

bool HasError(const std::string& fieldPart) {
  // Looks only in the field text, not in the file or message, and accepts a match on part of it.
  // Errors pile up from one load to the next, so a test clears them first where an older one could
  // satisfy a later check.
  for (const auto& e : ContentErrors::All()) {
    if (e.field.find(fieldPart) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(Content, TemplateCopiesFieldsAndRemapsReferencesToTheCopy) {
  // Declared before the world, so it is destroyed after it, and the content folder outlasts the
  // objects made from it.
  ContentDir dir;
  // "@Arm" names an object, but peer is a component reference, so it resolves to the Gadget on
  // that object; this is why Arm carries one of its own. The target two levels down checks that a
  // path can pass through a child.
  dir.Write("Items/Thing", R"({"kind": "template", "root": {
    "name": "Thing", "tag": "Obstacle", "layer": 10, "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [{"type": "Gadget", "fields": {
      "speed": 2.5, "count": 7, "label": "hi", "offset": [1, 0, -1], "tint": "#ff8000", "mask": [8, 10],
      "mood": "Wild", "ids": [3, 4], "target": "@Arm/Tip", "peer": "@Arm"}}],
    "children": [{"name": "Arm", "position": [0, 1, 0], "components": [{"type": "Gadget"}],
                  "children": [{"name": "Tip"}]}]}})");
  World world;
  auto tpl = Assets::Load<Template>("Items/Thing");
  ASSERT_TRUE(tpl);
  EXPECT_EQ(ContentErrors::Count(), 0u);
  SceneObject* a = tpl->Instantiate();
  // The first copy stands where the template says, at (1, 2, 3). A position passed in replaces
  // that one and is not added to it: this copy ends at x = 10, not 11.
  SceneObject* b = tpl->Instantiate(Vec3(10, 0, 0), Quat(1, 0, 0, 0));
  auto* ga = a->GetComponent<Gadget>();
  auto* gb = b->GetComponent<Gadget>();
  ASSERT_TRUE(ga && gb);
  EXPECT_EQ(a->tag, "Obstacle");
  EXPECT_EQ(a->layer, 10);
  EXPECT_NEAR(glm::distance(a->transform.Position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(b->transform.Position(), Vec3(10, 0, 0)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(ga->speed, 2.5f);
  EXPECT_EQ(ga->count, 7);
  EXPECT_EQ(ga->label, "hi");
  // "#ff8000" is read as pairs of hex digits: ff gives 255 for red and 80 gives 128 for green.
  EXPECT_EQ(ga->tint.r, 255);
  EXPECT_EQ(ga->tint.g, 128);
  // The list [8, 10] holds layer numbers, not a ready mask: bits 8 and 10 give 256 + 1024 = 1280.
  EXPECT_EQ(ga->mask.value, (1u << 8) | (1u << 10));
  EXPECT_EQ(ga->mood, Mood::Wild);
  EXPECT_EQ(ga->ids, (std::vector<int32_t>{3, 4}));
  // Each copy points into itself, never into the template or the other copy.
  ASSERT_TRUE(ga->target && gb->target);
  EXPECT_EQ(ga->target.Get(), a->FindPath("Arm/Tip"));
  EXPECT_EQ(gb->target.Get(), b->FindPath("Arm/Tip"));
  EXPECT_EQ(ga->peer.Get(), a->FindChild("Arm")->GetComponent<Gadget>());
  EXPECT_NE(a->InstanceId(), b->InstanceId());
}

TEST(Content, EnumerationsTakeNameOrNumber) {
  ContentDir dir;
  World world;
  // A number counts only if it stands for a listed value: 2 gives Wild, while 5 and -1 are
  // reported and leave the default, just as an unknown name does.
  struct Case {
    const char* value;
    Mood expected;
    bool error;
  } cases[] = {{"\"Busy\"", Mood::Busy, false}, {"2", Mood::Wild, false}, {"5", Mood::Calm, true},
               {"\"Sleepy\"", Mood::Calm, true}, {"-1", Mood::Calm, true}};
  for (const auto& c : cases) {
    // Without this, the error from one bad case would still be counted in the next.
    ContentErrors::Clear();
    // The value is pasted in as raw JSON, so a name brings its own quotes and a number has none.
    // FromNode takes the parsed node directly, so no file is written for these cases.
    auto tpl = Template::FromNode(nlohmann::json::parse(std::string(R"({"name": "g", "components": [{"type": "Gadget", "fields": {"mood": )") +
                                                          c.value + "}}]}"),
                                  "Items/Enum");
    // One bad field does not cost the whole template; it must still load and give a usable Gadget.
    ASSERT_TRUE(tpl) << c.value;
    auto* g = tpl->Instantiate()->GetComponent<Gadget>();
    EXPECT_EQ(g->mood, c.expected) << c.value;
    EXPECT_EQ(ContentErrors::Count() > 0, c.error) << c.value;
    if (c.error) {
      EXPECT_TRUE(HasError("mood")) << c.value;
    }
  }
}

TEST(Content, BadContentIsReportedWithFileAndFieldAndNeverCrashes) {
  ContentDir dir;
  dir.Write("Broken", R"({"kind": "template", "root": {"name": "x", )");  // cut off
  // Six faults in one file: the layer, an unknown component type, and four bad fields. The loader
  // has to carry on past each one for the later ones to be reported too.
  dir.Write("Wrong", R"({"kind": "template", "root": {"name": "x", "layer": 40,
    "components": [{"type": "NoSuchThing"}, {"type": "Gadget", "fields": {"speed": "fast", "nope": 1,
    "target": "@Missing", "spawn": "Items/Absent"}}]}})");
  dir.Write("Level", R"({"kind": "notatemplate"})");
  World world;
  EXPECT_FALSE(Assets::Load<Template>("Broken"));
  EXPECT_TRUE(HasError("")) << "malformed JSON is reported";
  EXPECT_EQ(ContentErrors::All().front().file.find("Broken") != std::string::npos, true);

  // Drops what Broken reported, so the checks below see only the errors of Wrong.
  ContentErrors::Clear();
  auto wrong = Assets::Load<Template>("Wrong");
  ASSERT_TRUE(wrong) << "a template with bad fields still loads what it can";
  for (const char* f : {"layer", "speed", "nope", "target", "spawn"}) EXPECT_TRUE(HasError(f)) << f;
  // The unknown type is looked for in the message text, which HasError does not search.
  bool unknownType = false;
  for (const auto& e : ContentErrors::All()) unknownType |= e.message.find("NoSuchThing") != std::string::npos;
  EXPECT_TRUE(unknownType);
  // The Gadget is listed after the unknown component, so finding it shows that the unknown one was
  // skipped and did not end the list.
  auto* g = wrong->Instantiate()->GetComponent<Gadget>();
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->target);
  EXPECT_FALSE(g->spawn);

  // Missing, of another kind, or outside the content folder: none.
  EXPECT_FALSE(Assets::Load<Template>("Nothing/Here"));
  // Level exists and parses, so only its kind stands in the way.
  EXPECT_FALSE(Assets::Load<Template>("Level"));
  EXPECT_FALSE(Assets::Load<Template>("../../etc/passwd"));
}

TEST(Content, NestedTemplatesOverrideTheirBase) {
  ContentDir dir;
  dir.Write("Base", R"({"kind": "template", "root": {"name": "base", "tag": "Vase",
    "components": [{"type": "Gadget", "fields": {"speed": 1}}]}})");
  // The children give just a name and a position of their own. Tag and Gadget are not repeated, so
  // finding them on the copies shows that they came from Base.
  dir.Write("Group", R"({"kind": "template", "root": {"name": "group", "children": [
    {"template": "Base", "name": "a", "position": [1, 0, 0]},
    {"template": "Base", "name": "b", "position": [2, 0, 0]}]}})");
  World world;
  auto tpl = Assets::Load<Template>("Group");
  ASSERT_TRUE(tpl);
  EXPECT_EQ(ContentErrors::Count(), 0u);
  SceneObject* g = tpl->Instantiate();
  ASSERT_TRUE(g->FindChild("a") && g->FindChild("b"));
  EXPECT_EQ(g->FindChild("b")->tag, "Vase");
  EXPECT_FLOAT_EQ(g->FindChild("b")->transform.LocalPosition().x, 2.0f);
  EXPECT_TRUE(g->FindChild("a")->GetComponent<Gadget>());
}

// What nothing holds any more is let go, and with it what only it held; what is still held stays,
// and loading it again reads the file again.
TEST(Content, ReleaseUnusedLetsGoWhatNothingHolds) {
  ContentDir dir;
  dir.Write("Base", R"({"kind": "template", "root": {"name": "base",
    "components": [{"type": "Gadget", "fields": {"speed": 1}}]}})");
  dir.Write("Spawner", R"({"kind": "template", "root": {"name": "spawner",
    "components": [{"type": "Gadget", "fields": {"spawn": "Base"}}]}})");
  dir.Write("Other", R"({"kind": "template", "root": {"name": "other"}})");
  World world;
  auto spawner = Assets::Load<Template>("Spawner");
  auto other = Assets::Load<Template>("Other");
  ASSERT_TRUE(spawner && other);
  // The test has not asked for Base by name; loading Spawner brought it in.
  ASSERT_TRUE(Assets::IsLoaded("Base")) << "loaded as the spawner's field";

  // At this point Base has no holder except the Gadget inside Spawner, and that has to be enough
  // to keep it.
  Assets::ReleaseUnused();
  EXPECT_TRUE(Assets::IsLoaded("Spawner") && Assets::IsLoaded("Base") && Assets::IsLoaded("Other"));

  // With the last outside pointer gone, Spawner is unused, and letting it go also drops the
  // pointer to Base. A single call must release both, so if Base is looked at before Spawner goes,
  // it has to be looked at again.
  spawner.reset();
  Assets::ReleaseUnused();
  EXPECT_FALSE(Assets::IsLoaded("Spawner"));
  EXPECT_FALSE(Assets::IsLoaded("Base")) << "held only by the spawner";
  EXPECT_TRUE(Assets::IsLoaded("Other"));

  // The file now holds another name under the same path. A remembered template would still give
  // "base", so the new name shows that the file was read afresh.
  dir.Write("Base", R"({"kind": "template", "root": {"name": "base again"}})");
  auto again = Assets::Load<Template>("Base");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Instantiate()->name, "base again");
}

namespace {

// A component with a load check: it cannot be used without a label, and a negative count is reported
// and emptied (the object stays).
struct Dial : Component {
  CW_COMPONENT(Dial)
  std::string label;
  int32_t count = 0;
  static void Reflect(TypeBuilder<Dial>& t) { t.Field("label", &Dial::label).Field("count", &Dial::count); }
};
CW_REGISTER_TEST_COMPONENT(Dial)

const bool kDialChecked = [] {
  // Runs while the program's static objects are initialised, so the check is in place before a
  // test loads content. The lambda returns true merely to give the constant a value.
  Template::AddLoadCheck<Dial>("DialHasALabel", [](SceneObject& object, const std::string& file) {
    // Used below without a null test, so the check counts on being called just for objects that
    // carry a Dial.
    Dial* dial = object.GetComponent<Dial>();
    // The count is mended before the label is judged, so an object with both faults gets both
    // reports. A negative count alone does not fail the object.
    if (dial->count < 0) {
      ContentErrors::Report(file, object.name + ": Dial.count", "is negative; taken as 0");
      dial->count = 0;
    }
    if (!dial->label.empty()) return true;
    ContentErrors::Report(file, object.name + ": Dial.label", "is not set");
    return false;
  });
  return true;
}();

}  // namespace

// Load checks run where content is loaded: a template that fails one counts as missing, so a template
// or scene that includes it goes on without it; a scene leaves out a top-level object that fails; a fault
// the check mends by itself is reported and the object stays. Templates built in code are not checked.
TEST(Content, LoadChecksLeaveOutWhatCannotBeUsed) {
  ContentDir dir;
  dir.Write("Good", R"({"kind": "template", "root": {"name": "good",
    "components": [{"type": "Dial", "fields": {"label": "on", "count": -3}}]}})");
  dir.Write("Bad", R"({"kind": "template", "root": {"name": "bad", "components": [{"type": "Dial"}]}})");
  // The failing child comes first, so finding "b" later shows that leaving one out does not stop
  // its siblings.
  dir.Write("Holder", R"({"kind": "template", "root": {"name": "holder", "children": [
    {"template": "Bad", "name": "a"}, {"template": "Good", "name": "b"}]}})");
  // Fails in two ways: the first object includes a template that counts as missing, and the second
  // has a faulty Dial of its own. Only "plain" is left, so one root is expected.
  dir.Write("Scene", R"({"kind": "scene", "objects": [{"template": "Bad", "name": "fromTemplate"},
    {"name": "inline", "components": [{"type": "Dial"}]}, {"name": "plain"}]})");
  World world;
  EXPECT_TRUE(kDialChecked);

  auto good = Assets::Load<Template>("Good");
  ASSERT_TRUE(good);
  // Reads the template's own object and not a copy: the count of -3 was set to 0 at load, so
  // copies made later start from 0.
  EXPECT_EQ(good->Root()->GetComponent<Dial>()->count, 0) << "mended by the check";
  EXPECT_TRUE(HasError("good: Dial.count"));
  EXPECT_FALSE(Assets::Load<Template>("Bad"));
  EXPECT_TRUE(HasError("bad: Dial.label"));

  auto holder = Assets::Load<Template>("Holder");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->Root()->FindChild("a"), nullptr);
  EXPECT_NE(holder->Root()->FindChild("b"), nullptr);
  // Leaving the child out is reported for the place that included it, holder/a, in addition to the
  // error on the label of Bad itself.
  EXPECT_TRUE(HasError("holder/a: template"));

  auto scene = Assets::Load<SceneAsset>("Scene");
  ASSERT_TRUE(scene);
  const auto roots = scene->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->name, "plain");
  EXPECT_TRUE(HasError("inline: Dial.label"));

  auto inCode = Template::FromNode(nlohmann::json::parse(R"({"name": "code", "components": [{"type": "Dial"}]})"));
  EXPECT_TRUE(inCode) << "a template built in code is the code's own business";
}

// A name that gives no template says why, against the file that names it: missing, of another kind,
// or there but faulty, in which case the fault itself is reported against that file alone.
TEST(Content, AnIncludedTemplateThatGivesNothingSaysWhy) {
  ContentDir dir;
  // 1e400 is well-formed JSON, but beyond what a double can hold (about 1.8e308), so this file
  // fails on the number itself.
  dir.Write("Pieces/Faulty", R"({"kind": "template", "root": {"name": "p", "layer": 1e400}})");
  dir.Write("Pieces/Material", R"({"kind": "material"})");
  dir.Write("Wall", R"({"kind": "template", "root": {"name": "wall", "children": [
    {"template": "Pieces/Faulty", "name": "a"}, {"template": "Pieces/Material", "name": "b"},
    {"template": "Pieces/Absent", "name": "c"}]}})");
  World world;
  auto wall = Assets::Load<Template>("Wall");
  ASSERT_TRUE(wall);
  // Each string is filled from the report for one child. If that report is absent the string stays
  // empty, and the search for its wording below fails.
  std::string faulty, material, absent;
  size_t againstPiece = 0;
  for (const auto& e : ContentErrors::All()) {
    // Reports are told apart by the file they are made against: those against the piece are
    // counted, and of the rest only those against Wall are matched to a child.
    if (e.file.find("Pieces/Faulty.json") != std::string::npos) ++againstPiece;
    if (e.file.find("Wall.json") == std::string::npos) continue;
    if (e.field == "wall/a: template") faulty = e.message;
    if (e.field == "wall/b: template") material = e.message;
    if (e.field == "wall/c: template") absent = e.message;
  }
  EXPECT_EQ(againstPiece, 1u) << "the number out of range is the piece's own fault";
  EXPECT_NE(faulty.find("\"Pieces/Faulty\" could not be loaded"), std::string::npos) << faulty;
  EXPECT_NE(material.find("holds a material, not a template"), std::string::npos) << material;
  EXPECT_NE(absent.find("no template at \"Pieces/Absent\""), std::string::npos) << absent;
}

// "Did you mean" offers the nearest known name for a slip, and nothing for a word that is not one.
TEST(NearestName, OffersTheClosestNameOnlyForSlips) {
  const std::vector<std::string> known = {"posType", "prefabType", "distanceOffset", "order"};
  // The slips are a letter left out, added, swapped with its neighbour or in the wrong case. "x"
  // is no slip: even the shortest known name, "order", is five changes away, so the nearest name
  // alone is not good enough.
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {{"posTyp", "posType"},
               {"distanceOfset", "distanceOffset"},
               {"PrefabType", "prefabType"},
               {"ordr", "order"},
               {"colour", ""},
               {"x", ""},
               {"prefabTypes", "prefabType"},
               {"", ""},
               {"ordre", "order"},
               {"posTpye", "posType"}};
  for (const auto& c : cases) EXPECT_EQ(cw::NearestName(c.word, known), c.expected) << c.word;
  // The suggestion brings its own leading space and brackets, so it can be put straight after the
  // end of a message.
  EXPECT_EQ(cw::DidYouMean("posTyp", known), " (did you mean \"posType\"?)");
  EXPECT_EQ(cw::DidYouMean("zzz", known), "");
}
