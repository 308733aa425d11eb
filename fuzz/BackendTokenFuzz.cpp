// The token endpoint's form (grants, client credentials, refresh tokens) and the bearer token of
// an authenticated call, each from the input: refused or granted, never a server failure.
#include "FuzzCheck.h"
#include "LoopbackBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string form = "POST /oauth/v2/token HTTP/1.1\r\nHost: fuzz\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(input.size()) + "\r\n\r\n" + input;
    std::string answer = Exchange(form);
    FUZZ_CHECK(!AnyServerError(answer), "the token endpoint failed");
    // The same bytes as a bearer token, up to the first character a header cannot hold.
    std::string token;
    for (char c : input) {
        if (c == '\r' || c == '\n' || c == '\0') break;
        token += c;
    }
    answer = Exchange("GET /api/v2/account/info/demo HTTP/1.1\r\nHost: fuzz\r\nConnection: close\r\n"
                      "Authorization: Bearer " +
                      token + "\r\n\r\n");
    FUZZ_CHECK(!AnyServerError(answer), "an authenticated call failed on its token");
    if (answer.rfind("HTTP/1.1 ", 0) != 0)
        std::fprintf(stderr, "answer (%zu bytes): %.200s\n", answer.size(), answer.c_str());
    FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0, "an authenticated call was not answered");
    return 0;
}
