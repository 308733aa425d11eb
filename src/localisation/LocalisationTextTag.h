#pragma once

#include <memory>
#include <string>

namespace Vextan::Localisation {

// A named key asset: its key is its own name in capitals.
class LocalisationTextTag {
public:
    explicit LocalisationTextTag(std::string assetName) : name(std::move(assetName)) {}

    std::string name;
    std::string Id() const;
    std::string T() const;
};

using LocalisationTextTagPtr = std::shared_ptr<LocalisationTextTag>;

} // namespace Vextan::Localisation
