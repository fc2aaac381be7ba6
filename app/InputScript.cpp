#include "app/InputScript.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/AppFocus.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/ui/UiSystem.h"

namespace cw {

namespace {
constexpr int kPress = -1;
constexpr int kFocusLost = -2;
constexpr int kFocusBack = -3;
}

bool InputScript::ReadEvent(const void* node, bool linesForm, const std::string& where, std::string* error) {
  const auto& e = *static_cast<const nlohmann::json*>(node);
  auto fail = [&](const std::string& m) {
    if (error) *error = file_ + ": " + where + ": " + m;
    return false;
  };
  if (!e.is_object()) return fail("expected an object");
  auto number = [&](const char* key, double& out) {
    if (!e.contains(key) || !e[key].is_number()) return false;
    out = e[key].get<double>();
    return true;
  };
  const char* timeKey = linesForm ? "t" : "at";
  const char* phaseKey = linesForm ? "touch" : "phase";
  Event ev;
  ev.where = where;
  double at = 0, finger = 0, x = 0, y = 0;
  if (!number(timeKey, at) || at < 0) return fail(std::string("\"") + timeKey + "\": expected seconds, 0 or more");
  ev.at = at;
  if (linesForm && e.contains("press")) {
    if (!e["press"].is_string() || e["press"].get<std::string>().empty()) {
      return fail("\"press\": expected the name of a button's scene object");
    }
    ev.phase = kPress;
    ev.button = e["press"].get<std::string>();
    events_.push_back(ev);
    return true;
  }
  if (linesForm && e.contains("focus")) {
    const std::string f = e["focus"].is_string() ? e["focus"].get<std::string>() : "";
    if (f != "lost" && f != "back") return fail("\"focus\": expected \"lost\" or \"back\"");
    ev.phase = f == "lost" ? kFocusLost : kFocusBack;
    events_.push_back(ev);
    return true;
  }
  if (e.contains("finger") && (!number("finger", finger) || finger < 0 || finger > 9)) {
    return fail("\"finger\": expected a finger number 0 to 9");
  }
  std::string phase = e.contains(phaseKey) && e[phaseKey].is_string() ? e[phaseKey].get<std::string>() : "";
  if (phase == "down") ev.phase = static_cast<int>(TouchPhase::Began);
  else if (phase == "move") ev.phase = static_cast<int>(TouchPhase::Moved);
  else if (phase == "up") ev.phase = static_cast<int>(TouchPhase::Ended);
  else if (phase == "cancel") ev.phase = static_cast<int>(TouchPhase::Canceled);
  else {
    return fail(std::string("\"") + phaseKey + "\": expected \"down\", \"move\", \"up\" or \"cancel\"" +
                (linesForm ? " (or a \"press\" or \"focus\")" : "") + ", not \"" + phase + "\"");
  }
  if (number("x", x) && number("y", y)) {
    ev.relative = false;
  } else if (number("u", x) && number("v", y)) {
    ev.relative = true;
  } else {
    return fail("expected \"x\" and \"y\" (pixels) or \"u\" and \"v\" (shares of the screen)");
  }
  ev.finger = static_cast<int>(finger);
  ev.x = static_cast<float>(x);
  ev.y = static_cast<float>(y);
  events_.push_back(ev);
  return true;
}

bool InputScript::Load(const std::string& file, std::string* error) {
  file_ = file;
  events_.clear();
  next_ = 0;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    if (error) *error = file + ": is a folder, not a file of touches";
    return false;
  }
  std::ifstream in(file);
  if (!in) {
    if (error) *error = file + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();

  nlohmann::json whole = nlohmann::json::parse(text, nullptr, false);
  if (!whole.is_discarded() && whole.is_object() && whole.contains("touches")) {
    if (!whole["touches"].is_array()) {
      if (error) *error = file + ": \"touches\": expected a list of events";
      return false;
    }
    int index = 0;
    for (const auto& e : whole["touches"]) {
      if (!ReadEvent(&e, false, "touches[" + std::to_string(index++) + "]", error)) return false;
    }
  } else {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos || line[first] == '#') continue;
      nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
      std::string where = "line " + std::to_string(number);
      if (e.is_discarded()) {
        if (error) *error = file + ": " + where + ": is not valid JSON";
        return false;
      }
      if (!ReadEvent(&e, true, where, error)) return false;
    }
  }
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  return true;
}

bool InputScript::Feed(double now, std::string* error) {
  while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
    const Event& e = events_[next_++];
    if (e.phase == kPress) {
      World* world = World::Current();
      UiSystem* ui = world ? world->GetSystem<UiSystem>() : nullptr;
      if (!ui || !ui->Press(e.button)) {
        if (error) {
          *error = file_ + ": " + e.where + ": no active, interactable button named \"" + e.button + "\" at " +
                   std::to_string(now) + " s";
        }
        return false;
      }
      continue;
    }
    if (e.phase == kFocusLost || e.phase == kFocusBack) {
      if (e.phase == kFocusLost) AppFocus::Lose("script");
      else AppFocus::Gain("script");
      continue;
    }
    float x = e.relative ? e.x * static_cast<float>(Screen::Width()) : e.x;
    float y = e.relative ? e.y * static_cast<float>(Screen::Height()) : e.y;
    Input::InjectTouch(e.finger, static_cast<TouchPhase>(e.phase), x, y);
  }
  return true;
}

}  // namespace cw
