/*
 * Registers the shield's marker component, which needs no other code here.
 */
#include "runner/ShieldScript.h"

CW_REGISTER_COMPONENT(ShieldScript)
