#pragma once

#include "engine/core/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "localisation/LocalisationTextTag.h"

namespace Vextan::Localisation {

// Fills a text widget (its own object's when `textUI` is not set) with a tag's text, from its
// first frame on and after every language change.
class LocalisationSimpleUI : public Engine::Component {
public:
    LocalisationSimpleUI() = default;
    explicit LocalisationSimpleUI(LocalisationTextTagPtr tag) : textTag(std::move(tag)) {}

    Engine::Ref<Engine::Text> textUI;
    LocalisationTextTagPtr textTag;

    void Translate();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Subscription m_Subscription;
};

} // namespace Vextan::Localisation
