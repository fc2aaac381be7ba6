/*
 * Turns the argument list into an AppOptions or one error message, and holds the help text.
 * ParseCommandLine walks the arguments from left to right, offering each to the display options
 * first and then to its own chain of names. Number values go through two strict readers that
 * accept a string only when the whole of it is a number. The first error is kept and ends the
 * walk, and the display options are validated once the line has been read without one. Nothing
 * here prints or exits; that is left to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "autoplay/HumanLimits.h"

namespace cw {

namespace {

// The end pointer has to reach the terminator, so "1.5s" is refused, and isfinite refuses "inf"
// and "nan", which strtod itself accepts. out may be written even when the result is false, so
// read it only after true.
bool ParseDouble(const std::string& text, double& out) {
  // strtod converts nothing from an empty string and leaves end on the terminator, which would
  // otherwise pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// from_chars takes no leading space or plus sign, and a minus sign only for signed types: "-1"
// fails for the unsigned seed but parses for --frames, which tests the sign itself. A number too
// large for Int comes back as an error in ec, and "12x" fails because ptr stops short of the end.
template <class Int>
bool ParseInt(const std::string& text, Int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// The names, defaults and limits in this text are written out by hand, such as 0.0001 for
// kMinFixedDt, so change them together with the parser.
const char* UsageText() {
  return R"(usage: clearway [options]

Plays Clearway in a window (540x960 portrait unless told otherwise).

Display:
  --window WxH          window size in points (default 540x960, or as the window was last left)
  --offscreen           render without a visible window
  --headless            no window and no rendering at all (tests, tools)
  --screenshot FILE[@S] write a PNG of the frame at S seconds (default 0) and exit
  --fullscreen          fill the screen (F11 or Alt+Enter switches while playing)
  --stats               draw the frame-time overlay

Run:
  --content DIR         the content folder (default: ./content)
  --scene PATH          the start-up scene (default Scenes/Main)
  --data-dir DIR        where the save store and analytics log live
                        (default: $XDG_DATA_HOME/clearway or ~/.local/share/clearway)
  --seed N              seed the shared random generator (reproducible runs with --fixed-dt)
  --fixed-dt S          advance the clock exactly S (0.0001 to 1) seconds per frame (unpaced when offscreen
                        or headless: frames run as fast as they are made)
  --frames N            stop after N frames
  --seconds S           stop after S seconds of run time
  --level NAME|N        build and play this level (a name, or a number: 0 is the tutorial)
                        at once; the saved progress is left as it is
  --autoplay[=SKILL]    the game plays itself through touches, level after level;
                        SKILL is full (the default) or casual
  --input FILE          play scripted touches and button presses (JSON lines)
  --trace FILE          write game events as JSON lines
  --frame-stats FILE    write what each frame cost as JSON lines (CPU ms by phase, draws, bodies)
  --dump-scene FILE[@S] write the scene tree as JSON at S seconds of game time (default: at exit)
  --log-level LEVEL     the lowest level of message written: debug, info (default), warning, error
                        or off

Tools:
  --check-content [DIR] load every content file, list every problem, exit 1 if there are any
  --help                this text
)";
}

// When error is set, options holds whatever was read before the bad argument, so test error first.
// An option given twice takes its later value.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  AppOptions& o = r.options;
  auto fail = [&](const std::string& message) {
    // One argument can fail twice, as "--dump-scene @x" does with bad seconds and no file name;
    // the first message stays.
    if (r.error.empty()) r.error = message;
  };
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    std::string displayError;
    if (o.display.Consume(args, i, &displayError)) {
      if (!displayError.empty()) fail(displayError);
      continue;
    }
    // A next argument starting with "--" counts as a missing value, so "--trace --stats" is an
    // error and not a file called --stats. A single dash passes, which lets "--frames -5" reach
    // its own range message. Success moves i past the value, while a still refers to the option's
    // name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        fail(a + " needs a value");
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--content") {
      if (value(v)) o.contentDir = v;
    } else if (a == "--scene") {
      if (value(v)) o.scene = v;
    } else if (a == "--data-dir") {
      if (value(v)) {
        if (v.empty()) fail("--data-dir needs a folder");
        o.dataDir = v;
      }
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (value(v)) {
        if (ParseInt(v, s)) o.seed = s;
        else fail("--seed needs a whole number 0 or more, not \"" + v + "\"");
      }
    } else if (a == "--fixed-dt") {
      // Checked as the float the clock adds each frame: a step too small to move the clock never ends a run.
      double d = 0;
      if (value(v)) {
        // The range is tested on the double before narrowing and on the float after it: 1e-50 is
        // above 0 as a double but becomes 0 as a float and is refused.
        const float step = ParseDouble(v, d) && d > 0 && d <= 1 ? static_cast<float>(d) : 0.0f;
        if (step >= kMinFixedDt && step <= 1.0f) o.fixedDt = step;
        else fail("--fixed-dt needs seconds from 0.0001 to 1, not \"" + v + "\"");
      }
    } else if (a == "--frames") {
      int64_t n = 0;
      if (value(v)) {
        if (ParseInt(v, n) && n >= 0) o.frames = n;
        else fail("--frames needs a whole number 0 or more, not \"" + v + "\"");
      }
    } else if (a == "--seconds") {
      double d = 0;
      if (value(v)) {
        if (ParseDouble(v, d) && d >= 0) o.seconds = d;
        else fail("--seconds needs a number of seconds 0 or more, not \"" + v + "\"");
      }
    } else if (a == "--trace") {
      if (value(v)) o.tracePath = v;
    } else if (a == "--frame-stats") {
      if (value(v)) o.frameStatsPath = v;
    } else if (a == "--level") {
      if (value(v)) {
        if (v.empty()) fail("--level needs a level name or number");
        o.level = v;
      }
    } else if (a == "--autoplay" || a.rfind("--autoplay=", 0) == 0) {
      const std::string skill = a == "--autoplay" ? "full" : a.substr(std::string("--autoplay=").size());
      // RunGame dereferences the result of Named for this skill without testing it, so an unknown
      // name has to be stopped here.
      if (autoplay::HumanLimits::Named(skill)) o.autoplay = skill;
      else fail("--autoplay=SKILL needs full or casual, not \"" + skill + "\"");
    } else if (a == "--input") {
      if (value(v)) o.inputScript = v;
    } else if (a == "--dump-scene") {
      if (value(v)) {
        size_t at = v.rfind('@');
        o.dumpScenePath = v.substr(0, at);
        if (at != std::string::npos) {
          double d = 0;
          if (ParseDouble(v.substr(at + 1), d) && d >= 0) o.dumpSceneAt = d;
          else fail("--dump-scene FILE@SECONDS needs seconds 0 or more after @, not \"" + v.substr(at + 1) + "\"");
        }
        if (o.dumpScenePath.empty()) fail("--dump-scene needs a file name");
      }
    } else if (a == "--log-level") {
      if (value(v)) {
        if (auto level = Log::ParseLevel(v)) o.logLevel = *level;
        else fail("--log-level needs debug, info, warning, error or off, not \"" + v + "\"");
      }
    } else if (a == "--check-content") {
      o.checkContent = true;
      // The folder is optional here, so value(), which reports a missing one as an error, does not
      // fit. It lands in the same field as --content.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.contentDir = args[++i];
    } else {
      fail("unknown option \"" + a + "\" (see --help)");
    }
  }
  if (r.error.empty()) {
    std::string displayProblem = o.display.Validate();
    if (!displayProblem.empty()) fail(displayProblem);
  }
  return r;
}

}  // namespace cw
