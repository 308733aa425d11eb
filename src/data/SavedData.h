#pragma once

#include "data/Coupon.h"
#include "data/OrderedMap.h"
#include "data/Product.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"
#include "engine/media/AudioClip.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zentrel::Framework::Data {

// The run's shared in-memory store: the catalogue and its pictures, the scanned product and its
// media, and the small choices one scene hands to the next. Never written to storage. It belongs
// to the running engine, so a run (or a test) never sees what the previous engine left.
class SavedData {
public:
    // Each is the running engine's value: made empty with the engine's first use, gone with the
    // engine. Without a running engine they throw `std::logic_error`.
    static std::int32_t& MinigameCouponId();
    static std::int32_t& StoryCouponId();
    static Engine::TexturePtr& MinigameImage();
    static std::vector<std::int32_t>& ChosenShops();
    static std::vector<Coupon>& UserCoupons();
    static std::vector<ProductInfo>& ProductInfos();
    static std::vector<Shop>& Shops();
    // Keyed by the id's decimal text; a null picture is one not downloaded yet.
    static OrderedMap<std::string, Engine::TexturePtr>& ShopImages();
    static OrderedMap<std::string, Engine::TexturePtr>& ProductImages();
    static OrderedMap<std::string, std::string>& ProductMarkers();
    static std::optional<Data::Product>& Product();
    static OrderedMap<std::int32_t, Engine::TexturePtr>& AssetImages();
    static OrderedMap<std::int32_t, std::string>& AssetVideos();
    static OrderedMap<std::string, Engine::AudioClipPtr>& AssetAudios();

    // How pictures are fetched: the backend client installs itself here when it starts.
    // Exactly one of the two callbacks answers each call.
    using ImageFetcher =
        std::function<void(const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
                           std::function<void(const std::string& description)> onFailed)>;
    static ImageFetcher& imageFetcher();

    // Tries per marker picture within one population before it goes on without the picture.
    static constexpr int MarkerPictureAttempts = 3;

    static void AddImage(std::int32_t productId, const std::string& imageUrl);
    static void AddShopImage(std::int32_t shopId, const std::string& imageUrl);
    static bool CheckProductImages();
    // Downloads every missing marker picture, then calls `onCompletion` once. A picture that
    // still fails after `MarkerPictureAttempts` tries is left out with a warning, so the
    // population always completes; a later population asks for it again.
    static void PopulateProductImages(std::function<void()> onCompletion);

private:
    struct Store;
    static Store& Current();
};

} // namespace Zentrel::Framework::Data
