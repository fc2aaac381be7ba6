// What the autoplay reads of the scene: how far ahead each item is stays true to the item's and the
// path's poses as they change, though the reading keeps places from frame to frame.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/SceneView.h"
#include "engine/path/PathHolder.h"
#include "level/LevelCreator.h"
#include "tests/autoplay/AutoplayFixture.h"

using autoplaytest::AutoplayRun;

namespace {

// The item's distance ahead as the view read it, and as the path gives it now.
struct Ahead {
  float read = 0.0f, now = 0.0f;
};

Ahead AheadOf(cw::autoplay::SceneView& view, const cw::SceneObject* item) {
  Ahead a;
  a.now = view.Path()->ClosestDistance(item->transform.Position()) - view.Runner()->distanceTravelled;
  for (const cw::autoplay::SeenItem& seen : view.Items()) {
    if (seen.object == item) a.read = seen.ahead;
  }
  return a;
}

}  // namespace

TEST(SceneView, ItemsAheadFollowTheItemAndThePath) {
  AutoplayRun run(CW_SOURCE_DIR "/content", 1);
  ASSERT_TRUE(run.Load("Level01"));
  ASSERT_TRUE(run.RunUntil(30.0f, [&] {
    return run.game && run.game->levelCreator && !run.game->levelCreator->IsBuilding() && !run.Events("level_ready").empty();
  }));
  cw::autoplay::SceneView view;
  ASSERT_TRUE(view.Update(cw::Time::unscaledTime()));
  ASSERT_GE(view.Items().size(), 2u);
  cw::SceneObject* item = view.Items()[1].object;  // not the nearest: it has room to come nearer
  cw::PathHolder* path = view.Path();
  const Ahead first = AheadOf(view, item);
  EXPECT_EQ(first.read, first.now);

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"nothing moved", [] {}},
      {"the item moved back along the track", [&] { item->transform.SetPosition(path->PointAtDistance(view.Runner()->distanceTravelled + 5.0f)); }},
      {"the path moved forward", [&] { path->Owner()->transform.SetPosition(path->Owner()->transform.Position() + cw::Vec3(0, 0, 7)); }},
      {"the path changed its shape", [&] {
         std::vector<cw::Vec3> points = path->points;
         for (cw::Vec3& p : points) p.x += 3.0f * std::sin(p.z * 0.05f);
         path->points = points;
         path->MarkChanged();
       }},
  };
  float before = first.read;
  for (const Step& s : steps) {
    s.change();
    ASSERT_TRUE(view.Update(cw::Time::unscaledTime())) << s.what;
    const Ahead a = AheadOf(view, item);
    EXPECT_EQ(a.read, a.now) << s.what;
    if (std::string(s.what) != "nothing moved") {
      EXPECT_NE(a.read, before) << s.what << " left the distance as it was";
    }
    before = a.read;
  }
}
