// Registers the path holder component: the modules below first, then this one's own types. Safe to
// call more than once.
#pragma once

namespace cw {

void RegisterPathTypes();

}  // namespace cw
