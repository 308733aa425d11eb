#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace Zentrel::Framework::UI {

// The pair of marks beside a checked field: both hidden first, then exactly the one that fits,
// or none while the field's verdict is not to be shown yet.
class FieldIndicator {
public:
    static void Show(const Engine::Ref<Engine::Image>& valid, const Engine::Ref<Engine::Image>& invalid,
                     bool isValid, bool shown = true);
};

} // namespace Zentrel::Framework::UI
