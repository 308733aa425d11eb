/*
 * Switches a pair of images so that at most one is visible, the one the flag picks; if that one is
 * missing, neither shows.
 */
#include "ui/panels/FieldIndicator.h"

#include "engine/core/GameObject.h"

namespace Zentrel::Framework::UI {

void FieldIndicator::Show(const Engine::Ref<Engine::Image>& valid, const Engine::Ref<Engine::Image>& invalid,
                          bool isValid) {
    if (valid) valid->gameObject().SetActive(false);
    if (invalid) invalid->gameObject().SetActive(false);
    const auto& shown = isValid ? valid : invalid;
    if (shown) shown->gameObject().SetActive(true);
}

} // namespace Zentrel::Framework::UI
