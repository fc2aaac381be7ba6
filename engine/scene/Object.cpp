/*
 * Gives objects run-unique ids and a token whose target clears on destruction.
 */
#include "engine/scene/Object.h"

namespace cw {

namespace {
int32_t nextInstanceId = 1;
}

Object::Object() : instanceId(nextInstanceId++), token(std::make_shared<LifeToken>()) { token->target = this; }

Object::~Object() { token->target = nullptr; }

}  // namespace cw
