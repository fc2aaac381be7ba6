#include "app/InputScript.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace cw {

bool InputScript::Load(const std::string& file, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = file + ": " + m;
    return false;
  };
  std::ifstream in(file);
  if (!in) return fail("cannot be read");
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) return fail("is not valid JSON");
  if (!j.is_object() || !j.contains("touches") || !j["touches"].is_array()) {
    return fail("expected {\"touches\": [...]}");
  }
  events_.clear();
  next_ = 0;
  int index = 0;
  for (const auto& e : j["touches"]) {
    std::string where = "touches[" + std::to_string(index++) + "]";
    if (!e.is_object()) return fail(where + ": expected an object");
    auto number = [&](const char* key, double& out) {
      if (!e.contains(key) || !e[key].is_number()) return false;
      out = e[key].get<double>();
      return true;
    };
    Event ev{};
    double at = 0, finger = 0, x = 0, y = 0;
    if (!number("at", at) || at < 0) return fail(where + ".at: expected seconds, 0 or more");
    if (e.contains("finger") && (!number("finger", finger) || finger < 0 || finger > 9)) {
      return fail(where + ".finger: expected a finger number 0 to 9");
    }
    std::string phase = e.value("phase", std::string());
    if (phase == "down") ev.phase = static_cast<int>(TouchPhase::Began);
    else if (phase == "move") ev.phase = static_cast<int>(TouchPhase::Moved);
    else if (phase == "up") ev.phase = static_cast<int>(TouchPhase::Ended);
    else if (phase == "cancel") ev.phase = static_cast<int>(TouchPhase::Canceled);
    else return fail(where + ".phase: expected \"down\", \"move\", \"up\" or \"cancel\", not \"" + phase + "\"");
    if (number("x", x) && number("y", y)) {
      ev.relative = false;
    } else if (number("u", x) && number("v", y)) {
      ev.relative = true;
    } else {
      return fail(where + ": expected \"x\" and \"y\" (pixels) or \"u\" and \"v\" (shares of the screen)");
    }
    ev.at = at;
    ev.finger = static_cast<int>(finger);
    ev.x = static_cast<float>(x);
    ev.y = static_cast<float>(y);
    events_.push_back(ev);
  }
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  return true;
}

void InputScript::Feed(double now) {
  while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
    const Event& e = events_[next_++];
    float x = e.relative ? e.x * static_cast<float>(Screen::Width()) : e.x;
    float y = e.relative ? e.y * static_cast<float>(Screen::Height()) : e.y;
    Input::InjectTouch(e.finger, static_cast<TouchPhase>(e.phase), x, y);
  }
}

}  // namespace cw
