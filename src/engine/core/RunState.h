#pragma once

namespace Engine {

// App-wide values that a few classes keep under static names their callers already use
// (`SavedData::Shops`, the pop-up queue): a data member cannot forward to an object. Such a
// class registers how to clear itself, from its header so that every user links the
// registration:
//
//     inline const bool kSavedDataClearedWithTheEngine = Engine::RunState::Register(&SavedData::Reset);
//
// and every engine clears them all when it ends, after its scenes are torn down. The values so
// live exactly as long as the engine that ran with them, and a test never resets them by hand.
class RunState {
public:
    static bool Register(void (*clear)());

private:
    friend class Engine;
    static void ClearAll();
};

} // namespace Engine
