// The trace lines of the game's events: the trace hears every event first and writes it under the
// name it has always had, so a run's trace reads the same whoever announced what.
#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "events/GameEvents.h"

namespace {

template <class E, class F>
void Trace(F write) {
  cw::EventChannel<E>::SubscribeForRun([write](const E& e) {
    if (cw::Trace::Enabled()) write(e);
  });
}

nlohmann::json Optional(const std::optional<std::string>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
nlohmann::json Optional(const std::optional<int64_t>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

bool Subscribe() {
  Trace<ScoreEarned>([](const auto& e) { cw::Trace::Write("score", {{"amount", e.amount}, {"total", e.total}}); });
  Trace<LevelBuildStarted>([](const auto& e) {
    cw::Trace::Write("level_build_started", {{"name", Optional(e.name)}, {"level", e.level}});
  });
  Trace<LevelReady>([](const auto& e) {
    cw::Trace::Write("level_ready", {{"name", e.name}, {"level", e.level}, {"items", e.items}});
  });
  Trace<LevelBuildBusy>([](const auto& e) { cw::Trace::Write("level_build_busy", {{"name", e.name}}); });
  Trace<LevelMissing>([](const auto& e) {
    cw::Trace::Write("level_missing", {{"name", e.name}, {"path", e.path}, {"level", e.level}});
  });
  Trace<LevelSkipped>([](const auto& e) {
    cw::Trace::Write("level_skipped", {{"name", e.name}, {"next", e.next}, {"level", e.level}});
  });
  Trace<ScreenShown>([](const auto& e) { cw::Trace::Write("screen", {{"name", e.name}}); });
  Trace<VibrateSwitched>([](const auto& e) { cw::Trace::Write("vibrate_switch", {{"off", e.off}}); });
  Trace<SoundSwitched>([](const auto& e) { cw::Trace::Write("sound_switch", {{"off", e.off}}); });
  Trace<RunnerDied>([](const auto& e) {
    if (e.object.empty()) cw::Trace::Write("runner_died", {{"cause", e.cause}});
    else cw::Trace::Write("runner_died", {{"cause", e.cause}, {"object", e.object}, {"speed", e.speed}});
  });
  Trace<CheckpointReached>([](const auto& e) {
    cw::Trace::Write("checkpoint", {{"object", e.object}, {"phase", e.phase}});
  });
  Trace<PieceKnocked>([](const auto& e) {
    cw::Trace::Write("score_source", {{"amount", e.amount}, {"object", e.object}, {"tag", e.tag}});
  });
  Trace<PlankLocked>([](const auto& e) {
    cw::Trace::Write("score_source", {{"amount", e.amount}, {"object", e.object}, {"tag", e.tag}});
  });
  // A gap switch (the lever, each of the two buttons) pays as it lays its bridge.
  Trace<BridgeLaid>([](const auto& e) {
    cw::Trace::Write("score_source", {{"amount", e.amount}, {"object", e.object}, {"tag", e.tag}});
  });
  Trace<ClubGrabbed>([](const auto& e) { cw::Trace::Write("grabbed", {{"object", e.object}}); });
  Trace<ClubReleased>([](const auto& e) { cw::Trace::Write("released", {{"object", e.object}}); });
  Trace<GapCut>([](const auto& e) {
    cw::Trace::Write("gap_cut", {{"item", e.item}, {"at", {e.at.x, e.at.y, e.at.z}}});
  });
  Trace<GapRemoved>([](const auto& e) {
    cw::Trace::Write("gap_removed", {{"item", e.item}, {"groundFound", e.groundFound}});
  });
  Trace<FinishLineCrossed>([](const auto& e) { cw::Trace::Write("hit_checkers", {{"speed", e.speed}}); });
  Trace<EndSlideStarted>([](const auto& e) {
    cw::Trace::Write("end_slide", {{"fill", e.fill}, {"startZ", e.startZ}, {"endZ", e.endZ}, {"time", e.time}});
  });
  Trace<WallBroken>([](const auto& e) {
    cw::Trace::Write("wall_broken",
                     {{"object", e.object}, {"force", e.force}, {"radius", e.radius}, {"multiplier", e.multiplier}});
  });
  Trace<EndGesture>([](const auto& e) { cw::Trace::Write("end_gesture", {{"gesture", e.gesture}}); });
  Trace<CountUpFinished>([](const auto& e) {
    cw::Trace::Write("countup", {{"target", e.target}, {"first", Optional(e.first)}, {"last", Optional(e.last)}});
  });
  return true;
}

}  // namespace

// Subscribed once for the run by the game's registration (game_modules/GameTypes.cpp): a static
// initialiser here would be dropped with this object from the game's static library.
void cwRegisterEvents_GameTrace() {
  static const bool subscribed = Subscribe();
  (void)subscribed;
}
