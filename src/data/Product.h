/*
 * Holds a product and its assets as plain values, and pairs each field with its JSON key in one
 * list. The readers and the writer work from that list, so a field left out of it is neither read
 * nor written. The initial values matter, because a key absent from the text leaves them in place.
 */
#pragma once

#include "data/JsonMember.h"
#include "data/ProductAsset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Zentrel::Framework::Data {

// One product with its presentation, as the backend sends it (exact keys).
struct Product {
    std::int32_t id = 0;
    std::string title;
    // The underscore is needed because `template` is a C++ keyword; the JSON key has none.
    std::int32_t template_ = 0;
    std::string description;
    std::string creatorName;
    std::string creatorDescription;
    std::string cretorContactInfo; // the backend's spelling
    std::string creatorImage;
    std::string creatorVideo;
    // None when the body has no "productAssets": consumers read that as no assets.
    std::optional<std::vector<ProductAsset>> productAssets;
    // A plain integer, while ProductAsset holds an enumeration under the same key.
    std::int32_t presentationTemplate = 0;
    std::int32_t markerWidth = 0;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        // The order here is also the order in which the writer puts the keys.
        return std::tuple{Member("id", &Product::id),
                          Member("title", &Product::title),
                          Member("template", &Product::template_),
                          Member("description", &Product::description),
                          Member("creatorName", &Product::creatorName),
                          Member("creatorDescription", &Product::creatorDescription),
                          Member("cretorContactInfo", &Product::cretorContactInfo),
                          Member("creatorImage", &Product::creatorImage),
                          Member("creatorVideo", &Product::creatorVideo),
                          Member("productAssets", &Product::productAssets),
                          Member("presentationTemplate", &Product::presentationTemplate),
                          Member("markerWidth", &Product::markerWidth)};
    }
};

} // namespace Zentrel::Framework::Data
