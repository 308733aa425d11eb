#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace Engine {

class Text;

// The running house advert: counts down, then answers true; closed (or its scene left) before
// the end, it answers false. It answers once and then removes its card.
class HouseAdvertCard : public Component {
public:
    float secondsLeft = 5;
    bool hasAdvert = true; // false: answer false on the first frame
    std::string countdownText;
    Ref<Text> countdownLabel;
    std::function<void(bool)> done;

    void Close();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Answer(bool rewarded);
    bool m_Answered = false;
};

} // namespace Engine
