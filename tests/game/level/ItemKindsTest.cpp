// The item kinds table: the shipped rows agree with the built-in kinds and with their templates, faulty
// rows are reported with the file and field, and a kind added by the table alone reaches level
// definitions and the level builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "level/ItemKinds.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;
using PT = LevelDefiner::PrefabType;
using Role = ItemKind::Role;

namespace {

class ItemKindsTest : public cw::test::ContentFixture {
 protected:
  // The shipped table is kept between calls, so it is dropped before and after each test.
  // Otherwise a table read from one test's scratch content could answer for the next test.
  void SetUp() override { ItemKinds::Forget(); }
  void TearDown() override { ItemKinds::Forget(); }
  // Searches the node itself and everything below it. Layer and collider must sit on the same
  // node: a node on the layer without a collider does not count, though its children are still
  // searched.
  static bool HasLayer(const cw::SceneObject* node, int layer) {
    if (node->layer == layer && node->GetComponent<cw::Collider>()) return true;
    for (const cw::SceneObject* child : node->Children()) {
      if (HasLayer(child, layer)) return true;
    }
    return false;
  }
  // The starting node's own name is not compared, so a template root cannot pass as its own
  // target.
  static bool HasDescendant(const cw::SceneObject* node, const std::string& name) {
    for (const cw::SceneObject* child : node->Children()) {
      if (child->name == name || HasDescendant(child, name)) return true;
    }
    return false;
  }
  cw::World world;
};

TEST_F(ItemKindsTest, TheShippedTableNamesEveryBuiltInKindAtItsNumberAndLoadsClean) {
  auto table = ItemKinds::Shipped();
  ASSERT_NE(table, nullptr);
  // The message is built only when the check fails, and then there is at least one error, so
  // front() has something to return.
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << cw::ContentErrors::All().front().file << " "
                                            << cw::ContentErrors::All().front().field << ": "
                                            << cw::ContentErrors::All().front().message;
  const auto& names = cw::EnumNames<PT>::names;
  // The position in the enum's name list is used as the kind's number, so the built-in kinds must
  // be numbered from 0 without holes. Looking up by number and by name must reach the very same
  // row.
  for (size_t i = 0; i < names.size(); ++i) {
    const ItemKind* kind = table->Find(static_cast<int32_t>(i));
    ASSERT_NE(kind, nullptr) << names[i];
    EXPECT_EQ(kind->name, names[i]);
    EXPECT_EQ(table->Find(std::string_view(names[i])), kind);
  }
  // Loaded once: the same table every time for the same content.
  EXPECT_EQ(ItemKinds::Shipped(), table);
}

TEST_F(ItemKindsTest, ShippedRowsAgreeWithTheirTemplates) {
  auto table = ItemKinds::Shipped();
  for (const ItemKind& kind : table->All()) {
    SCOPED_TRACE(kind.name);
    // A kind without a role places nothing, so it has no template and the remaining checks do not
    // apply.
    if (kind.role == Role::None) {
      EXPECT_EQ(kind.prefab, nullptr);
      continue;
    }
    ASSERT_NE(kind.prefab, nullptr);
    const cw::SceneObject* root = kind.prefab->Root();
    ASSERT_NE(root, nullptr);
    // The three gap roles, and only they, cut gaps.
    const bool gapRole = kind.role == Role::GapPlank || kind.role == Role::Lever || kind.role == Role::Buttons;
    EXPECT_EQ(kind.gap, gapRole);
    EXPECT_EQ(ItemKinds::IsGap(kind.Type()), kind.gap);
    if (kind.role == Role::Wall) {
      // A wall cleared by lifting carries the lift volume the hand rides up (layer 12); a swept one none.
      EXPECT_EQ(kind.clearing == ItemKind::Clearing::Lift, HasLayer(root, 12));
    } else {
      // Clearing belongs to walls alone; the faulty rows further down check that the table refuses
      // it on a plank.
      EXPECT_EQ(kind.clearing, ItemKind::Clearing::None);
    }
    for (const std::string& target : kind.targets) EXPECT_TRUE(HasDescendant(root, target)) << target;
  }
  // Fixed examples by enumerator. The loop above only compares rows with each other and their
  // templates, so it would not notice a kind given the wrong role together with a matching gap
  // flag.
  EXPECT_TRUE(ItemKinds::IsGap(PT::GapSlideLever));
  EXPECT_FALSE(ItemKinds::IsGap(PT::Checkpoint));
  EXPECT_EQ(table->Find(PT::GapButtons)->role, Role::Buttons);
  EXPECT_EQ(table->Find(PT::Empty)->role, Role::None);
}

// One faulty row and the place its message must name. The name is used both in the file label and
// as the test's suffix, so it must be unique and made of letters, digits or underscores.
struct BadRow {
  const char* name;
  const char* field;  // where the message must point
  json row;
  // Found by the test framework through argument lookup, so a failing case prints its short name
  // instead of the whole row.
  friend void PrintTo(const BadRow& c, std::ostream* os) { *os << c.name; }
};

class ItemKindsFaults : public ItemKindsTest, public testing::WithParamInterface<BadRow> {};

TEST_P(ItemKindsFaults, AreReportedAndTheRowIsLeftOut) {
  const BadRow& c = GetParam();
  const std::string file = std::string("Items/") + c.name;
  // The table is built from memory and the file name serves to label its messages. A faulty row
  // does not make the load fail: a table still comes back, only without that row.
  auto table = ItemKinds::FromJson({{"kind", "itemKinds"}, {"kinds", json::array({c.row})}}, file);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(Reported(file, c.field)) << "no message for " << c.field;
  EXPECT_TRUE(table->All().empty());
  // Every built-in kind is then without a row, and each is named.
  EXPECT_TRUE(Reported(file, "kinds"));
}

// "Renamed" gives the built-in number 0 a foreign name and "Renumbered" gives a built-in name the
// number 40, so each side of that pairing is reported on its own field. From "NoName" on, rows use
// 30, above Empty's 22, so they do not collide with a built-in number; "NumberTooHigh" is the
// exception. The two clearing rows are opposites: a wall must have one and a plank must not.
INSTANTIATE_TEST_SUITE_P(
    Rows, ItemKindsFaults,
    testing::Values(
        BadRow{"Renamed", "kinds[0].name",
               {{"name", "Shield"}, {"number", 0}, {"template", "Items/ShieldPickup"}, {"role", "Shield"}}},
        BadRow{"Renumbered", "kinds[0].number",
               {{"name", "Checkpoint"}, {"number", 40}, {"template", "Items/Checkpoint"}, {"role", "Checkpoint"}}},
        BadRow{"NoName", "kinds[0].name", {{"number", 30}, {"template", "Items/Checkpoint"}, {"role", "Checkpoint"}}},
        BadRow{"NoRole", "kinds[0].role", {{"name", "Arch"}, {"number", 30}, {"template", "Items/CubesWall_4x3"}}},
        BadRow{"UnknownRole", "kinds[0].role",
               {{"name", "Arch"}, {"number", 30}, {"template", "Items/CubesWall_4x3"}, {"role", "Door"}}},
        BadRow{"NumberTooHigh", "kinds[0].number",
               {{"name", "Arch"}, {"number", 5000}, {"template", "Items/CubesWall_4x3"}, {"role", "Wall"},
                {"clearing", "Sweep"}}},
        BadRow{"MissingTemplate", "kinds[0].template",
               {{"name", "Arch"}, {"number", 30}, {"template", "Items/NoSuchWall"}, {"role", "Wall"},
                {"clearing", "Sweep"}}},
        BadRow{"PlacesSomethingWithoutTemplate", "kinds[0].template",
               {{"name", "Arch"}, {"number", 30}, {"role", "Wall"}, {"clearing", "Sweep"}}},
        BadRow{"WallWithoutClearing", "kinds[0].clearing",
               {{"name", "Arch"}, {"number", 30}, {"template", "Items/CubesWall_4x3"}, {"role", "Wall"}}},
        BadRow{"ClearingOnAPlank", "kinds[0].clearing",
               {{"name", "Board"}, {"number", 30}, {"template", "Items/PlanksVertical1"}, {"role", "Plank"},
                {"clearing", "Sweep"}}},
        BadRow{"GapWithoutCutter", "kinds[0].gap",
               {{"name", "Hole"}, {"number", 30}, {"template", "Items/CubesWall_4x3"}, {"gap", true},
                {"role", "GapPlank"}}},
        BadRow{"MissingTarget", "kinds[0].targets",
               {{"name", "Board"}, {"number", 30}, {"template", "Items/PlanksVertical1"}, {"role", "Plank"},
                {"targets", {"Handle"}}}},
        BadRow{"WrongType", "kinds[0].gap",
               {{"name", "Board"}, {"number", 30}, {"template", "Items/PlanksVertical1"}, {"role", "Plank"},
                {"gap", "yes"}}}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

TEST_F(ItemKindsTest, DuplicateRowsAndUnknownFieldsAreReported) {
  const json row = {{"name", "ShieldPickup"}, {"number", 0}, {"template", "Items/ShieldPickup"}, {"role", "Shield"}};
  json other = row;
  other["name"] = "Shield2";
  json odd = row;
  odd["name"] = "Shield3";
  odd["number"] = 31;
  odd["colour"] = "red";
  // Row 0 is kept. Row 1 is an exact copy and is still refused for repeating number 0; row 2 has a
  // new name but the same number. Row 3 has its own number, 31, and is kept although "colour" is
  // unknown. "rows" is an unknown field of the table itself.
  auto table = ItemKinds::FromJson({{"kind", "itemKinds"}, {"kinds", {row, row, other, odd}}, {"rows", 1}}, "T");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(Reported("T", "kinds[1].number"));
  EXPECT_TRUE(Reported("T", "kinds[2].number"));
  EXPECT_TRUE(Reported("T", "kinds[3].colour"));
  EXPECT_TRUE(Reported("T", "rows"));
  ASSERT_EQ(table->All().size(), 2u);  // the first row, and the one with only an unknown field
  EXPECT_EQ(table->Find(31)->name, "Shield3");
  // A document that is not an object, or has no "kinds" list, gives no table at all, unlike single
  // bad rows. With no field to point at, the first case is reported under an empty field name.
  EXPECT_EQ(ItemKinds::FromJson(json::array(), "T2"), nullptr);
  EXPECT_TRUE(Reported("T2", ""));
  EXPECT_EQ(ItemKinds::FromJson({{"kind", "itemKinds"}}, "T3"), nullptr);
  EXPECT_TRUE(Reported("T3", "kinds"));
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A fault inside a piece that a kind's template includes is that piece's file's: the row stays usable
// (the game places the wall with the piece as it loaded), and nothing is said against the table. Once
// the table was read before the wall had loaded, the piece's fault made the kind's items vanish from
// every level, reported against the table and the levels.
TEST_F(ItemKindsTest, AFaultInsideARowsTemplateIsThatFilesNotTheRows) {
  cw::test::ScratchDir dir;
  // The zero mass is the deliberate fault. It sits two files away from the table: the row names
  // Wall, and Wall includes Ball.
  Write(dir.path / "Items/Pieces/Ball.json",
        R"({"kind": "template", "root": {"name": "Ball", "components": [{"type": "RigidBody", "fields": {"mass": 0}}]}})");
  Write(dir.path / "Items/Wall.json",
        R"({"kind": "template", "root": {"name": "Wall", "children": [{"template": "Items/Pieces/Ball"}]}})");
  cw::Assets::SetRoot(dir.path.string());
  // No file is written at this path. It is the label given to the table, so the loop below can
  // tell errors against the table from errors against the piece.
  const std::string tableFile = (dir.path / "Items/ItemKinds.json").string();
  const json row = {{"name", "Arch"}, {"number", 40}, {"template", "Items/Wall"}, {"role", "Wall"}, {"clearing", "Sweep"}};
  auto table = ItemKinds::FromJson({{"kind", "itemKinds"}, {"kinds", {row}}}, tableFile);
  ASSERT_NE(table, nullptr);
  const ItemKind* arch = table->Find(40);
  ASSERT_NE(arch, nullptr) << "the row was refused for its template's piece";
  ASSERT_NE(arch->prefab, nullptr);
  EXPECT_TRUE(HasDescendant(arch->prefab->Root(), "Ball"));
  bool againstBall = false;
  for (const auto& e : cw::ContentErrors::All()) {
    againstBall |= e.file.find("Items/Pieces/Ball.json") != std::string::npos && e.field.find("mass") != std::string::npos;
    // The rfind call at position 0 tests for a prefix. Errors on plain "kinds" are allowed, since
    // this table has no rows for the built-in kinds; only errors on the row itself, such as
    // "kinds[0].template", fail the test.
    EXPECT_FALSE(e.file == tableFile && e.field.rfind("kinds[0]", 0) == 0) << e.field << ": " << e.message;
  }
  // Without this the loop would also pass if the faulty piece had never been read.
  EXPECT_TRUE(againstBall);
}

// A kind the table adds (number 40, named "Arch") is read by name and number in level definitions and
// placed by a level builder whose scene names that table; without a table the built-in names still read.
TEST_F(ItemKindsTest, AKindAddedByTheTableAloneIsReadAndPlaced) {
  cw::test::ScratchDir dir;
  Write(dir.path / "Items/Arch.json", R"({"kind": "template", "root": {"name": "Arch"}})");
  // A straight path 100 long, which leaves room for three items at a spacing of 10.
  Write(dir.path / "Tracks/T.json", R"({"kind": "template", "root": {"name": "T", "components": [
      {"type": "PathHolder", "fields": {"points": [[0, 0, 0], [0, 0, 100]]}}, {"type": "RoadMeshCreator"}]}})");
  cw::Assets::SetRoot(dir.path.string());
  // Equal minimum and maximum leave the spacing no range to vary in. The first two items ask for
  // the same kind, once by name and once by number; the third is an Empty, which places nothing.
  const json level = R"({"kind": "level", "trackPrefab": "Tracks/T", "spacingMin": 10, "spacingMax": 10,
      "trackItems": [{"order": 0, "prefabType": "Arch"}, {"order": 1, "prefabType": 40},
                     {"order": 2, "prefabType": "Empty"}]})"_json;
  // No table yet: the built-in names read, the new one does not.
  EXPECT_EQ(LevelDefiner::FromJson(level, "L0"), nullptr);
  EXPECT_TRUE(Reported("L0", "trackItems[0].prefabType"));
  EXPECT_TRUE(Reported("L0", "trackItems[1].prefabType"));
  EXPECT_FALSE(Reported("L0", "trackItems[2].prefabType"));

  std::string rows;
  const auto& names = cw::EnumNames<PT>::names;
  // Built-in kinds without a row are reported, so each one gets a row here. The loop stops before
  // the last name, Empty, which is written by hand below because its role None takes no template.
  // The others all share Items/Arch, so no further template files are needed.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    // For i = 0 this gives the row named names[0] with number 0. The trailing comma is valid
    // because the Empty and Arch rows follow.
    rows += R"({"name": ")" + std::string(names[i]) + R"(", "number": )" + std::to_string(i) +
            R"(, "template": "Items/Arch", "role": "Checkpoint"},)";
  }
  Write(dir.path / "Items/ItemKinds.json",
        R"({"kind": "itemKinds", "kinds": [)" + rows +
            R"({"name": "Empty", "number": 22, "role": "None"},
                {"name": "Arch", "number": 40, "template": "Items/Arch", "role": "Wall", "clearing": "Sweep"}]})");
  // The root is set again and the table forgotten, so nothing remembered from before the table
  // file existed is used for the second read.
  cw::Assets::SetRoot(dir.path.string());
  ItemKinds::Forget();
  auto definition = LevelDefiner::FromJson(level, "L1");
  ASSERT_NE(definition, nullptr);
  // Number 40 has no enumerator of its own, so the value is compared as an integer.
  EXPECT_EQ(static_cast<int>(definition->trackItems[0].prefabType), 40);
  EXPECT_EQ(static_cast<int>(definition->trackItems[1].prefabType), 40);
  EXPECT_EQ(LevelDefiner::PrefabTypeName(definition->trackItems[0].prefabType), "Arch");
  // One past the highest number, 40 + 1, and not the number of rows: 23 to 39 are unused.
  EXPECT_EQ(ItemKinds::Shipped()->NumberEnd(), 41);

  cw::SceneObject* controller = cw::SceneObject::Create("GameController");
  auto* creator = controller->AddComponent<LevelCreator>();
  // The builder gets its table before OnCreate is called, as the prefab list is checked right
  // after that call.
  creator->itemKinds = cw::Assets::Load<ItemKinds>(ItemKinds::kShippedPath);
  creator->OnCreate();
  creator->levelColors = {{1, 2, 3, 255}};
  // The list is indexed by kind number, so it needs slots 0 to 40, unused numbers included. Slot
  // 22 is Empty and stays null.
  ASSERT_EQ(creator->trackItemPrefabs.size(), 41u);
  EXPECT_EQ(creator->trackItemPrefabs[22], nullptr);
  creator->CreateLevel(definition);
  // Building is spread over frames. The limit of 60 makes a build that never finishes fail on the
  // next line instead of hanging the test.
  for (int i = 0; i < 60 && creator->IsBuilding(); ++i) world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(creator->IsBuilding());
  EXPECT_EQ(creator->ItemsPlaced(), 2);
  int arches = 0;
  // Placed items are direct children of the builder's object, and each comparison adds 0 or 1.
  // Counting by name confirms that both the item read by name and the one read by number became an
  // Arch.
  for (const cw::SceneObject* child : controller->Children()) arches += child->name == "Arch";
  EXPECT_EQ(arches, 2);
  cw::SceneObject::Destroy(controller);
  world.Frame(1.0f / 60.0f);
}

}  // namespace
