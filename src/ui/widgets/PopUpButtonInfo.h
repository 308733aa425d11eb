#pragma once

#include <functional>
#include <string>

namespace Vextan::PopUpUI {

// One entry of the button window: a label and what pressing it does.
struct PopUpButtonInfo {
    std::string Label;
    std::function<void()> Action;

    PopUpButtonInfo() = default;
    PopUpButtonInfo(std::string label, std::function<void()> action)
        : Label(std::move(label)), Action(std::move(action)) {}

    // Runs after the callbacks already there.
    void AddAction(std::function<void()> action) {
        if (!action) return;
        if (!Action) {
            Action = std::move(action);
            return;
        }
        Action = [first = std::move(Action), then = std::move(action)] {
            first();
            then();
        };
    }
};

} // namespace Vextan::PopUpUI
