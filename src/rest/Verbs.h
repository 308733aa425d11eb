#pragma once

#include <cstdint>
#include <string>

namespace Vextan::Rest {

enum class Verbs : std::int32_t { PUT = 0, GET = 1, POST = 2, PATCH = 3, DELETE = 4, CREATE = 5, HEAD = 6 };

// The member's name in capitals, as the request builder keeps it.
inline std::string VerbName(Verbs verb) {
    switch (verb) {
    case Verbs::PUT:
        return "PUT";
    case Verbs::GET:
        return "GET";
    case Verbs::POST:
        return "POST";
    case Verbs::PATCH:
        return "PATCH";
    case Verbs::DELETE:
        return "DELETE";
    case Verbs::CREATE:
        return "CREATE";
    case Verbs::HEAD:
        return "HEAD";
    }
    return "GET";
}

} // namespace Vextan::Rest
