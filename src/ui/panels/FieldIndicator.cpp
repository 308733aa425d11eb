#include "ui/panels/FieldIndicator.h"

#include "engine/core/GameObject.h"

namespace Zentrel::Framework::UI {

void FieldIndicator::Show(const Engine::Ref<Engine::Image>& valid, const Engine::Ref<Engine::Image>& invalid,
                          bool isValid, bool shown) {
    if (valid) valid->gameObject().SetActive(false);
    if (invalid) invalid->gameObject().SetActive(false);
    if (!shown) return;
    const auto& mark = isValid ? valid : invalid;
    if (mark) mark->gameObject().SetActive(true);
}

} // namespace Zentrel::Framework::UI
