/*
 * Shows one shop record in its cell and keeps the price, the padlock and the selection marker in
 * step with it. Widgets that are not assigned are skipped.
 */
#include "minigame/kit/ShopItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace TreskCasualGameKit {

void ShopItem::setItem(const ShopItemData& _skin) {
    itemData = _skin;
    if (thumbNailImage) thumbNailImage->sprite = _skin.thumbnail;
    if (costText) costText->SetText(fmt::format("{}", _skin.cost));
    if (lockImg) lockImg->SetActive(_skin.isLocked);
    // A price only means something for what is still for sale.
    if (costText) costText->gameObject().SetActive(_skin.isLocked);
}

void ShopItem::toggleLock(bool status) {
    itemData.isLocked = status;
    if (lockImg) lockImg->SetActive(status);
    if (costText) costText->gameObject().SetActive(status);
}

void ShopItem::toggleselection(bool status) {
    // Returns before the marker is touched, for true and false alike, so an item has to be
    // unlocked first and selected afterwards.
    if (itemData.isLocked) return;
    if (selectedOverlayImg) selectedOverlayImg->SetActive(status);
}

bool ShopItem::isSelected() const {
    return selectedOverlayImg && selectedOverlayImg->IsActiveSelf();
}

} // namespace TreskCasualGameKit
