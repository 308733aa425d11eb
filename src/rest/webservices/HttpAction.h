/*
 * Names the two HTTP methods a web-services request can ask for.
 */
#pragma once

#include <cstdint>

namespace Vextan::WebServices {

enum class HttpAction : std::int32_t { Get = 0, Post = 1 };

} // namespace Vextan::WebServices
