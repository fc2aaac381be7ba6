// --check-content: loads every file under the content folder with the loader of its kind, runs the
// whole-content checks the subsystems registered, and lists every problem found.
#pragma once

#include <ostream>
#include <string>

namespace cw {

// Returns the number of problems (0: the content is sound). Messages go to `out`.
size_t CheckContent(const std::string& contentDir, std::ostream& out);

}  // namespace cw
