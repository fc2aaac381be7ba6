// Registers the platform folder's asset kinds: the modules below first, then this one's own types.
// Safe to call more than once.
#pragma once

namespace cw {

void RegisterPlatformTypes();

}  // namespace cw
