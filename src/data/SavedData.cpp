/*
 * Keeps the app's shared data in one Store and loads pictures into it. Accessors hand out
 * references through Current, so a write through them changes the shared copy. AddShopImage
 * fetches at once, whereas AddImage only notes a key and its URL for PopulateProductImages to
 * fetch later. That step runs RequestMarker for each missing picture, with retries, and Settle
 * reports completion once the last key is dealt with. The image fetcher must be set beforehand, or
 * each fetch fails straight away.
 */
#include "data/SavedData.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <memory>
#include <set>

namespace Zentrel::Framework::Data {

struct SavedData::Store {
    std::int32_t minigameCouponId = 0;
    std::int32_t storyCouponId = 0;
    Engine::TexturePtr minigameImage;
    std::vector<std::int32_t> chosenShops;
    std::vector<Coupon> userCoupons;
    std::vector<ProductInfo> productInfos;
    std::vector<Shop> shops;
    OrderedMap<std::string, Engine::TexturePtr> shopImages;
    OrderedMap<std::string, Engine::TexturePtr> productImages;
    OrderedMap<std::string, std::string> productMarkers;
    // Qualified, because plain `Product` inside SavedData names the accessor.
    std::optional<Data::Product> product;
    OrderedMap<std::int32_t, Engine::TexturePtr> assetImages;
    OrderedMap<std::int32_t, std::string> assetVideos;
    OrderedMap<std::string, Engine::AudioClipPtr> assetAudios;
    ImageFetcher imageFetcher;
};

SavedData::Store& SavedData::Current() {
    return Engine::Engine::RunningState<Store>("SavedData");
}

std::int32_t& SavedData::MinigameCouponId() {
    return Current().minigameCouponId;
}
std::int32_t& SavedData::StoryCouponId() {
    return Current().storyCouponId;
}
Engine::TexturePtr& SavedData::MinigameImage() {
    return Current().minigameImage;
}
std::vector<std::int32_t>& SavedData::ChosenShops() {
    return Current().chosenShops;
}
std::vector<Coupon>& SavedData::UserCoupons() {
    return Current().userCoupons;
}
std::vector<ProductInfo>& SavedData::ProductInfos() {
    return Current().productInfos;
}
std::vector<Shop>& SavedData::Shops() {
    return Current().shops;
}
OrderedMap<std::string, Engine::TexturePtr>& SavedData::ShopImages() {
    return Current().shopImages;
}
OrderedMap<std::string, Engine::TexturePtr>& SavedData::ProductImages() {
    return Current().productImages;
}
OrderedMap<std::string, std::string>& SavedData::ProductMarkers() {
    return Current().productMarkers;
}
std::optional<Data::Product>& SavedData::Product() {
    return Current().product;
}
OrderedMap<std::int32_t, Engine::TexturePtr>& SavedData::AssetImages() {
    return Current().assetImages;
}
OrderedMap<std::int32_t, std::string>& SavedData::AssetVideos() {
    return Current().assetVideos;
}
OrderedMap<std::string, Engine::AudioClipPtr>& SavedData::AssetAudios() {
    return Current().assetAudios;
}
SavedData::ImageFetcher& SavedData::imageFetcher() {
    return Current().imageFetcher;
}

namespace {

struct Population {
    std::function<void()> onCompletion;
    std::set<std::string> pending;
    bool done = false;
};

// With 3 and 7 pending, settling 3 returns early and settling 7 runs the callback. `done` is set
// before the callback, so a key settled again cannot run it twice.
void Settle(const std::shared_ptr<Population>& population, const std::string& key) {
    population->pending.erase(key);
    if (population->done || !population->pending.empty()) return;
    population->done = true;
    if (population->onCompletion) population->onCompletion();
}

void Fetch(const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
           std::function<void(const std::string&)> onFailed) {
    if (!SavedData::imageFetcher()) {
        onFailed("No picture source is set");
        return;
    }
    SavedData::imageFetcher()(url, std::move(onLoaded), std::move(onFailed));
}

// `attempt` counts from 0: with a limit of 3 the tries are 0, 1 and 2, and a failure of the last
// settles the key without a picture.
void RequestMarker(const std::shared_ptr<Population>& population, const std::string& key,
                   const std::string& url, int attempt) {
    Fetch(
        url,
        [population, key](Engine::TexturePtr picture) {
            // Looked up on arrival, since the map may have changed meanwhile and a pointer kept
            // from before could dangle.
            if (Engine::TexturePtr* slot = SavedData::ProductImages().find(key); slot && picture)
                *slot = picture;
            Settle(population, key);
        },
        [population, key, url, attempt](const std::string& description) {
            Engine::Log::Info(description);
            if (attempt + 1 < SavedData::MarkerPictureAttempts) {
                RequestMarker(population, key, url, attempt + 1);
                return;
            }
            Engine::Log::Warning(
                "The marker picture of product {0} could not be fetched; going on without it.", key);
            Settle(population, key);
        });
}

} // namespace

void SavedData::AddImage(std::int32_t productId, const std::string& imageUrl) {
    const std::string key = std::to_string(productId);
    if (ProductImages().contains(key)) return;
    // The null entry marks the product as known, so a second call with another URL changes
    // nothing.
    ProductImages().insert(key, nullptr);
    ProductMarkers().set(key, imageUrl);
}

void SavedData::AddShopImage(std::int32_t shopId, const std::string& imageUrl) {
    const std::string key = std::to_string(shopId);
    if (ShopImages().contains(key)) return;
    // Inserted before the fetch, because the callback stores the picture only under a key it
    // finds.
    ShopImages().insert(key, nullptr);
    Fetch(
        imageUrl,
        [key](Engine::TexturePtr picture) {
            if (Engine::TexturePtr* slot = ShopImages().find(key)) *slot = picture;
        },
        [](const std::string& description) { Engine::Log::Info(description); });
}

// True for an empty map too; a picture given up after its last try keeps this false.
bool SavedData::CheckProductImages() {
    for (const auto& [key, picture] : ProductImages())
        if (!picture) return false;
    return true;
}

// Completion means each missing picture was dealt with, not that it arrived; a later call tries
// again for those still null.
void SavedData::PopulateProductImages(std::function<void()> onCompletion) {
    auto population = std::make_shared<Population>();
    population->onCompletion = std::move(onCompletion);
    std::vector<std::pair<std::string, std::string>> missing;
    for (const auto& [key, picture] : ProductImages()) {
        if (picture) continue;
        const std::string* url = ProductMarkers().find(key);
        missing.emplace_back(key, url ? *url : std::string());
        // The set is filled before the first fetch starts: a fetch may answer at once, and a
        // half-filled set would look finished too early.
        population->pending.insert(key);
    }
    if (missing.empty()) {
        population->done = true;
        if (population->onCompletion) population->onCompletion();
        return;
    }
    for (const auto& [key, url] : missing)
        RequestMarker(population, key, url, 0);
}

} // namespace Zentrel::Framework::Data
