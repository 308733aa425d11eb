#pragma once

#include "data/Coupon.h"
#include "data/OrderedMap.h"
#include "data/Product.h"
#include "data/ProductInfo.h"
#include "data/Shop.h"
#include "engine/core/Event.h"
#include "engine/media/AudioClip.h"
#include "engine/media/EncodedPicture.h"
#include "engine/render/Texture.h"
#include "engine/storage/DiskCache.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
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
    // Marker pictures as downloaded, not decoded: a texture is made only when one is shown, and
    // the scanner adds references from these (or from features kept beside them on disk).
    static OrderedMap<std::string, Engine::EncodedPicturePtr>& ProductImages();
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

    // How marker pictures are fetched, conditionally when a copy is kept: `etag` and
    // `lastModified` are the kept copy's validators (empty without one). The answer is the
    // picture, or "not modified" for the kept copy. Retrying is the fetcher's own business:
    // a failure is final for this population.
    struct MarkerAnswer {
        bool notModified = false;
        std::vector<std::uint8_t> bytes;
        std::string etag;
        std::string lastModified;
    };
    using MarkerFetcher =
        std::function<void(const std::string& url, const std::string& etag, const std::string& lastModified,
                           std::function<void(MarkerAnswer)> onAnswer,
                           std::function<void(const std::string& description)> onFailed)>;
    static MarkerFetcher& markerFetcher();

    // Keeps marker pictures in `folder` between runs (the app's cache folder); without this call
    // nothing is kept on disk and every picture is held in memory.
    static void UseMarkerCache(const std::string& folder, std::uint64_t maxBytes);
    static Engine::DiskCache* MarkerCache();
    static constexpr std::uint64_t DefaultMarkerCacheBytes = 1024ull << 20;

    // Told the key of every marker picture that arrives or is replaced, while the run lasts.
    static Engine::Event<const std::string&>& MarkerArrived();
    // The keys of the marker pictures asked for and not answered yet.
    static std::set<std::string>& MarkersInFlight();
    static int MarkersFetching();
    // Markers without a picture (their fetch failed, or has not ended yet).
    static int MarkersMissing();

    static void AddImage(std::int32_t productId, const std::string& imageUrl);
    static void AddShopImage(std::int32_t shopId, const std::string& imageUrl);
    static bool CheckProductImages();
    // Gets every missing marker picture (at once from a kept copy, which is then checked with the
    // server in the background), then calls `onCompletion` once. A picture whose fetch fails is
    // left out with a warning, so the population always completes; a later population asks for
    // it again. A marker already being fetched is not asked for twice.
    static void PopulateProductImages(std::function<void()> onCompletion);

private:
    struct Store;
    static Store& Current();
};

} // namespace Zentrel::Framework::Data
