/*
 * Turns a list of assets into an ordered map keyed by id, and sends the play and stop requests for
 * audio through the message bus, keeping no state between calls.
 */
#include "data/Extensions.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

namespace Brosk::Framework {

using Zentrel::Framework::Data::OrderedMap;
using Zentrel::Framework::Data::ProductAsset;

std::optional<OrderedMap<std::int32_t, ProductAsset>>
Extensions::ToIdAssetDictionary(const std::vector<ProductAsset>& productAssets, std::string* error) {
    OrderedMap<std::int32_t, ProductAsset> byId;
    for (const auto& asset : productAssets) {
        // `insert` refuses a key it already has, so ids 3, 5, 3 fail at the third asset.
        if (!byId.insert(asset.id, asset)) {
            // Written only on failure: a successful call leaves the text as it was.
            if (error) *error = "Two assets share the id " + std::to_string(asset.id);
            return std::nullopt;
        }
    }
    return byId;
}

void Extensions::PlayAudioClip(const Engine::AudioClipPtr& audioClip) {
    Engine::MessageBus::Instance().Post<Engine::AudioClipPtr>(Vextan::Framework::MessageType::PlayAudio,
                                                              audioClip);
}

void Extensions::StopAudioClip(const Engine::Object*) {
    Engine::MessageBus::Instance().Post(Vextan::Framework::MessageType::StopAudio);
}

} // namespace Brosk::Framework
