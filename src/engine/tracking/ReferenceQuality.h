#pragma once

#include <string>

namespace Engine {

// What validation made of a reference picture. `refusal` is empty when the picture was accepted;
// otherwise it says why in words fit for a log line.
struct ReferenceQuality {
    int score = 0; // 0-100: how many distinctive features, how well spread, how unrepetitive
    std::string refusal;
    int features = 0;

    bool IsAccepted() const { return refusal.empty(); }
};

} // namespace Engine
