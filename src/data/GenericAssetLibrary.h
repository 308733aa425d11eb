/*
 * Serves assets from a store keyed by id and turns a miss into one download. GetAsset puts the
 * caller on a waiting list, the fetched data goes through the create method, the result is stored,
 * and Answer empties the list. GetMultipleAssets is built on GetAsset and counts answers until the
 * last id is in, failures included. The shared flag `m_Alive` lets callbacks that outlive the
 * library notice it before they touch `this`. There is no locking, so calls and callbacks must not
 * overlap on different threads.
 */
#pragma once

#include "data/IAsset.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vextan::Framework {

// A cache of assets by id that fetches a missing asset once however many callers wait for it,
// builds it from the fetched data through a factory, and answers every waiting caller.
// Callbacks may answer later; a library destroyed meanwhile ignores their answers.
template <typename T, typename U> class GenericAssetLibrary {
    static_assert(std::is_base_of_v<IAsset, T>, "assets carry an id");

public:
    using AssetPtr = std::shared_ptr<T>;
    using AssetCallback = std::function<void(AssetPtr)>;
    using AssetsCallback = std::function<void(std::optional<std::vector<AssetPtr>>)>;
    using DownloadMethod = std::function<void(std::int32_t id, std::function<void(std::int32_t, U)> onLoaded,
                                              std::function<void()> onFailed)>;
    using CreateMethod = std::function<void(U data, std::function<void(AssetPtr)> onCreated)>;

    GenericAssetLibrary(DownloadMethod download, CreateMethod create,
                        std::function<void()> onAssetNotExists = {})
        : m_DownloadMethod(std::move(download)), m_CreateIAssetMethod(std::move(create)),
          m_OnAssetNotExists(std::move(onAssetNotExists)) {}
    explicit GenericAssetLibrary(CreateMethod create, std::function<void()> onAssetNotExists = {})
        : m_CreateIAssetMethod(std::move(create)), m_OnAssetNotExists(std::move(onAssetNotExists)) {}

    // Callbacks hold `this`, and a copy would share `m_Alive`, so destroying one library would
    // silence the callbacks of the other.
    GenericAssetLibrary(const GenericAssetLibrary&) = delete;
    GenericAssetLibrary& operator=(const GenericAssetLibrary&) = delete;
    ~GenericAssetLibrary() { *m_Alive = false; }

    // Without a download method a missing asset cannot be fetched: its callers get none at once.
    void GetAsset(std::int32_t assetId, AssetCallback callback) {
        if (auto it = m_AssetsDictionary.find(assetId); it != m_AssetsDictionary.end()) {
            if (callback) callback(it->second);
            return;
        }
        // Runs on each miss, also when the id is already being fetched.
        if (m_OnAssetNotExists) m_OnAssetNotExists();
        if (auto waiting = m_CallsDictionary.find(assetId); waiting != m_CallsDictionary.end()) {
            if (callback) waiting->second.push_back(std::move(callback));
            return;
        }
        if (!m_DownloadMethod) {
            if (callback) callback(nullptr);
            return;
        }
        // Listed before the download starts, since a download method may answer before it returns
        // and Answer must find the list. An empty callback is listed too: the entry itself marks
        // the id as being fetched.
        m_CallsDictionary[assetId].push_back(std::move(callback));
        std::weak_ptr<bool> alive = m_Alive;
        m_DownloadMethod(
            assetId,
            [this, alive, assetId](std::int32_t, U data) {
                if (alive.expired() || !*alive.lock()) return;
                m_CreateIAssetMethod(std::move(data), [this, alive, assetId](AssetPtr asset) {
                    if (alive.expired() || !*alive.lock()) return;
                    if (asset) {
                        // The requested id replaces whatever the factory gave, so the asset's id
                        // and its key agree. The id passed to the loaded callback is ignored.
                        asset->SetId(assetId);
                        m_AssetsDictionary[assetId] = asset;
                    } else {
                        Engine::Log::Info("---- null assest");
                    }
                    // Reached after a null asset as well, or its callers would go on waiting.
                    Answer(assetId);
                });
            },
            [this, alive, assetId] {
                if (alive.expired() || !*alive.lock()) return;
                Engine::Log::Warning("OnGetAssetError id={0}", assetId);
                Answer(assetId);
            });
    }

    // False, and nothing else, while another multiple request runs. An absent or empty list is
    // answered at once with none.
    bool GetMultipleAssets(const std::vector<std::int32_t>* assetIdList, AssetsCallback callback) {
        if (m_DownloadAssetsInProgress) return false;
        if (!assetIdList || assetIdList->empty()) {
            if (callback) callback(GetStoredAssets(assetIdList));
            return true;
        }
        m_DownloadAssetsInProgress = true;
        m_DownloadedAssetCounter = 0;
        // Copied and shared, because answers may come after the caller's list is gone.
        auto ids = std::make_shared<std::vector<std::int32_t>>(*assetIdList);
        auto done = std::make_shared<AssetsCallback>(std::move(callback));
        std::weak_ptr<bool> alive = m_Alive;
        for (std::int32_t id : *ids) {
            Engine::Log::Info("Getting asset {0}", id);
            // Each position counts, repeats included. For 4, 7, 4 with only 4 stored, the first
            // and third count at once and make 2; the answer for 7 makes 3 and finishes the
            // request.
            GetAsset(id, [this, alive, ids, done](AssetPtr) {
                if (alive.expired() || !*alive.lock()) return;
                if (++m_DownloadedAssetCounter < static_cast<std::int32_t>(ids->size())) return;
                // Cleared before answering, so the answer may start the next multiple request.
                m_DownloadAssetsInProgress = false;
                if (*done) (*done)(GetStoredAssets(ids.get()));
            });
        }
        return true;
    }

    AssetPtr GetStoredAsset(std::int32_t assetId) const {
        auto it = m_AssetsDictionary.find(assetId);
        return it == m_AssetsDictionary.end() ? nullptr : it->second;
    }

    // Keeps the order and repeats of the list and leaves out ids that are not stored: 1, 2, 3
    // without 2 gives the assets 1 and 3.
    std::optional<std::vector<AssetPtr>> GetStoredAssets(const std::vector<std::int32_t>* assetIdList) const {
        if (!assetIdList || assetIdList->empty()) return std::nullopt;
        std::vector<AssetPtr> found;
        for (std::int32_t id : *assetIdList)
            if (auto asset = GetStoredAsset(id)) found.push_back(std::move(asset));
        // None rather than an empty list, so a list that is returned holds at least one asset.
        if (found.empty()) return std::nullopt;
        return found;
    }

    // In ascending id order, as std::map walks its keys.
    std::vector<AssetPtr> GetAllStoredAssets() const {
        std::vector<AssetPtr> all;
        for (const auto& [id, asset] : m_AssetsDictionary)
            all.push_back(asset);
        return all;
    }

    void AddOrUpdateAsset(AssetPtr asset) {
        // std::move is only a cast here, so Id() is read before the pointer is taken over.
        if (asset) m_AssetsDictionary[asset->Id()] = std::move(asset);
    }
    void AddOrUpdateAssets(const std::vector<AssetPtr>& assets) {
        for (const auto& asset : assets)
            AddOrUpdateAsset(asset);
    }
    // The asset is stored under the id it reports itself; a factory that answers null stores
    // nothing.
    void AddOrUpdateAsset(U data, const CreateMethod& factory) {
        if (!factory) return;
        std::weak_ptr<bool> alive = m_Alive;
        factory(std::move(data), [this, alive](AssetPtr asset) {
            if (!alive.expired() && *alive.lock()) AddOrUpdateAsset(std::move(asset));
        });
    }
    void AddOrUpdateAssets(std::vector<U> dataList, const CreateMethod& factory) {
        for (auto& data : dataList)
            AddOrUpdateAsset(std::move(data), factory);
    }

    void Clear() {
        m_CallsDictionary.clear();
        m_AssetsDictionary.clear();
        // The waiting lists held the counting callback of a multiple request: it can never
        // finish now, so the library must not stay busy waiting for it.
        m_DownloadAssetsInProgress = false;
        m_DownloadedAssetCounter = 0;
    }

    // Tells of multiple requests only; a single GetAsset under way does not show here.
    bool busy() const { return m_DownloadAssetsInProgress; }

private:
    void Answer(std::int32_t assetId) {
        auto it = m_CallsDictionary.find(assetId);
        // Clear may have dropped the list while the fetch ran.
        if (it == m_CallsDictionary.end()) return;
        // Taken out first: a caller that asks again from its callback starts a fresh fetch.
        auto callers = std::move(it->second);
        m_CallsDictionary.erase(it);
        AssetPtr asset = GetStoredAsset(assetId);
        for (auto& cb : callers)
            if (cb) cb(asset);
    }

    std::map<std::int32_t, std::vector<AssetCallback>> m_CallsDictionary;
    std::map<std::int32_t, AssetPtr> m_AssetsDictionary;
    DownloadMethod m_DownloadMethod;
    CreateMethod m_CreateIAssetMethod;
    std::function<void()> m_OnAssetNotExists;
    std::int32_t m_DownloadedAssetCounter = 0;
    bool m_DownloadAssetsInProgress = false;
    // The library is the only lasting owner; callbacks keep weak pointers, so `expired()` turns
    // true once it is destroyed.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Vextan::Framework
