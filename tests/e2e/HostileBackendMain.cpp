// The hostile backend as a program, for the end-to-end scripts: prints "port N" once it
// listens, then answers until SIGTERM or SIGINT.
#include "HostileBackend.h"

#include <csignal>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr); // before the server's thread starts, so it inherits the mask
    ZentrelTest::HostileBackend backend;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--greek") == 0) backend.SetGreek(true);
    std::cout << "port " << backend.server().port() << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
