/*
 * Animates scene object transforms, and sequences of tweens, over time. The static factories build
 * a concrete tween and hand it to the live service, or to an idle one when there is none. On each
 * Advance the service drops tweens whose target is gone and calls Step on the rest, which uses up
 * the delay, runs Begin once to capture the start, and passes an eased fraction to Apply. The
 * service's kill calls only set flags, and Advance erases flagged tweens after its pass, so
 * callbacks may kill or add tweens while the list is walked. A sequence drives its steps' Begin
 * and Apply itself, without Step.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenService.h"

namespace cw {

namespace {

TweenService* liveService = nullptr;

// Kill calls and queries come through here too, so they also log the error when no service is
// live. The idle service is static, which keeps the reference returned by Add valid for chained
// setters.
TweenService& Service() {
  if (liveService) return *liveService;
  static TweenService idle(false);  // never advanced: tweens made with no world do nothing
  static bool reported = false;
  if (!reported) {
    Log::Error("tween", "used with no world; the tween never runs");
    reported = true;
  }
  return idle;
}

// A tween that reads and writes part of a scene object's transform.
class TransformTween : public Tween {
 public:
  TransformTween(SceneObject* o, float d) : object(o) {
    duration = d;
    SetTarget(o);
  }

 protected:
  SceneObject* Obj() const { return object.Get(); }
  Ref<SceneObject> object;
};

// Begin captures the start when the tween first runs, not when it is created, so a delayed tween
// sets off from wherever the object is by then.
class Vec3PropertyTween : public TransformTween {
 public:
  enum class What { Position, LocalPosition, LocalScale };
  // mask: which axes change (1 x, 2 y, 4 z)
  Vec3PropertyTween(SceneObject* o, What what, Vec3 to, int mask, float d) : TransformTween(o, d), what(what), end(to), mask(mask) {}

 protected:
  Vec3 Read() const {
    SceneObject* o = Obj();
    if (!o) return Vec3(0.0f);
    switch (what) {
      case What::Position: return o->transform.Position();
      case What::LocalPosition: return o->transform.LocalPosition();
      default: return o->transform.LocalScale();
    }
  }
  void Begin() override { start = Read(); }
  void Apply(float t) override {
    SceneObject* o = Obj();
    if (!o) return;
    // Reads the current value again on every update so that axes outside the mask keep what other
    // code wrote. An x tween and a y tween can therefore run on one object together.
    Vec3 v = Read();
    Vec3 target = start + (end - start) * t;
    if (mask & 1) v.x = target.x;
    if (mask & 2) v.y = target.y;
    if (mask & 4) v.z = target.z;
    switch (what) {
      case What::Position: o->transform.SetPosition(v); break;
      case What::LocalPosition: o->transform.SetLocalPosition(v); break;
      default: o->transform.SetLocalScale(v); break;
    }
  }

 private:
  What what;
  Vec3 start{0.0f}, end;
  int mask;
};

class RotateTween : public TransformTween {
 public:
  RotateTween(SceneObject* o, Quat to, float d) : TransformTween(o, d), end(to) {}

 protected:
  void Begin() override {
    if (SceneObject* o = Obj()) start = o->transform.LocalRotation();
    // A quaternion and its negation are the same rotation. Choosing the sign that gives a
    // non-negative dot product with the start keeps the arc to 180 degrees at most.
    if (glm::dot(start, end) < 0.0f) end = -end;  // the shortest way
  }
  void Apply(float t) override {
    if (SceneObject* o = Obj()) o->transform.SetLocalRotation(glm::normalize(glm::slerp(start, end, t)));
  }

 private:
  Quat start{1, 0, 0, 0}, end;
};

// Every pose is computed from the captured start and a fraction of the whole angle about one fixed
// axis, so rounding does not build up from frame to frame.
class RotateByTween : public TransformTween {
 public:
  RotateByTween(SceneObject* o, Vec3 byEuler, float d, RotateSpace space) : TransformTween(o, d), space(space) {
    Quat q = EulerToQuat(byEuler);
    // Single-axis turns keep their full angle (a turn past 180 degrees still goes the stated way).
    int axes = (byEuler.x != 0.0f) + (byEuler.y != 0.0f) + (byEuler.z != 0.0f);
    if (axes == 1) {
      axis = byEuler.x != 0.0f ? kRight : (byEuler.y != 0.0f ? kUp : kForward);
      // The other two components are zero, so the sum is the one angle with its sign. For (0, 450,
      // 0) this keeps one and a quarter turns about kUp, which a quaternion alone could not tell
      // from 90 degrees.
      angle = glm::radians(byEuler.x + byEuler.y + byEuler.z);
    } else {
      angle = glm::angle(q);
      // A turn of almost nothing has no meaningful axis, so a fixed one is used. Three zero angles
      // also end up here.
      axis = angle > 1e-6f ? glm::axis(q) : kUp;
    }
  }

 protected:
  void Begin() override {
    if (SceneObject* o = Obj()) start = o->transform.LocalRotation();
  }
  void Apply(float t) override {
    SceneObject* o = Obj();
    if (!o) return;
    Quat turn = glm::angleAxis(angle * t, axis);
    // Multiplying on the right turns about the object's own axes as they stood at the start; on
    // the left, about the parent's axes.
    o->transform.SetLocalRotation(space == RotateSpace::Self ? start * turn : turn * start);
  }

 private:
  RotateSpace space;
  Vec3 axis{0, 1, 0};
  float angle = 0.0f;
  Quat start{1, 0, 0, 0};
};

// Effects use their own generator so that they never shift the game's shared random draws.
uint64_t effectSeed = 0x853C49E6748FEA9Bull;
// An xorshift step, whose state must never be zero or it would stay zero. The top 24 bits divided
// by 2^24 give a value from 0 up to but not including 1, which a float holds exactly.
float EffectRandom() {
  effectSeed ^= effectSeed << 13;
  effectSeed ^= effectSeed >> 7;
  effectSeed ^= effectSeed << 17;
  return static_cast<float>(effectSeed >> 40) / 16777216.0f;
}

// Begin lays out a list of offsets around the starting local position, and Apply moves in straight
// lines from one to the next. The ease is linear so that the shakes are evenly spaced unless
// SetEase changes it.
class ShakeTween : public TransformTween {
 public:
  ShakeTween(SceneObject* o, float d, float strength, int vibrato, float randomness, bool snapping, bool fadeOut)
      : TransformTween(o, d), strength(strength), vibrato(vibrato), randomness(randomness), snapping(snapping), fadeOut(fadeOut) {
    ease = Ease::Linear;
  }

 protected:
  void Begin() override {
    if (SceneObject* o = Obj()) origin = o->transform.LocalPosition();
    // One offset per shake: vibrato 10 over 0.5 seconds gives 5. The minimum of 2 leaves room for
    // one shake and the closing zero, and keeps n - 1 from being zero in the fade below.
    int n = std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
    offsets.assign(static_cast<size_t>(n), Vec3(0.0f));
    Vec3 dir = SafeNormalize(Vec3(EffectRandom() - 0.5f, EffectRandom() - 0.5f, EffectRandom() - 0.5f), kRight);
    for (int i = 0; i < n - 1; ++i) {
      // Each shake heads roughly back the other way, turned by up to `randomness` degrees.
      Vec3 perp = SafeNormalize(glm::cross(dir, Vec3(EffectRandom() - 0.5f, EffectRandom() - 0.5f, EffectRandom() - 0.5f)), kUp);
      float turn = glm::radians((EffectRandom() * 2.0f - 1.0f) * randomness);
      dir = glm::angleAxis(turn, perp) * -dir;
      // With n = 5 the fade gives 1, 0.75, 0.5 and 0.25, and the closing zero offset completes the
      // series.
      float scale = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
      offsets[static_cast<size_t>(i)] = dir * strength * scale;
    }
    offsets.back() = Vec3(0.0f);  // ends where it began
  }
  void Apply(float t) override {
    SceneObject* o = Obj();
    if (!o || offsets.empty()) return;
    float s = t * static_cast<float>(offsets.size());
    // With 5 offsets, t = 0.5 gives s = 2.5, so the position is halfway from offsets[1] to
    // offsets[2]. At t = 1, s equals the size, and the clamp keeps the index on the last entry.
    size_t i = std::min(static_cast<size_t>(s), offsets.size() - 1);
    float f = s - static_cast<float>(i);
    Vec3 from = i == 0 ? Vec3(0.0f) : offsets[i - 1];
    Vec3 p = origin + from + (offsets[i] - from) * std::min(f, 1.0f);
    if (t >= 1.0f) p = origin;
    if (snapping) p = glm::round(p);
    o->transform.SetLocalPosition(p);
  }

 private:
  float strength;
  int vibrato;
  float randomness;
  bool snapping, fadeOut;
  Vec3 origin{0.0f};
  std::vector<Vec3> offsets;
};

// Apply turns the eased fraction into a distance, looks that up in the table built by Begin, and
// evaluates the curve there. Even steps of the curve parameter would speed up on long segments and
// slow down on short ones.
class PathTween : public TransformTween {
 public:
  PathTween(SceneObject* o, std::vector<Vec3> pts, float d) : TransformTween(o, d), waypoints(std::move(pts)) { ease = Ease::Linear; }

 protected:
  void Begin() override {
    points.clear();
    if (SceneObject* o = Obj()) points.push_back(o->transform.LocalPosition());
    for (const Vec3& p : waypoints) points.push_back(p);
    // Arc length table: 10 steps per segment.
    lengths.assign(1, 0.0f);
    Vec3 prev = points.empty() ? Vec3(0.0f) : points[0];
    for (size_t s = 0; s + 1 < points.size(); ++s) {
      for (int k = 1; k <= kSteps; ++k) {
        Vec3 p = At(s, static_cast<float>(k) / kSteps);
        lengths.push_back(lengths.back() + glm::length(p - prev));
        prev = p;
      }
    }
  }
  void Apply(float t) override {
    SceneObject* o = Obj();
    if (!o || points.size() < 2) return;
    float target = Clamp01(t) * lengths.back();
    // Finds the first table entry at or beyond the target distance; the clamps below make sure it
    // has a predecessor to interpolate from.
    size_t idx = static_cast<size_t>(std::lower_bound(lengths.begin(), lengths.end(), target) - lengths.begin());
    if (idx == 0) idx = 1;
    if (idx >= lengths.size()) idx = lengths.size() - 1;
    float a = lengths[idx - 1], b = lengths[idx];
    float f = b > a ? (target - a) / (b - a) : 0.0f;
    // Entry idx lies idx / 10 segments along the curve. With idx = 14 and f = 0.5, u is 1.35,
    // which is segment 1 at 0.35. At the very end u equals the segment count, so seg is held to
    // the last segment and the local parameter becomes 1.
    float u = (static_cast<float>(idx - 1) + f) / kSteps;  // segment-space parameter
    size_t seg = std::min(static_cast<size_t>(u), points.size() - 2);
    o->transform.SetLocalPosition(At(seg, u - static_cast<float>(seg)));
  }

 private:
  static constexpr int kSteps = 10;
  // The curve needs a neighbour on each side of a segment. Past either end one is made by
  // mirroring the inner point through the end point, which takes at least two points.
  Vec3 P(long i) const {
    long n = static_cast<long>(points.size());
    if (i < 0) return points[0] * 2.0f - points[1];
    if (i >= n) return points[static_cast<size_t>(n - 1)] * 2.0f - points[static_cast<size_t>(n - 2)];
    return points[static_cast<size_t>(i)];
  }
  Vec3 At(size_t seg, float t) const {
    long s = static_cast<long>(seg);
    Vec3 p0 = P(s - 1), p1 = P(s), p2 = P(s + 1), p3 = P(s + 2);
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
  }
  std::vector<Vec3> waypoints, points;
  std::vector<float> lengths;
};

}  // namespace

Tween& Tween::SetTarget(const Object* target) {
  targetKey = target;
  // The tween shares the life token, so TargetGone can ask the token about the object without
  // touching the object itself.
  objectLife = target ? target->Token() : nullptr;
  return *this;
}

Tween& Tween::SetTarget(const void* key, std::weak_ptr<const void> l) {
  targetKey = key;
  life = std::move(l);
  hasLife = true;
  return *this;
}

bool Tween::TargetGone() const {
  if (objectLife && !objectLife->target) return true;
  // An empty weak_ptr also counts as expired, so hasLife is what separates a tween given no
  // lifetime from one whose owner has gone.
  return hasLife && life.expired();
}

bool Tween::Step(float dt) {
  if (delay > 0.0f) {
    delay -= dt;
    if (delay > 0.0f) return false;
    // Time left over after the delay goes into the play: a delay of 0.1 with dt = 0.25 leaves
    // 0.15, so the start does not slip to a frame boundary.
    dt = -delay;
    delay = 0.0f;
  }
  if (!begun) {
    begun = true;
    Begin();
  }
  if (duration <= 0.0f) {
    ApplyEnd(false);
    return true;
  }
  elapsed += dt;
  // A long frame can cover several plays. With duration 1, endless loops and elapsed 2.5, two
  // plays are counted and 0.5 carries over. In Yoyo the odd-numbered plays, counting from 0, run
  // backwards, so two loops end on the start value.
  while (elapsed >= duration) {
    bool backwards = loopType == LoopType::Yoyo && (playsDone % 2 == 1);
    if (loops >= 0 && playsDone + 1 >= loops) {
      ApplyEnd(backwards);
      return true;
    }
    elapsed -= duration;
    ++playsDone;
    if (loopType == LoopType::Restart) ApplyEnd(false);
  }
  float t = elapsed / duration;
  bool backwards = loopType == LoopType::Yoyo && (playsDone % 2 == 1);
  Apply(Evaluate(ease, backwards ? 1.0f - t : t));
  return false;
}

Tween& Tween::Add(std::unique_ptr<Tween> tween) { return Service().Add(std::move(tween)); }

TweenSequence& Tween::NewSequence() {
  auto seq = std::make_unique<TweenSequence>();
  // Linear keeps the sequence's clock true to real time; each step still applies its own ease.
  seq->ease = Ease::Linear;
  return static_cast<TweenSequence&>(Service().Add(std::move(seq)));
}

Tween& Tween::Move(SceneObject* o, Vec3 to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::Position, to, 7, d));
}
Tween& Tween::MoveY(SceneObject* o, float to, float d) {
  // The zeros for x and z are never written, because mask 2 selects y alone.
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::Position, Vec3(0, to, 0), 2, d));
}
Tween& Tween::LocalMove(SceneObject* o, Vec3 to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::LocalPosition, to, 7, d));
}
Tween& Tween::LocalMoveX(SceneObject* o, float to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::LocalPosition, Vec3(to, 0, 0), 1, d));
}
Tween& Tween::LocalMoveY(SceneObject* o, float to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::LocalPosition, Vec3(0, to, 0), 2, d));
}
Tween& Tween::LocalMoveZ(SceneObject* o, float to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::LocalPosition, Vec3(0, 0, to), 4, d));
}
Tween& Tween::Scale(SceneObject* o, Vec3 to, float d) {
  return Add(std::make_unique<Vec3PropertyTween>(o, Vec3PropertyTween::What::LocalScale, to, 7, d));
}
Tween& Tween::LocalRotate(SceneObject* o, Quat to, float d) { return Add(std::make_unique<RotateTween>(o, to, d)); }
Tween& Tween::LocalRotateBy(SceneObject* o, Vec3 by, float d, RotateSpace space) {
  return Add(std::make_unique<RotateByTween>(o, by, d, space));
}
Tween& Tween::ShakeLocalPosition(SceneObject* o, float d, float strength, int vibrato, float randomness, bool snapping,
                                 bool fadeOut) {
  return Add(std::make_unique<ShakeTween>(o, d, strength, vibrato, randomness, snapping, fadeOut));
}
Tween& Tween::LocalPath(SceneObject* o, std::vector<Vec3> points, float d) {
  return Add(std::make_unique<PathTween>(o, std::move(points), d));
}

int Tween::Kill(const void* target) { return Service().Kill(target); }
int Tween::KillId(int id) { return Service().KillId(id); }
int Tween::KillAll() { return Service().KillAll(); }
bool Tween::IsActiveId(int id) { return Service().IsActiveId(id); }
int Tween::CountFor(const void* target) { return Service().CountFor(target); }

TweenSequence& TweenSequence::Append(std::unique_ptr<Tween> step) {
  // The running total before this step is its start: durations 0.5 and 0.25 give starts 0 and 0.5
  // and a total of 0.75.
  starts.push_back(duration);
  duration += std::max(0.0f, step->Duration());
  steps.push_back(std::move(step));
  return *this;
}

void TweenSequence::Apply(float t) {
  float time = t * duration;
  if (time < (starts.empty() ? 0.0f : starts[0]) || finished > steps.size()) finished = 0;
  // Steps are visited in order, and each one passed is begun and ended before the next begins, so
  // a later step reads its start from what the earlier one left, even when one frame skips a whole
  // step. At time 0.6 with durations 0.5 and 0.25, the first is ended and the second is at 0.4.
  for (size_t i = 0; i < steps.size(); ++i) {
    Tween& s = *steps[i];
    float end = starts[i] + s.Duration();
    if (time >= end) {
      if (i >= finished) {
        if (!s.begun) {
          s.begun = true;
          s.Begin();
        }
        s.ApplyEnd(false);
        finished = i + 1;
        if (s.onComplete) s.onComplete();
      }
      continue;
    }
    if (time >= starts[i]) {
      if (!s.begun) {
        s.begun = true;
        s.Begin();
      }
      float local = s.Duration() > 0.0f ? (time - starts[i]) / s.Duration() : 1.0f;
      s.Apply(Evaluate(s.ease, local));
    }
    break;
  }
}

void TweenSequence::ApplyEnd(bool) { Apply(1.0f); }

// ---- TweenService ----

TweenService::TweenService(bool live) : live(live) {
  if (live) {
    // Remembers the service it displaces: with A live and then B created, destroying B makes A
    // live again.
    previousLive = liveService;
    liveService = this;
  }
}

TweenService::~TweenService() {
  if (live && liveService == this) liveService = previousLive;
}

TweenService* TweenService::Live() { return liveService; }

Tween& TweenService::Add(std::unique_ptr<Tween> tween) {
  tweens.push_back(std::move(tween));
  return *tweens.back();
}

void TweenService::Advance(float dt, float unscaledDt) {
  size_t n = tweens.size();  // tweens added during this pass start next frame
  for (size_t i = 0; i < n; ++i) {
    Tween* t = tweens[i].get();
    if (t->killed) continue;
    if (t->TargetGone()) {
      t->killed = true;
      ++killedCount;
      continue;
    }
    if (t->Step(t->unscaled ? unscaledDt : dt)) {
      // A setter run by Step may have killed this tween, and a killed tween must not complete. The
      // flag is set before the action runs, so a Kill inside the action does not count this tween
      // again.
      if (!t->killed) {
        t->killed = true;
        ++killedCount;
        if (t->onComplete) {
          auto action = std::move(t->onComplete);
          action();  // may add or kill tweens; `tweens` may grow, so `t` is not used after this
        }
      }
    }
  }
  if (killedCount > 0) {
    std::erase_if(tweens, [](const std::unique_ptr<Tween>& t) { return t->killed; });
    killedCount = 0;
  }
}

// Matches by address alone and skips tweens already flagged, so the result counts new kills only.
// A null target matches the tweens that have no target key.
int TweenService::Kill(const void* target) {
  int n = 0;
  for (auto& t : tweens) {
    if (!t->killed && t->targetKey == target) {
      t->killed = true;
      ++killedCount;
      ++n;
    }
  }
  return n;
}

// Tweens that were never given an id have id 0, so passing 0 matches all of those.
int TweenService::KillId(int id) {
  int n = 0;
  for (auto& t : tweens) {
    if (!t->killed && t->id == id) {
      t->killed = true;
      ++killedCount;
      ++n;
    }
  }
  return n;
}

int TweenService::KillAll() {
  int n = 0;
  for (auto& t : tweens) {
    if (!t->killed) {
      t->killed = true;
      ++killedCount;
      ++n;
    }
  }
  return n;
}

bool TweenService::IsActiveId(int id) const {
  for (const auto& t : tweens) {
    if (!t->killed && t->id == id) return true;
  }
  return false;
}

int TweenService::CountFor(const void* target) const {
  int n = 0;
  for (const auto& t : tweens) {
    if (!t->killed && t->targetKey == target) ++n;
  }
  return n;
}

size_t TweenService::ActiveCount() const {
  size_t n = 0;
  for (const auto& t : tweens) n += !t->killed;
  return n;
}

}  // namespace cw
