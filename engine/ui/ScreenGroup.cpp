#include "engine/ui/ScreenGroup.h"

namespace cw {

CW_REGISTER_COMPONENT(ScreenGroup)

}  // namespace cw
