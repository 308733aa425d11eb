#pragma once

#include "engine/device/RewardedAdverts.h"
#include "engine/render/Texture.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {

class GameObject;

// The desktop's rewarded adverts, with no advert network: a full-screen card with a picture and
// a name, a countdown and a close control. The app says what to show and in which words; with
// nothing to show the answer is false.
class HouseAdverts : public RewardedAdverts {
public:
    struct Advert {
        std::string productName;
        TexturePtr cover;
        std::string heading;       // above the product, e.g. "From our range"
        std::string countdownText; // "{0}" becomes the seconds left
        std::string closeLabel;
    };
    using Source = std::function<std::optional<Advert>()>;

    explicit HouseAdverts(Source source, float seconds = 5.0f)
        : m_Source(std::move(source)), m_Seconds(seconds) {}
    ~HouseAdverts() override;

    void Show(std::function<void(bool rewarded)> done) override;

    // The card on screen, or null (for scripts and tests).
    GameObject* card() const;

    static constexpr const char* CardName = "HouseAdvert";

private:
    Source m_Source;
    float m_Seconds;
};

} // namespace Engine
