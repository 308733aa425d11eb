#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace Engine {
class RectTransform;
}

namespace TreskCasualGameKit {

// Lays out its children as square cells, `coloumns` per row, from the top-left corner, and
// makes itself as tall as the rows need (a scroll view's content).
class CustomGridLayout : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> container;
    int coloumns = 3;
    float padding = 10;
    float spacing = 5;

    static float CellSize(float width, int coloumns, float padding, float spacing);
    static float ContainerHeight(int childCount, int coloumns, float padding, float spacing, float cell);

    // Places the cells now (also used once the layout task has waited for them).
    void Arrange();

protected:
    void Start() override;

private:
    Engine::Task LayoutTask();
};

} // namespace TreskCasualGameKit
