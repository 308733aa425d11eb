#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"
#include "minigame/kit/ShopItem.h"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace TreskCasualGameKit {

// A shop over item records of type T (derived from `ShopItemData`): builds the grid, selects
// bought items and offers the locked ones for sale.
template <typename T> class ShopManager : public Engine::Component {
    static_assert(std::is_base_of_v<ShopItemData, T>);

public:
    Engine::Ref<Engine::GameObject> container;
    // Builds one cell under the given parent; its `ShopItem` is the cell.
    std::function<ShopItem*(Engine::GameObject* parent)> shopItemTemplate;
    Engine::Ref<ShopItem> selectedShopItem;
    Engine::Ref<ShopItem> selectedShopItemforBuying;
    float availableCash = 0;
    std::vector<int> unlockedItemIDs;
    int selectedItemID = 0;
    std::vector<Engine::Ref<ShopItem>> cells;

    void InitShopList() {
        availableCash = Getcash();
        unlockedItemIDs = GetUnlockedItemIDs();
        selectedItemID = GetSelectedItemID();
        if (!container || !shopItemTemplate) return;
        m_Items = GetDefaultList();
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
            const T& item = m_Items[i];
            ShopItem* cell = shopItemTemplate(container.Get());
            if (!cell) continue;
            // Each cell its own path ("Skin-3"), so that a script can press any of them.
            cell->gameObject().SetName(cell->gameObject().name() + "-" + std::to_string(item.ID));
            cells.emplace_back(cell);
            cell->setItem(item);
            Engine::Ref<ShopItem> ref(cell);
            if (auto* b = cell->gameObject().template GetComponentInChildren<Engine::Button>(true))
                m_CellListeners.push_back(b->onClick.Listen([this, ref] {
                    if (ref) selectItem(ref.Get());
                }));
            if (std::find(unlockedItemIDs.begin(), unlockedItemIDs.end(), item.ID) != unlockedItemIDs.end())
                cell->toggleLock(false);
            if (item.ID == selectedItemID) {
                cell->toggleselection(true);
                selectedShopItem = cell;
            }
        }
        shopItemsInitialised();
    }

    void RefreshScreen() { availableCash = Getcash(); }

    void selectItem(ShopItem* shopItem) {
        if (!shopItem) return;
        if (shopItem->itemData.isLocked) {
            selectedShopItemforBuying = shopItem;
            ItemSelected(false, shopItem->itemData.cost <= availableCash, ItemOf(*shopItem));
            return;
        }
        if (selectedShopItem && selectedShopItem.Get() != shopItem) selectedShopItem->toggleselection(false);
        selectedShopItem = shopItem;
        shopItem->toggleselection(true);
        ItemSelected(true, true, ItemOf(*shopItem));
    }

    // Completes the purchase of the cell waiting for it; with none waiting it does nothing.
    void BuyItem() {
        if (!selectedShopItemforBuying) return;
        ShopItem* cell = selectedShopItemforBuying.Get();
        if (cell->itemData.cost > availableCash) {
            ItemPurcahsed(false, 0, 0);
            return;
        }
        cell->toggleLock(false);
        selectItem(cell);
        availableCash -= cell->itemData.cost;
        ItemPurcahsed(true, availableCash, cell->itemData.ID);
        selectedShopItemforBuying.Reset();
    }

protected:
    virtual std::vector<T> GetDefaultList() = 0;
    virtual float Getcash() = 0;
    virtual std::vector<int> GetUnlockedItemIDs() = 0;
    virtual int GetSelectedItemID() = 0;
    virtual void shopItemsInitialised() {}
    virtual void ItemSelected(bool isAlreadyPurchased, bool hasSufficientCash, const T& item) = 0;
    virtual void ItemPurcahsed(bool success = true, float remaingingCash = 0.0f, int newUnlockedId = 0) = 0;

    const T& ItemOf(const ShopItem& cell) const {
        for (auto& item : m_Items)
            if (item.ID == cell.itemData.ID) return item;
        return m_Items.front();
    }

private:
    std::vector<T> m_Items;
    // The cells sit in `container`, which need not be below the shop: a cell tapped after the
    // shop is gone must not reach it.
    std::vector<Engine::Subscription> m_CellListeners;
};

} // namespace TreskCasualGameKit
