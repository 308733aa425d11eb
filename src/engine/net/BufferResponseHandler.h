#pragma once

#include "engine/net/ResponseHandler.h"

namespace Engine {

// The plain receiver: the body as bytes and as text, nothing decoded.
class BufferResponseHandler : public ResponseHandler {};

} // namespace Engine
