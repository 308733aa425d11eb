#pragma once

#include <cstdio>
#include <cstdlib>

// A property of a fuzz target that does not hold: said on stderr and ended with abort(), which
// libFuzzer reports as a crash with its input and the replay test as a failure.
#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz property failed at %s:%d: %s\n", __FILE__, __LINE__, what);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
