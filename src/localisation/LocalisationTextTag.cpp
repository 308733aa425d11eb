/*
 * Turns a tag's name into an upper-case key and asks LocalisationManager for its text, afresh at
 * each call.
 */
#include "localisation/LocalisationTextTag.h"

#include "localisation/LocalisationManager.h"

namespace Vextan::Localisation {

std::string LocalisationTextTag::Id() const {
    return LocalisationManager::ToUpper(name);
}

std::string LocalisationTextTag::T() const {
    return LocalisationManager::T(Id());
}

} // namespace Vextan::Localisation
