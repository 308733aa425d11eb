/*
 * Runs an advert card's countdown in unscaled time and funnels its end, its closing and its
 * destruction through Answer, which lets only the first one through.
 */
#include "engine/ui/HouseAdvertCard.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

namespace Engine {

void HouseAdvertCard::Update() {
    if (!hasAdvert) {
        Answer(false);
        return;
    }
    secondsLeft -= Time::unscaledDeltaTime();
    if (secondsLeft <= 0) {
        Answer(true);
        return;
    }
    if (countdownLabel) {
        std::string text = countdownText;
        // Rounded up: 4.2 seconds left shows 5, and 0 never shows because the card has answered by
        // then.
        auto at = text.find("{0}");
        if (at != std::string::npos)
            text.replace(at, 3, std::to_string(static_cast<int>(std::ceil(secondsLeft))));
        countdownLabel->SetText(std::move(text));
    }
}

void HouseAdvertCard::Close() {
    Answer(false);
}

void HouseAdvertCard::OnDestroy() {
    Answer(false);
}

void HouseAdvertCard::Answer(bool rewarded) {
    if (m_Answered) return;
    // Set before the destroy and the callback, so either may lead back here, through OnDestroy for
    // instance, without a second answer.
    m_Answered = true;
    auto callback = std::move(done);
    done = nullptr;
    if (!IsMarkedForDestroy()) engine().Destroy(&gameObject());
    if (callback) callback(rewarded);
}

} // namespace Engine
