#include "data/SavedData.h"

#include "engine/core/Log.h"

#include <memory>
#include <set>

namespace Zentrel::Framework::Data {
namespace {

struct Population {
    std::function<void()> onCompletion;
    std::set<std::string> pending;
    bool done = false;
};

void Settle(const std::shared_ptr<Population>& population, const std::string& key) {
    population->pending.erase(key);
    if (population->done || !population->pending.empty()) return;
    population->done = true;
    if (population->onCompletion) population->onCompletion();
}

void Fetch(const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
           std::function<void(const std::string&)> onFailed) {
    if (!SavedData::imageFetcher) {
        onFailed("No picture source is set");
        return;
    }
    SavedData::imageFetcher(url, std::move(onLoaded), std::move(onFailed));
}

void RequestMarker(const std::shared_ptr<Population>& population, const std::string& key,
                   const std::string& url, int attempt) {
    Fetch(
        url,
        [population, key](Engine::TexturePtr picture) {
            if (Engine::TexturePtr* slot = SavedData::ProductImages.find(key); slot && picture)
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
    if (ProductImages.contains(key)) return;
    ProductImages.insert(key, nullptr);
    ProductMarkers.set(key, imageUrl);
}

void SavedData::AddShopImage(std::int32_t shopId, const std::string& imageUrl) {
    const std::string key = std::to_string(shopId);
    if (ShopImages.contains(key)) return;
    ShopImages.insert(key, nullptr);
    Fetch(
        imageUrl,
        [key](Engine::TexturePtr picture) {
            if (Engine::TexturePtr* slot = ShopImages.find(key)) *slot = picture;
        },
        [](const std::string& description) { Engine::Log::Info(description); });
}

bool SavedData::CheckProductImages() {
    for (const auto& [key, picture] : ProductImages)
        if (!picture) return false;
    return true;
}

void SavedData::PopulateProductImages(std::function<void()> onCompletion) {
    auto population = std::make_shared<Population>();
    population->onCompletion = std::move(onCompletion);
    std::vector<std::pair<std::string, std::string>> missing;
    for (const auto& [key, picture] : ProductImages) {
        if (picture) continue;
        const std::string* url = ProductMarkers.find(key);
        missing.emplace_back(key, url ? *url : std::string());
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

void SavedData::Reset() {
    MinigameCouponId = 0;
    StoryCouponId = 0;
    MinigameImage.reset();
    ChosenShops.clear();
    UserCoupons.clear();
    ProductInfos.clear();
    Shops.clear();
    ShopImages.clear();
    ProductImages.clear();
    ProductMarkers.clear();
    Product.reset();
    AssetImages.clear();
    AssetVideos.clear();
    AssetAudios.clear();
    imageFetcher = nullptr;
}

} // namespace Zentrel::Framework::Data
