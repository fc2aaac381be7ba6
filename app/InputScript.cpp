/*
 * Reads a script of touches, button presses and focus changes, and plays it against the run's
 * clock. Load tells the two file forms apart and passes each entry to ReadEvent, which checks it
 * and appends an Event; the list is then sorted by time. Feed walks that list with next_, sending
 * touches to Input, presses to the UiSystem and focus changes to AppFocus. next_ moves forward
 * until Load resets it, so a script plays once per Load, and Feed has to be called with times that
 * do not go back.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/ContentJson.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/ui/UiSystem.h"

namespace cw {

namespace {
// These share Event::phase with the TouchPhase values and must differ from all of them. Feed
// handles them before it casts phase to TouchPhase.
constexpr int kPress = -1;
constexpr int kFocusLost = -2;
constexpr int kFocusBack = -3;

// The first line that is neither blank nor a comment, or npos.
size_t FirstEntryLine(const std::string& text, std::string& line) {
  // Leaves the entry in line and returns its number counted from 1. A line holding nothing but a
  // carriage return counts as blank, so files with Windows line ends work.
  std::istringstream lines(text);
  size_t number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') return number;
  }
  return std::string::npos;
}
}  // namespace

// node must point to an nlohmann::json; passing it as void keeps that type out of the header. An
// entry that fails adds nothing to events_. Load sets file_ beforehand, because the messages start
// with it.
bool InputScript::ReadEvent(const void* node, bool linesForm, const std::string& where, std::string* error) {
  const auto& e = *static_cast<const nlohmann::json*>(node);
  auto fail = [&](const std::string& m) {
    if (error) *error = file_ + ": " + where + ": " + m;
    return false;
  };
  if (!e.is_object()) return fail("expected an object");
  auto number = [&](const char* key, double& out) {
    const nlohmann::json* v = ContentJson::Find(e, key);
    if (!v || !v->is_number()) return false;
    out = v->get<double>();
    return std::isfinite(out);
  };
  // Screen positions are floats: a number past float range is no position.
  auto position = [&](const char* a, const char* b, float& x, float& y) {
    const nlohmann::json* va = ContentJson::Find(e, a);
    const nlohmann::json* vb = ContentJson::Find(e, b);
    return va && vb && ContentJson::Float(*va, x) && ContentJson::Float(*vb, y);
  };
  const char* timeKey = linesForm ? "t" : "at";
  const char* phaseKey = linesForm ? "touch" : "phase";
  Event ev;
  ev.where = where;
  double at = 0, finger = 0;
  if (!number(timeKey, at) || at < 0) return fail(std::string("\"") + timeKey + "\": expected seconds, 0 or more");
  ev.at = at;
  // Presses and focus changes belong to the line form alone. They return before the finger and
  // position are read, so those keys are not needed with them.
  if (linesForm && ContentJson::Find(e, "press")) {
    const std::string_view button = ContentJson::String(e, "press");
    if (button.empty()) return fail("\"press\": expected the name of a button's scene object");
    ev.phase = kPress;
    // Assigning to the std::string copies the name, so the event outlives the parsed entry, which
    // Load drops after each line.
    ev.button = button;
    events_.push_back(ev);
    return true;
  }
  if (linesForm && ContentJson::Find(e, "focus")) {
    const std::string_view f = ContentJson::String(e, "focus");
    if (f != "lost" && f != "back") return fail("\"focus\": expected \"lost\" or \"back\"");
    ev.phase = f == "lost" ? kFocusLost : kFocusBack;
    events_.push_back(ev);
    return true;
  }
  // A missing finger means finger 0; one that is present but not a number from 0 to 9 is an error.
  if (ContentJson::Find(e, "finger") && (!number("finger", finger) || finger < 0 || finger > 9)) {
    return fail("\"finger\": expected a finger number 0 to 9");
  }
  const std::string_view phase = ContentJson::String(e, phaseKey);
  if (phase == "down") ev.phase = static_cast<int>(TouchPhase::Began);
  else if (phase == "move") ev.phase = static_cast<int>(TouchPhase::Moved);
  else if (phase == "up") ev.phase = static_cast<int>(TouchPhase::Ended);
  else if (phase == "cancel") ev.phase = static_cast<int>(TouchPhase::Canceled);
  else {
    const nlohmann::json* given = ContentJson::Find(e, phaseKey);
    return fail(std::string("\"") + phaseKey + "\": expected \"down\", \"move\", \"up\" or \"cancel\"" +
                (linesForm ? " (or a \"press\" or \"focus\")" : "") + ", not " +
                (given ? ContentJson::Excerpt(*given) : std::string("nothing")));
  }
  // Pixels win when an entry has both pairs. An incomplete x and y pair falls through to u and v,
  // which overwrite whatever was stored.
  if (position("x", "y", ev.x, ev.y)) {
    ev.relative = false;
  } else if (position("u", "v", ev.x, ev.y)) {
    ev.relative = true;
  } else {
    return fail("expected \"x\" and \"y\" (pixels) or \"u\" and \"v\" (shares of the screen)");
  }
  ev.finger = static_cast<int>(finger);
  events_.push_back(ev);
  return true;
}

// On failure the events read so far stay in the list unsorted, so do not call Feed after false.
bool InputScript::Load(const std::string& file, std::string* error) {
  file_ = file;
  events_.clear();
  next_ = 0;
  std::error_code ec;
  // On some systems a folder opens as a stream without an error and would then read as an empty
  // script.
  if (std::filesystem::is_directory(file, ec)) {
    if (error) *error = file + ": is a folder, not a file of touches";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();

  nlohmann::json whole;
  std::string wholeError;
  // Failing here is normal for the line form, as several objects in a row are not one JSON value.
  // A file with a single event line does parse, but has no "touches" and so is read as lines too.
  const bool parsed = ContentJson::Parse(text, whole, wholeError);
  if (const nlohmann::json* touches = parsed ? ContentJson::Find(whole, "touches") : nullptr) {
    if (!touches->is_array()) {
      if (error) *error = file + ": \"touches\": expected a list of events";
      return false;
    }
    int index = 0;
    for (const auto& e : *touches) {
      if (!ReadEvent(&e, false, "touches[" + std::to_string(index++) + "]", error)) return false;
    }
  } else {
    // One object spread over several lines that is not valid JSON: the parser's own line and column say
    // more than "line 1" would.
    std::string firstLine, lineError;
    nlohmann::json firstEntry;
    if (!parsed && FirstEntryLine(text, firstLine) != std::string::npos &&
        !ContentJson::Parse(firstLine, firstEntry, lineError) && text.find('\n') != std::string::npos &&
        firstLine.find('{') != std::string::npos && firstLine.find('}') == std::string::npos) {
      if (error) *error = file + ": " + wholeError;
      return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos || line[first] == '#') continue;
      nlohmann::json e;
      std::string why;
      const std::string where = "line " + std::to_string(number);
      if (!ContentJson::Parse(line, e, why)) {
        if (error) *error = file + ": " + where + ": is not valid JSON (" + why + ")";
        return false;
      }
      if (!ReadEvent(&e, true, where, error)) return false;
    }
  }
  // A stable sort keeps file order among equal times, so a down and an up both at 1.0 are not
  // swapped.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  return true;
}
bool InputScript::Feed(double now, std::string* error) {
  // Everything due goes out in this one call, so a long frame may deliver several events together.
  // The 1e-9 keeps rounding in the summed clock from delaying an event by a frame.
  while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
    // next_ moves on before the event is acted on, so a press that fails is not tried again by a
    // later call.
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
    // Shares become pixels when the event is played, not when it is loaded, so they follow the
    // screen size of that moment: u 0.5 on a width of 540 gives x 270.
    float x = e.relative ? e.x * static_cast<float>(Screen::Width()) : e.x;
    float y = e.relative ? e.y * static_cast<float>(Screen::Height()) : e.y;
    Input::InjectTouch(e.finger, static_cast<TouchPhase>(e.phase), x, y);
  }
  return true;
}

}  // namespace cw
