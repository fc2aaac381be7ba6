/*
 * Registers the overlay component; its behaviour is inline in the header.
 */
#include "app/PauseOverlay.h"

namespace cw {
CW_REGISTER_COMPONENT(PauseOverlay)
}
