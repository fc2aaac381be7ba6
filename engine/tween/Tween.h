// The tween service: animated changes of a value over a duration with an easing curve, on the game
// clock. A tween reads its start value when it begins (at its first update), writes on every update,
// can loop (restart or back and forth), and runs its completion action when it ends. Killing a tween
// (by target, by identity, or all) never completes it; a tween whose target is gone ends quietly.
//
//   Tween::To<float>([&]{ return speed; }, [&](float v){ speed = v; }, 17.5f, 0.25f).SetId(1000);
//   Tween::LocalMove(hand, {0, 6, 6}, 0.75f).SetEase(Ease::OutCubic).OnComplete([]{ ... });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace cw {

class Object;
class SceneObject;
struct LifeToken;
class TweenSequence;

enum class LoopType { Restart, Yoyo };
enum class RotateSpace { Self, Parent };  // axes a relative turn is taken about

class Tween {
 public:
  virtual ~Tween() = default;

  Tween& SetEase(Ease e) { ease = e; return *this; }
  Tween& SetId(int value) { id = value; return *this; }
  // The target ties the tween to an object: Kill(target) finds it, and it ends quietly when the target goes.
  Tween& SetTarget(const Object* target);
  Tween& SetTarget(const void* key, std::weak_ptr<const void> life);
  // Total plays; -1 loops for ever.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart) { loops = count; loopType = type; return *this; }
  Tween& OnComplete(std::function<void()> action) { onComplete = std::move(action); return *this; }
  Tween& SetDelay(float seconds) { delay = seconds; return *this; }
  Tween& SetUnscaled(bool on) { unscaled = on; return *this; }

  float Duration() const { return duration; }
  int Id() const { return id; }
  const void* TargetKey() const { return targetKey; }
  bool IsActive() const { return !killed; }
  void Kill() { killed = true; }

  // --- The service ---
  template <class T>
  static std::unique_ptr<Tween> Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration);
  template <class T>
  static Tween& To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    return Add(Make<T>(std::move(getter), std::move(setter), end, duration));
  }
  static Tween& Add(std::unique_ptr<Tween> tween);
  static TweenSequence& NewSequence();

  // Transform tweens; their target is the scene object.
  static Tween& Move(SceneObject* o, Vec3 to, float duration);
  static Tween& MoveY(SceneObject* o, float to, float duration);
  static Tween& LocalMove(SceneObject* o, Vec3 to, float duration);
  static Tween& LocalMoveX(SceneObject* o, float to, float duration);
  static Tween& LocalMoveY(SceneObject* o, float to, float duration);
  static Tween& LocalMoveZ(SceneObject* o, float to, float duration);
  static Tween& Scale(SceneObject* o, Vec3 to, float duration);
  static Tween& Scale(SceneObject* o, float to, float duration) { return Scale(o, Vec3(to), duration); }
  // To a local rotation, the shortest way.
  static Tween& LocalRotate(SceneObject* o, Quat to, float duration);
  static Tween& LocalRotate(SceneObject* o, Vec3 toEuler, float duration) { return LocalRotate(o, EulerToQuat(toEuler), duration); }
  // A turn by Euler angles added to the current local rotation, about the object's own or its parent's axes.
  static Tween& LocalRotateBy(SceneObject* o, Vec3 byEuler, float duration, RotateSpace space);
  // Shakes the local position and returns it where it was. `vibrato` shakes per second, `randomness` in
  // degrees (how far each shake's direction may turn from straight back), fadeOut shrinks them to nothing.
  static Tween& ShakeLocalPosition(SceneObject* o, float duration, float strength, int vibrato, float randomness,
                                   bool snapping, bool fadeOut);
  // Moves the local position through the points on a Catmull-Rom curve that starts where the object is
  // when the tween begins, at constant speed (the length is measured with 10 steps per segment).
  static Tween& LocalPath(SceneObject* o, std::vector<Vec3> points, float duration);

  static int Kill(const void* target);  // returns how many were killed
  static int KillId(int id);
  static int KillAll();
  static bool IsActiveId(int id);
  static int CountFor(const void* target);

 protected:
  friend class TweenService;
  friend class TweenSequence;
  virtual void Begin() {}
  virtual void Apply(float easedT) = 0;
  // The value at the end of a play; a sequence overrides it to finish its steps in order.
  virtual void ApplyEnd(bool backwards) { Apply(backwards ? 0.0f : 1.0f); }
  bool TargetGone() const;
  // Advances by dt; returns true when the tween has completed.
  bool Step(float dt);

  float duration = 0.0f;
  Ease ease = kDefaultEase;
  int id = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  float delay = 0.0f;
  bool unscaled = false;
  std::function<void()> onComplete;
  const void* targetKey = nullptr;
  std::shared_ptr<LifeToken> objectLife;  // for scene objects and components
  std::weak_ptr<const void> life;                // for anything else held by shared_ptr
  bool hasLife = false;
  bool begun = false;
  bool killed = false;
  float elapsed = 0.0f;
  int playsDone = 0;
};

// Steps played one after the other; its own duration is the sum of theirs.
class TweenSequence : public Tween {
 public:
  TweenSequence& Append(std::unique_ptr<Tween> step);

 protected:
  void Apply(float easedT) override;
  void ApplyEnd(bool backwards) override;

 private:
  std::vector<std::unique_ptr<Tween>> steps;
  std::vector<float> starts;
  size_t finished = 0;  // steps already brought to their end
};

template <class T>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<T()> g, std::function<void(T)> s, T e, float d) : getter(std::move(g)), setter(std::move(s)), end(e) {
    duration = d;
  }

 protected:
  void Begin() override { start = getter(); }
  void Apply(float t) override;

 private:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T start{};
  T end;
};

template <class T>
void ValueTween<T>::Apply(float t) {
  if constexpr (std::is_same_v<T, Quat>) {
    Quat b = glm::dot(start, end) < 0.0f ? -end : end;
    setter(glm::normalize(glm::slerp(start, b, t)));
  } else if constexpr (std::is_same_v<T, Color>) {
    setter(Color{start.r + (end.r - start.r) * t, start.g + (end.g - start.g) * t, start.b + (end.b - start.b) * t,
                 start.a + (end.a - start.a) * t});
  } else {
    setter(start + (end - start) * t);
  }
}

template <class T>
std::unique_ptr<Tween> Tween::Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  return std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
}

}  // namespace cw
