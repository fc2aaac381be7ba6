// Registers the app's own components, after the game's: the modules below first, then this one's own
// types. Safe to call more than once.
#pragma once

namespace cw {

void RegisterAppTypes();

}  // namespace cw
