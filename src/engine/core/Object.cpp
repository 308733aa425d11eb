/*
 * Clears the alive flag on destruction and passes `Destroy` on to the running engine; a null
 * object or no engine makes it do nothing.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace Engine {

Object::~Object() {
    *m_Alive = false;
}

void Destroy(Object* object) {
    if (object && Engine::Instance()) Engine::Instance()->Destroy(object);
}

} // namespace Engine
