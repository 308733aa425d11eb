/*
 * Connects the kit's shop to the player's saved progress. The overrides supply cash, owned ids and
 * the selected id from the shared PlayerData, and ItemSelected and ItemPurcahsed write the outcome
 * back. Selections, purchases and ad rewards are saved at once, whereas the fallback in Start
 * changes only memory until some later save.
 */
#include "minigame/SkinsShopManager.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "minigame/AdsManager.h"
#include "minigame/PlayerData.h"
#include "minigame/SoundManager.h"
#include "minigame/UIManager.h"

#include <algorithm>

namespace Zentrel::Minigame {

namespace {
void PlayUI() {
    if (auto* s = SoundManager::Instance()) s->playSound(AudioClips::UI);
}
} // namespace

void SkinsShopManager::Start() {
    // A selected skin the player does not own (an edited or old file) falls back to skin 0.
    auto& data = PlayerData::Instance();
    bool owned = std::find(data.unlockedSkinItems.begin(), data.unlockedSkinItems.end(),
                           data.selectedSkinID) != data.unlockedSkinItems.end();
    // A skin that is not locked in the list counts as owned even when its id is absent from the
    // saved ids.
    for (auto& skin : skinList.skins)
        owned = owned || (skin.ID == data.selectedSkinID && !skin.isLocked);
    if (!owned) {
        Engine::Log::Warning("Selected skin {} is not owned; skin 0 is used.", data.selectedSkinID);
        data.selectedSkinID = 0;
    }
    // Comes after the fallback, so that a selection read through GetSelectedItemID is already the
    // corrected one.
    InitShopList();
}

std::vector<SkinItemData> SkinsShopManager::GetDefaultList() {
    return SkinList(skinList).skins;
}

float SkinsShopManager::Getcash() {
    return PlayerData::Instance().cash;
}

std::vector<int> SkinsShopManager::GetUnlockedItemIDs() {
    auto& ids = PlayerData::Instance().unlockedSkinItems;
    return {ids.begin(), ids.end()};
}

int SkinsShopManager::GetSelectedItemID() {
    return PlayerData::Instance().selectedSkinID;
}

void SkinsShopManager::ShowCash() {
    if (auto* ui = UIManager::Instance(); ui && ui->cashText)
        ui->cashText->SetText(UIManager::GeneralFormat(PlayerData::Instance().cash));
}

void SkinsShopManager::OpenSkinsScreen() {
    PlayUI();
    RefreshScreen();
    ShowCash();
    if (auto* ui = UIManager::Instance()) ui->OpenScreen(UIScreensList::SkinsShop);
}

void SkinsShopManager::ItemSelected(bool isAlreadyPurchased, bool hasSufficientCash,
                                    const SkinItemData& item) {
    PlayUI();
    if (isAlreadyPurchased) {
        PlayerData::Instance().selectedSkinID = item.ID;
        PlayerData::Instance().SaveData();
        return;
    }
    // For a skin not yet owned the pop-up opens either way and only its text differs; no cash is
    // taken and nothing is saved at this point.
    if (auto* ui = UIManager::Instance())
        ui->ToggleOpenCostPopUp(true, hasSufficientCash ? "BUY-SKIN-CONFIRM" : "INSUFFICIENT-CASH");
}

// On success the new skin is also selected, and `remaingingCash` replaces the balance: nothing is
// subtracted here, so it must already be the amount left. On failure the data stays as it was and
// only the pop-up closes.
void SkinsShopManager::ItemPurcahsed(bool success, float remaingingCash, int newUnlockedId) {
    PlayUI();
    if (success) {
        auto& data = PlayerData::Instance();
        data.unlockedSkinItems.push_back(newUnlockedId);
        data.selectedSkinID = newUnlockedId;
        data.cash = remaingingCash;
        data.SaveData();
        ShowCash();
    }
    if (auto* ui = UIManager::Instance()) ui->ToggleOpenCostPopUp(false);
}

void SkinsShopManager::WatchAdForCash() {
    auto* ads = AdsManager::Instance();
    if (!ads) return;
    // The callbacks may run after this component is gone. Each tests the Ref first, where a bare
    // `this` would dangle.
    Engine::Ref<SkinsShopManager> self(this);
    ads->ShowRewardedAd(
        [self] {
            if (self) self->OnAdSuccess();
        },
        [self] {
            if (self) self->OnAdFailed();
        });
}

void SkinsShopManager::OnAdSuccess() {
    auto& data = PlayerData::Instance();
    data.cash += adRewardCash;
    // The inherited availableCash is a separate copy of the balance, so it has to be brought level
    // with the new amount.
    availableCash = data.cash;
    data.SaveData();
    ShowCash();
}

void SkinsShopManager::OnAdFailed() {
    Engine::Log::Info("watch Ad for Cash failed");
}

} // namespace Zentrel::Minigame
