#pragma once

#include "engine/core/MessageBus.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class AudioClip;
}
namespace Vextan::WebServices {
enum class UserRole : std::int32_t;
}

namespace Vextan::Framework {

// Ids of the message bus, each with what it carries. Fixed for good: every sender and receiver
// uses these names, and a payload of another type does not compile.
struct MessageType {
    static constexpr Engine::MessageId<std::string> ChangeScene{10};        // the scene to load
    static constexpr Engine::MessageId<std::string> ChangeSceneStarted{11}; // the scene being loaded
    static constexpr Engine::MessageId<bool> ChangeSceneEnded{12};          // whether it loaded
    static constexpr Engine::MessageId<WebServices::UserRole> SetPermissions{20};
    static constexpr Engine::MessageId<std::shared_ptr<Engine::AudioClip>> PlayAudio{30};
    static constexpr Engine::MessageId<> StopAudio{31};
    static constexpr Engine::MessageId<> ImageLibraryReady{40};
    static constexpr Engine::MessageId<> AudioLibraryReady{41};
    static constexpr Engine::MessageId<> MenuMain{50};
    static constexpr Engine::MessageId<> MenuPostStory{51};
    static constexpr Engine::MessageId<> MenuShops{52};
    static constexpr Engine::MessageId<> MenuProducts{53};
    static constexpr Engine::MessageId<> MenuRegister{54};
    static constexpr Engine::MessageId<> MenuCredentials{55};
    static constexpr Engine::MessageId<bool> MenuLogin{56}; // false: forget the stored sign-in
};

} // namespace Vextan::Framework
