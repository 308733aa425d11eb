/*
 * Declares the skin shop, which fills in the kit's shop manager for SkinItemData through protected
 * overrides.
 */
#pragma once

#include "minigame/SkinItemData.h"
#include "minigame/kit/ShopManager.h"

namespace Zentrel::Minigame {

class SkinsShopManager : public TreskCasualGameKit::ShopManager<SkinItemData> {
public:
    SkinList skinList;
    // Added to the player's cash after each rewarded ad that succeeds.
    float adRewardCash = 25;

    void OpenSkinsScreen();
    void WatchAdForCash();

protected:
    void Start() override;
    std::vector<SkinItemData> GetDefaultList() override;
    float Getcash() override;
    std::vector<int> GetUnlockedItemIDs() override;
    int GetSelectedItemID() override;
    void ItemSelected(bool isAlreadyPurchased, bool hasSufficientCash, const SkinItemData& item) override;
    // The spelling must match the base class; with `override`, renaming it here alone would not
    // compile.
    void ItemPurcahsed(bool success, float remaingingCash, int newUnlockedId) override;

private:
    void ShowCash();
    void OnAdSuccess();
    void OnAdFailed();
};

} // namespace Zentrel::Minigame
