#pragma once

#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Cells of one size, row by row from the top-left. `Flexible` fits as many columns as the
// width allows; `FixedColumnCount` uses `constraintCount`.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    int ColumnsFor(float width) const;
    void SetLayout(const Rect& rect) override;
    void DescribeLayout(LayoutKey& key) const override;
    Vector2 PreferredSize(float width) override;
};

} // namespace Engine
