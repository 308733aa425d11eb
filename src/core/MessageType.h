#pragma once

namespace Vextan::Framework {

// Ids of the message bus. Fixed for good: every sender and receiver uses these names.
struct MessageType {
    static constexpr int ChangeScene = 10;
    static constexpr int ChangeSceneStarted = 11;
    static constexpr int ChangeSceneEnded = 12;
    static constexpr int SetPermissions = 20;
    static constexpr int PlayAudio = 30;
    static constexpr int StopAudio = 31;
    static constexpr int ImageLibraryReady = 40;
    static constexpr int AudioLibraryReady = 41;
    static constexpr int MenuMain = 50;
    static constexpr int MenuPostStory = 51;
    static constexpr int MenuShops = 52;
    static constexpr int MenuProducts = 53;
    static constexpr int MenuRegister = 54;
    static constexpr int MenuCredentials = 55;
    static constexpr int MenuLogin = 56;
};

} // namespace Vextan::Framework
