/*
 * Appends each received chunk to one growing buffer, so the body keeps its arrival order.
 */
#include "engine/net/ResponseHandler.h"

namespace Engine {

void ResponseHandler::Receive(const char* bytes, std::size_t count) {
    m_Data.insert(m_Data.end(), reinterpret_cast<const std::uint8_t*>(bytes),
                  reinterpret_cast<const std::uint8_t*>(bytes) + count);
}

} // namespace Engine
