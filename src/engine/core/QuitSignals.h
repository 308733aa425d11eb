#pragma once

namespace Engine {

// The desktop's ways of asking a program to stop from outside (SIGTERM from a session manager or
// `kill`, SIGINT from a terminal) as a quit request: the real-time loop ends at its next frame
// and the program returns from main as it does when the window closes, so nothing is cut off in
// the middle of a write and the caller can tell which signal ended the run.
class QuitSignals {
public:
    // Before the display opens: the window library then leaves these signals to us.
    static void Install();
    // The signal that asked the run to stop, 0 while none has.
    static int Received();
};

} // namespace Engine
