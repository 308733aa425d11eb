/*
 * Places the object on a sine curve driven by its timer, which enabling restarts, so motion begins
 * at x = 0.
 */
#include "ui/widgets/shrinkGrowAnim.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace Zentrel::Framework::UI {

void shrinkGrowAnim::OnEnable() {
    timer = 0;
    transform().localPosition.x = max * std::sin(timer);
}

void shrinkGrowAnim::Update() {
    transform().localPosition.x = max * std::sin(timer);
    timer += Engine::Time::deltaTime();
}

} // namespace Zentrel::Framework::UI
