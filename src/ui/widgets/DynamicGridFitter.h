#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Zentrel::Framework::UI {

// Sizes the cells of its grid so that `noOfColumns` of them fill the width, each
// `aspectRatio` (height ÷ width) tall, at the end of the frame it is enabled in.
class DynamicGridFitter : public Engine::Component {
public:
    DynamicGridFitter() = default;
    DynamicGridFitter(float ratio, int columns) : aspectRatio(ratio), noOfColumns(columns) {}

    Engine::Ref<Engine::RectTransform> container;
    float aspectRatio = 1;
    int noOfColumns = 2;
    Engine::Ref<Engine::GridLayoutGroup> gridLayoutGroup;

    void Fit();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    Engine::Task FitAtEndOfFrame();
};

} // namespace Zentrel::Framework::UI
