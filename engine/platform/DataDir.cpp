/*
 * Resolve takes the override or Default's choice and creates it. Default tries XDG_DATA_HOME, then
 * HOME, then the account's home directory, and ends with a folder under the working directory.
 */
#include "engine/platform/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace cw {

std::filesystem::path DataDir::Default() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base directory rules ignore a relative XDG_DATA_HOME.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "clearway";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // pw_dir points into storage the C library may reuse on the next lookup; it is copied into a
    // path below before that can happen.
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "clearway";
  return std::filesystem::current_path() / "clearway-data";
}

std::filesystem::path DataDir::Resolve(const std::optional<std::string>& overridePath) {
  std::filesystem::path dir;
  if (overridePath && !overridePath->empty()) {
    dir = *overridePath;
  } else {
    if (overridePath) Log::Warning("--data-dir", "the path is empty; using the default data directory");
    dir = Default();
  }
  std::error_code ec;
  // Makes missing parents too, and an existing directory is no error.
  std::filesystem::create_directories(dir, ec);
  std::error_code dirEc;
  // A separate error code keeps this check from overwriting the message in ec that the log needs.
  if (ec || !std::filesystem::is_directory(dir, dirEc)) {
    Log::Warning("data directory", "cannot create the data directory '" + dir.string() + "' (" +
                                       (ec ? ec.message() : "a file of that name is in the way") +
                                       "); nothing will be saved");
  }
  return dir;
}

}  // namespace cw
