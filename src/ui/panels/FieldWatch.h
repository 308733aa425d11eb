#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/TextInput.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Zentrel::Framework::UI {

// The checks a form runs on its text fields while the user types. They go with the form that
// holds this, so a field that outlives it calls nothing of it. It also tells whether a field's
// verdict may be shown yet: a mark on a field nobody has typed in is only noise.
class FieldWatch {
public:
    // Runs `check` with the field's text at every change; a missing field is skipped. A change to
    // a text that is not empty counts as typing in the field.
    void Watch(const Engine::Ref<Engine::TextInput>& field, std::function<void(const std::string&)> check);
    // Typed in since the form last started over, or the user tried to send the form.
    bool Judged(const Engine::Ref<Engine::TextInput>& field) const;
    // The user tried to send the form: every field's verdict shows.
    void Tried() { m_Tried = true; }
    // The form starts over (opened, sent, emptied): no verdict shows until the next typing.
    void Forget();

private:
    std::vector<Engine::Subscription> m_Listeners;
    std::set<const Engine::TextInput*> m_Typed;
    bool m_Tried = false;
};

} // namespace Zentrel::Framework::UI
