#pragma once

#include "data/OrderedMap.h"
#include "data/ProductAsset.h"
#include "engine/core/Object.h"
#include "engine/media/AudioClip.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Brosk::Framework {

// The app's small helpers over its records and the audio messages.
class Extensions {
public:
    // Assets by id, in list order. Two assets with one id give nothing and say which id in
    // `error`, rather than silently keeping either.
    static std::optional<
        Zentrel::Framework::Data::OrderedMap<std::int32_t, Zentrel::Framework::Data::ProductAsset>>
    ToIdAssetDictionary(const std::vector<Zentrel::Framework::Data::ProductAsset>& productAssets,
                        std::string* error = nullptr);
    // Posts PlayAudio with the clip (an `Engine::AudioClipPtr`).
    static void PlayAudioClip(const Engine::AudioClipPtr& audioClip);
    // Posts StopAudio without a value; `object` is not used.
    static void StopAudioClip(const Engine::Object* object = nullptr);
};

} // namespace Brosk::Framework
