#pragma once

#include <cstdint>

namespace Vextan::Framework {

// Everything a `GenericAssetLibrary` stores carries its id.
class IAsset {
public:
    virtual ~IAsset() = default;
    virtual std::int32_t Id() const = 0;
    virtual void SetId(std::int32_t id) = 0;
};

} // namespace Vextan::Framework
