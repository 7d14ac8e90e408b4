/*
 * Points the shared token at its object on construction and clears it on destruction.
 */
#include "engine/core/Object.h"

namespace engine {

Object::Object() : _token(std::make_shared<detail::LifeToken>()) { _token->object = this; }

Object::~Object() { _token->object = nullptr; }

}  // namespace engine
