#pragma once

#include <string>

namespace Vextan::Localisation {

// What a language button tells the settings panel after a switch; the panel implements it.
class LanguageSelectionPanel {
public:
    virtual ~LanguageSelectionPanel() = default;
    virtual void SetSelectedLanguage(const std::string& languageCulture) = 0;
};

} // namespace Vextan::Localisation
