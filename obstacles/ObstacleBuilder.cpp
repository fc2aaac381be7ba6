/*
 * Registers the marker component, which needs no other code here.
 */
#include "obstacles/ObstacleBuilder.h"

CW_REGISTER_COMPONENT(ObstacleBuilder)
