/*
 * Declares the screen switcher: a list of named screens, a lookup built from it in Awake, and
 * references to what is shown now and what was shown before. The enum overloads turn their value
 * into a name and join the string versions.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
class GameObject;
}

namespace TreskCasualGameKit {

struct UIScreen {
    std::string screenName;
    Engine::Ref<Engine::GameObject> screenGameObj;
};

// Full screens, one shown at a time with one step back, and one modal pop-up over them.
class TreskUIManger : public Engine::Component {
public:
    std::vector<UIScreen> UIScreens;
    Engine::Ref<Engine::GameObject> lastScreen;
    Engine::Ref<Engine::GameObject> openScreen;
    Engine::Ref<Engine::GameObject> modalScreen;
    std::map<std::string, Engine::Ref<Engine::GameObject>> screensDictionary;

    // NameOf is found through the enum's own namespace when the template is used, so an enum
    // passed here needs such a function.
    template <typename E>
    requires std::is_enum_v<E>
    void OpenScreen(E screen) { OpenScreen(std::string(NameOf(screen))); }
    void OpenScreen(const std::string& screenName);
    void Back();
    template <typename E>
    requires std::is_enum_v<E>
    void OpenModal(E screen) { OpenModal(std::string(NameOf(screen))); }
    void OpenModal(const std::string& screenName);
    void CloseModal();

protected:
    void Awake() override;
    // Runs at the end of Awake, once the lookup is filled.
    virtual void AwakeInit() {}
};

} // namespace TreskCasualGameKit
