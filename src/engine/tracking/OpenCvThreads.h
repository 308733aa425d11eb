#pragma once

namespace Engine {

// OpenCV would spread a single call over worker threads of its own (TBB in Debian's build). Those
// workers belong to the library: nothing the engine owns can stop or join them, and they are
// still shutting down while the process exits. Our OpenCV work is already spread over the
// engine's job pool (a frame or a marker per job) and a frame is too small to gain from more, so
// every OpenCV call runs on the thread that makes it. Any program that links the tracking library
// has this set before `main` (see the library's CMakeLists.txt); the call is for code that must
// not depend on that.
class OpenCvThreads {
public:
    static void UseCallingThread();
};

} // namespace Engine
