#pragma once

#include "data/Coupon.h"
#include "data/OrderedMap.h"
#include "data/Product.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"
#include "engine/core/RunState.h"
#include "engine/media/AudioClip.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Framework::Data {

// The run's shared in-memory store: the catalogue and its pictures, the scanned product and its
// media, and the small choices one scene hands to the next. Never written to storage.
class SavedData {
public:
    static inline std::int32_t MinigameCouponId = 0;
    static inline std::int32_t StoryCouponId = 0;
    static inline Engine::TexturePtr MinigameImage;
    static inline std::vector<std::int32_t> ChosenShops;
    static inline std::vector<Coupon> UserCoupons;
    static inline std::vector<ProductInfo> ProductInfos;
    static inline std::vector<Shop> Shops;
    // Keyed by the id's decimal text; a null picture is one not downloaded yet.
    static inline OrderedMap<std::string, Engine::TexturePtr> ShopImages;
    static inline OrderedMap<std::string, Engine::TexturePtr> ProductImages;
    static inline OrderedMap<std::string, std::string> ProductMarkers;
    static inline std::optional<Data::Product> Product;
    static inline OrderedMap<std::int32_t, Engine::TexturePtr> AssetImages;
    static inline OrderedMap<std::int32_t, std::string> AssetVideos;
    static inline OrderedMap<std::string, Engine::AudioClipPtr> AssetAudios;

    // How pictures are fetched: the backend client installs itself here when it starts.
    // Exactly one of the two callbacks answers each call.
    using ImageFetcher =
        std::function<void(const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
                           std::function<void(const std::string& description)> onFailed)>;
    static inline ImageFetcher imageFetcher;

    // Tries per marker picture within one population before it goes on without the picture.
    static constexpr int MarkerPictureAttempts = 3;

    static void AddImage(std::int32_t productId, const std::string& imageUrl);
    static void AddShopImage(std::int32_t shopId, const std::string& imageUrl);
    static bool CheckProductImages();
    // Downloads every missing marker picture, then calls `onCompletion` once. A picture that
    // still fails after `MarkerPictureAttempts` tries is left out with a warning, so the
    // population always completes; a later population asks for it again.
    static void PopulateProductImages(std::function<void()> onCompletion);

    // Back to the state at process start; every engine does this when it ends.
    static void Reset();
};

inline const bool kSavedDataEndsWithTheEngine = Engine::RunState::Register(&SavedData::Reset);

} // namespace Zentrel::Framework::Data
