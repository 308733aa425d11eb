/*
 * Keeps the run's catalogue, pictures and small choices in one Store taken from the running
 * engine, and fills its shop and marker pictures through the two installed fetchers. AddImage and
 * AddShopImage claim a null slot per id; a shop picture is fetched at once, while marker pictures
 * wait for PopulateProductImages. That call places kept copies from the disk cache and rechecks
 * them, fetches the rest, and counts those down in a shared Population until its completion runs.
 * Answers find their slot again by key, so one whose key has gone is dropped.
 */
#include "data/SavedData.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/ImageDecoder.h"

#include <memory>
#include <set>

namespace Zentrel::Framework::Data {

// Default construction is a valid state: an unset fetcher makes a fetch fail, and a null
// markerCache means marker pictures stay in memory.
struct SavedData::Store {
    std::int32_t minigameCouponId = 0;
    std::int32_t storyCouponId = 0;
    Engine::TexturePtr minigameImage;
    std::vector<std::int32_t> chosenShops;
    std::vector<Coupon> userCoupons;
    std::vector<ProductInfo> productInfos;
    std::vector<Shop> shops;
    OrderedMap<std::string, Engine::TexturePtr> shopImages;
    OrderedMap<std::string, Engine::EncodedPicturePtr> productImages;
    OrderedMap<std::string, std::string> productMarkers;
    std::optional<Data::Product> product;
    OrderedMap<std::int32_t, Engine::TexturePtr> assetImages;
    OrderedMap<std::int32_t, std::string> assetVideos;
    OrderedMap<std::string, Engine::AudioClipPtr> assetAudios;
    ImageFetcher imageFetcher;
    MarkerFetcher markerFetcher;
    std::unique_ptr<Engine::DiskCache> markerCache;
    Engine::Event<const std::string&> markerArrived;
    std::set<std::string> fetching; // keys asked for and not answered
};

// Looked up on each call, so a callback works on the store of the engine running when it fires,
// not the one that was running when its fetch began.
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
OrderedMap<std::string, Engine::EncodedPicturePtr>& SavedData::ProductImages() {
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
SavedData::MarkerFetcher& SavedData::markerFetcher() {
    return Current().markerFetcher;
}
// A second call destroys the earlier cache object, so a pointer got from MarkerCache() must not be
// held across it.
void SavedData::UseMarkerCache(const std::string& folder, std::uint64_t maxBytes) {
    Current().markerCache = std::make_unique<Engine::DiskCache>(folder, maxBytes);
}
Engine::DiskCache* SavedData::MarkerCache() {
    return Current().markerCache.get();
}
Engine::Event<const std::string&>& SavedData::MarkerArrived() {
    return Current().markerArrived;
}
std::set<std::string>& SavedData::MarkersInFlight() {
    return Current().fetching;
}
// Rechecks of kept copies are not counted, because Revalidate never enters its key in the set.
int SavedData::MarkersFetching() {
    return static_cast<int>(MarkersInFlight().size());
}
// AddImage inserts a null slot, so a product counts from that moment: three products with one
// picture held give 2.
int SavedData::MarkersMissing() {
    int missing = 0;
    for (const auto& [key, picture] : ProductImages())
        if (!picture) ++missing;
    return missing;
}

namespace {

// Shared by the callbacks of its requests, so it lives on after PopulateProductImages has
// returned.
struct Population {
    // Keys this population asked for itself.
    std::function<void()> onCompletion;
    // Complete before the first request goes out; a key leaves it on success, on an unusable
    // picture and on failure alike.
    std::set<std::string> pending;
    bool done = false;
};

// With "4" and "9" pending, settling "4" returns early and settling "9" runs the completion.
// `done` is set before the call, so settling again from inside the completion cannot run it twice.
void Settle(const std::shared_ptr<Population>& population, const std::string& key) {
    population->pending.erase(key);
    if (population->done || !population->pending.empty()) return;
    population->done = true;
    if (population->onCompletion) population->onCompletion();
}

// Without an installed fetcher, `onFailed` runs inside this call, so a caller must have its state
// ready before calling.
void Fetch(const std::string& url, std::function<void(Engine::TexturePtr)> onLoaded,
           std::function<void(const std::string&)> onFailed) {
    if (!SavedData::imageFetcher()) {
        onFailed("No picture source is set");
        return;
    }
    SavedData::imageFetcher()(url, std::move(onLoaded), std::move(onFailed));
}

void FetchMarker(const std::string& url, const std::string& etag, const std::string& lastModified,
                 std::function<void(SavedData::MarkerAnswer)> onAnswer,
                 std::function<void(const std::string&)> onFailed) {
    if (!SavedData::markerFetcher()) {
        onFailed("No picture source is set");
        return;
    }
    SavedData::markerFetcher()(url, etag, lastModified, std::move(onAnswer), std::move(onFailed));
}

// Where a picture that arrived is held: in the cache folder when one is kept there (only its
// name in memory), else in memory.
Engine::EncodedPicturePtr Keep(const std::string& url, SavedData::MarkerAnswer& answer) {
    // Both no cache and a Store that yields no entry fall through to memory. The bytes are moved
    // out only there, after Store has had its use of them.
    if (Engine::DiskCache* cache = SavedData::MarkerCache())
        if (auto entry = cache->Store(url, answer.bytes, answer.etag, answer.lastModified))
            return Engine::EncodedPicture::InCacheFile(entry->file, cache->DerivedFile(url, "features"));
    return Engine::EncodedPicture::InMemory(std::move(answer.bytes));
}

// Why downloaded bytes cannot serve as a marker picture, from their header alone; empty when
// they can. Checked on arrival, so that nothing unusable is kept or handed to the scanner.
std::string Unusable(const std::vector<std::uint8_t>& bytes) {
    const auto header = Engine::ImageDecoder::ReadHeader(bytes);
    if (!header) return header.error().empty() ? "it is not a picture" : header.error();
    // The sides are bounded first; the area is then multiplied in 64 bits, so two sides that each
    // pass cannot wrap a narrower product.
    if (header->width == 0 || header->height == 0 || header->width > Engine::ImageDecoder::MaxSide ||
        header->height > Engine::ImageDecoder::MaxSide ||
        std::uint64_t{header->width} * header->height > Engine::ImageDecoder::MaxPixels)
        return "it declares " + std::to_string(header->width) + " x " + std::to_string(header->height) +
               " pixels";
    return {};
}

// The slot is filled before the event, so listeners already find the new picture. It is not
// touched afterwards, since a listener that adds a product can move the map's entries.
void Place(const std::string& key, Engine::EncodedPicturePtr picture) {
    Engine::EncodedPicturePtr* slot = SavedData::ProductImages().find(key);
    if (!slot) return;
    *slot = std::move(picture);
    SavedData::MarkerArrived().Invoke(key);
}

// Both callbacks take the key out of flight before settling it: a completion that starts another
// population can then ask for a failed marker again instead of finding it still on its way.
void RequestMarker(const std::shared_ptr<Population>& population, const std::string& key,
                   const std::string& url) {
    FetchMarker(
        url, {}, {},
        [population, key, url](SavedData::MarkerAnswer answer) {
            SavedData::MarkersInFlight().erase(key);
            // No validators were sent, so "not modified" refers to no copy here and counts as a
            // failure.
            const std::string unusable = answer.notModified ? "it came back empty" : Unusable(answer.bytes);
            if (unusable.empty())
                Place(key, Keep(url, answer));
            else
                Engine::Log::Warning(
                    "The marker picture of product {0} cannot be used ({1}); going on without it.", key,
                    unusable);
            Settle(population, key);
        },
        [population, key](const std::string& description) {
            SavedData::MarkersInFlight().erase(key);
            Engine::Log::Info(description);
            Engine::Log::Warning(
                "The marker picture of product {0} could not be fetched; going on without it.", key);
            Settle(population, key);
        });
}

// A kept copy is used at once; the server is asked meanwhile whether it still holds.
void Revalidate(const std::string& key, const std::string& url, const Engine::DiskCache::Entry& entry) {
    FetchMarker(
        url, entry.etag, entry.lastModified,
        [key, url](SavedData::MarkerAnswer answer) {
            // Looked up when the answer comes, because UseMarkerCache may have replaced the cache
            // since the request.
            Engine::DiskCache* cache = SavedData::MarkerCache();
            if (answer.notModified) {
                if (cache) cache->Touch(url);
                return;
            }
            // Tested before Keep and Place, so the slot goes on holding the kept picture.
            if (const std::string unusable = Unusable(answer.bytes); !unusable.empty()) {
                Engine::Log::Warning(
                    "The new marker picture of product {0} cannot be used ({1}); the kept one stays.", key,
                    unusable);
                return;
            }
            // This raises MarkerArrived a second time for the key, which is how listeners learn of
            // the replacement.
            Place(key, Keep(url, answer));
        },
        [url](const std::string& description) {
            Engine::Log::Info("The kept marker picture {0} could not be checked ({1}); it is used as kept.",
                              url, description);
        });
}

} // namespace

// Only reserves the slot and notes the URL. The first URL for an id wins: a repeated id changes
// nothing, even with another URL.
void SavedData::AddImage(std::int32_t productId, const std::string& imageUrl) {
    const std::string key = std::to_string(productId);
    if (ProductImages().contains(key)) return;
    ProductImages().insert(key, nullptr);
    ProductMarkers().set(key, imageUrl);
}

void SavedData::AddShopImage(std::int32_t shopId, const std::string& imageUrl) {
    const std::string key = std::to_string(shopId);
    if (ShopImages().contains(key)) return;
    // Claimed before the fetch, since the answer may come inside Fetch and needs a slot to fill;
    // it also stops a second request for the same shop.
    ShopImages().insert(key, nullptr);
    Fetch(
        imageUrl,
        [key](Engine::TexturePtr picture) {
            // Found again by key rather than captured as a pointer, because later inserts can move
            // the entries.
            if (Engine::TexturePtr* slot = ShopImages().find(key)) *slot = picture;
        },
        [key](const std::string& description) {
            Engine::Log::Info(description);
            // Forgotten, so that the next sign-in asks for it again.
            if (Engine::TexturePtr* slot = ShopImages().find(key); slot && !*slot) ShopImages().erase(key);
        });
}

// True for an empty catalogue as well.
bool SavedData::CheckProductImages() {
    for (const auto& [key, picture] : ProductImages())
        if (!picture) return false;
    return true;
}

void SavedData::PopulateProductImages(std::function<void()> onCompletion) {
    auto population = std::make_shared<Population>();
    population->onCompletion = std::move(onCompletion);
    // Copied out first: placing a picture runs listeners, and one that adds a product would
    // invalidate a walk over ProductImages.
    std::vector<std::pair<std::string, std::string>> missing;
    for (const auto& [key, picture] : ProductImages()) {
        if (picture) continue;
        const std::string* url = ProductMarkers().find(key);
        missing.emplace_back(key, url ? *url : std::string());
    }
    // Sent only after `pending` is complete. If the first of two requests were answered on the
    // spot while the second was not yet listed, the completion would run too early.
    std::vector<std::pair<std::string, std::string>> requests;
    for (const auto& [key, url] : missing) {
        if (Engine::DiskCache* cache = MarkerCache(); cache && !url.empty())
            if (auto entry = cache->Find(url)) {
                // Placed before the recheck, which may answer at once: in the other order the kept
                // copy would overwrite the newer picture.
                Place(key,
                      Engine::EncodedPicture::InCacheFile(entry->file, cache->DerivedFile(url, "features")));
                // Not added to `pending`, so the completion does not wait for the recheck.
                Revalidate(key, url, *entry);
                continue;
            }
        // Already on its way for an earlier population: that one places it.
        if (MarkersInFlight().contains(key)) continue;
        population->pending.insert(key);
        requests.emplace_back(key, url);
    }
    // Also reached when the markers still missing all belong to an earlier population, so the
    // completion may run while some slots are null.
    if (population->pending.empty()) {
        population->done = true;
        if (population->onCompletion) population->onCompletion();
        return;
    }
    for (const auto& [key, url] : requests) {
        // Entered before the request, because an answer given inside the call erases the key;
        // entered afterwards, it would stay in flight and never be asked for again.
        MarkersInFlight().insert(key);
        RequestMarker(population, key, url);
    }
}

} // namespace Zentrel::Framework::Data
