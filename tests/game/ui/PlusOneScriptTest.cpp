// The floating score text: its amount and text forms, the rise of exactly 7 units, the camera-facing
// turn and its removal one second after its first frame.
#include <vector>

#include "engine/render/WorldText.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "game/CameraManager.h"
#include "tests/game/ui/EaseSamples.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/DestroyDelayed.h"
#include "ui/PlusOneScript.h"

namespace {

class PlusOneScriptTest : public UiGameFixture {
 protected:
  PlusOneScript* Spawn(cw::Vec3 at, int amount = 0) {
    cw::SceneObject* o = cw::SceneObject::Create("PlusOne");
    o->transform.SetPosition(at);
    o->transform.SetLocalScale(cw::Vec3(0.3f));
    auto* text = o->AddComponent<cw::WorldText>();
    auto* script = o->AddComponent<PlusOneScript>();
    script->textLabel = text;
    script->amount = amount;
    return script;
  }
};

TEST_F(PlusOneScriptTest, AmountAndTextForms) {
  PlusOneScript* unset = Spawn({0, 4, 0});
  PlusOneScript* five = Spawn({0, 4, 0}, 5);
  five->UpdateText(false);
  EXPECT_EQ(five->textLabel->text, "+5");
  PlusOneScript* percent = Spawn({0, 4, 0}, 5);
  percent->UpdateText(true);
  EXPECT_EQ(percent->textLabel->text, "+5%");
  Frames(1);
  EXPECT_EQ(unset->amount, 1);
  EXPECT_EQ(unset->textLabel->text, "+1");
  EXPECT_EQ(five->textLabel->text, "+5");
  EXPECT_EQ(percent->textLabel->text, "+5");  // the first frame always writes the plain form
}

TEST_F(PlusOneScriptTest, RisesExactlySevenAndIsGoneAfterOneSecond) {
  for (float y : {4.0f, -3.5f}) {
    SCOPED_TRACE(y);
    PlusOneScript* p = Spawn({2, y, 9});
    cw::Ref<cw::SceneObject> object(p->Owner());
    Frames(1);
    Frames(15);
    EXPECT_FLOAT_EQ(object->transform.LocalScale().x, 1.0f);  // grown in a quarter second
    Frames(30);  // frame 46: risen, and the shrink has just begun
    ASSERT_TRUE(object);
    EXPECT_FLOAT_EQ(object->transform.Position().y, y + 7.0f);
    EXPECT_FLOAT_EQ(object->transform.Position().x, 2.0f);
    EXPECT_FLOAT_EQ(object->transform.Position().z, 9.0f);
    Frames(13);
    ASSERT_TRUE(object);  // still shrinking
    EXPECT_GT(object->transform.LocalScale().x, 0.0f);
    Frames(2);  // 60 frames after the first one
    EXPECT_FALSE(object);
  }
}

// It pops up with a bounce, rises at an even pace, and shrinks away easing out.
TEST_F(PlusOneScriptTest, PopsUpRisesEvenlyAndEasesAway) {
  PlusOneScript* p = Spawn({0, 4, 0});
  cw::Ref<cw::SceneObject> object(p->Owner());
  std::vector<float> scale, height;
  for (int k = 0; k < 58 && object; ++k) {
    Frames(1);
    scale.push_back(object->transform.LocalScale().x);
    height.push_back(object->transform.Position().y);
  }
  ASSERT_EQ(scale.size(), 58u);
  EXPECT_TRUE(uitest::FollowsEase({scale.begin(), scale.begin() + 20}, {0.3f, 1.0f, 0.25f, cw::Ease::OutBounce, 0, 2}));
  EXPECT_TRUE(uitest::FollowsEase({height.begin(), height.begin() + 50}, {4.0f, 11.0f, 0.75f, cw::Ease::Linear, 0, 2}));
  EXPECT_TRUE(uitest::FollowsEase({scale.begin() + 40, scale.end()}, {1.0f, 0.0f, 0.25f, cw::Ease::OutQuad, 0, 10}));
}

// The game controller gives each text it spawns its camera rig, which the text faces every frame.
TEST_F(PlusOneScriptTest, FacesTheCameraRigEveryFrame) {
  cw::SceneObject* rig = cw::SceneObject::Create("CameraRig");
  game->cameraManager = rig->AddComponent<CameraManager>();
  game->plusOnePrefab = cw::Assets::Load<cw::Template>("Effects/PlusOne");
  cw::SceneObject* spawned = game->SpawnPlusOne({0, 0, 0});
  ASSERT_NE(spawned, nullptr);
  PlusOneScript* p = spawned->GetComponent<PlusOneScript>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->faceRig.Get(), rig);
  rig->transform.SetEuler(cw::Vec3(30.0f, 20.0f, 0.0f));
  Frames(1);
  const cw::Quat r = rig->transform.Rotation();
  EXPECT_NEAR(glm::dot(p->transform().Forward(), r * cw::kForward), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(p->transform().Up(), r * cw::kUp), 1.0f, 1e-4f);
}

TEST_F(PlusOneScriptTest, TheShippedTemplateShowsPlusOne) {
  auto prefab = cw::Assets::Load<cw::Template>("Effects/PlusOne");
  ASSERT_TRUE(prefab);
  cw::SceneObject* o = prefab->Instantiate(cw::Vec3(1, 4, 2), cw::kIdentity, nullptr);
  auto* script = o->GetComponent<PlusOneScript>();
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(script->textLabel);
  Frames(1);
  EXPECT_EQ(script->textLabel->text, "+1");
}

TEST_F(PlusOneScriptTest, DestroyDelayedRemovesItsObjectAfterTheDelayEvenWhenInactive) {
  cw::SceneObject* o = cw::SceneObject::Create("Temp");
  o->AddComponent<DestroyDelayed>()->delay = 0.5f;
  cw::Ref<cw::SceneObject> ref(o);
  Frames(1);
  o->SetActive(false);
  Frames(28);
  EXPECT_TRUE(ref);
  Frames(3);
  EXPECT_FALSE(ref);
}

}  // namespace
