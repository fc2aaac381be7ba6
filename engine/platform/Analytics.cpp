#include "engine/platform/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace cw {
namespace {

struct State {
  int fd = -1;
  std::filesystem::path file;
  std::string session;
  bool reported = false;
  nlohmann::ordered_json last;
};

State& S() {
  static State s;
  return s;
}

// A version 4 UUID. Drawn from the system's entropy, never from the game's seeded generator, so
// analytics leave a reproducible run untouched.
std::string NewSessionId() {
  std::random_device rd;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = rd();
    std::memcpy(b + i, &r, 4);
  }
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The score as the shortest decimal that reads back as the same float: 143 stays 143, 0.1f is 0.1
// rather than its double widening 0.100000001490116. JSON has no NaN or infinity: those are null.
nlohmann::ordered_json ScoreValue(float score) {
  if (!std::isfinite(score)) return nullptr;
  if (score == std::trunc(score) && std::fabs(score) < 9.0e15f) return static_cast<int64_t>(score);
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, score);
  return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

void ReportOnce(const std::string& message) {
  if (S().reported) return;
  S().reported = true;
  cw::Log::Warning("analytics", message + "; events go to the trace only");
}

}  // namespace

bool Analytics::Open(const std::filesystem::path& dataDir) {
  Close();
  State& s = S();
  s.session = NewSessionId();
  s.reported = false;
  if (dataDir.empty()) return false;
  s.file = dataDir / "analytics.jsonl";
  // O_APPEND makes each whole-line write land at the end, even with two copies of the game.
  s.fd = ::open(s.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (s.fd < 0) {
    ReportOnce("cannot write '" + s.file.string() + "' (" + std::strerror(errno) + ")");
    return false;
  }
  return true;
}

void Analytics::Close() {
  State& s = S();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
}

const std::string& Analytics::SessionId() {
  State& s = S();
  if (s.session.empty()) s.session = NewSessionId();
  return s.session;
}

const nlohmann::ordered_json& Analytics::LastEvent() { return S().last; }

void Analytics::GameStarted(const std::string& levelText) {
  Send({{"event", "game_started"}, {"level", levelText}});
}

void Analytics::GameFinished(bool completed, float score, const std::string& levelText) {
  Send({{"event", "game_finished"}, {"level", levelText}, {"completed", completed}, {"score", ScoreValue(score)}});
}

void Analytics::Send(nlohmann::ordered_json event) {
  State& s = S();
  event["time"] = UtcNow();
  event["session"] = SessionId();
  s.last = event;

  nlohmann::json fields = nlohmann::json::object();
  for (auto it = event.begin(); it != event.end(); ++it) {
    if (it.key() != "event") fields[it.key()] = it.value();
  }
  Trace::Write(event["event"].get<std::string>(), fields);

  if (s.fd < 0) return;
  // Level texts come from the game; invalid UTF-8 is replaced rather than thrown on.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(s.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ReportOnce("cannot write '" + s.file.string() + "' (" + std::strerror(errno) + ")");
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace cw
