#pragma once

#include <functional>
#include <string>

namespace Engine {
class GameObject;
}

namespace TreskCasualGameKit {

// One pool as the scene defines it. `objectToPool` builds one fresh copy of the template object.
struct PoolItem {
    std::string itemName;
    std::function<Engine::GameObject*()> objectToPool;
    int amountToPool = 0;
    bool shouldExpand = true;
};

} // namespace TreskCasualGameKit
