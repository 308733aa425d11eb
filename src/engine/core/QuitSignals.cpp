#include "engine/core/QuitSignals.h"

#include <csignal>

namespace Engine {

namespace {

volatile std::sig_atomic_t g_Received = 0;

extern "C" void OnQuitSignal(int signal) {
    g_Received = signal;
}

} // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not make a read or write in progress fail half-way.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignals::Received() {
    return g_Received;
}

} // namespace Engine
