#pragma once

// What a scene offers the automation driver: a path of names reaches the first object that
// matches, so two siblings of one name, where either holds a widget, leave a widget that no
// script can reach.
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

#include <map>
#include <string>
#include <vector>

namespace ZentrelTest {

// The paths under `root` (named from it) that more than one object answers, each holding a
// button or a field somewhere below.
inline std::vector<std::string> AmbiguousWidgetPaths(const Engine::GameObject* root,
                                                     const std::string& path = "") {
    std::vector<std::string> out;
    std::map<std::string, int> widgets; // siblings of one name that hold a widget
    std::map<std::string, int> all;
    for (const auto& child : root->children()) {
        ++all[child->name()];
        if (child->GetComponentInChildren<Engine::Selectable>(true)) ++widgets[child->name()];
    }
    for (const auto& [name, count] : widgets)
        if (count > 0 && all[name] > 1) out.push_back(path + name);
    for (const auto& child : root->children()) {
        if (all[child->name()] > 1) continue; // said once for the name
        auto below = AmbiguousWidgetPaths(child.get(), path + child->name() + "/");
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

} // namespace ZentrelTest
