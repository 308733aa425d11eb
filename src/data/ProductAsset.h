/*
 * Holds the texts, type, timing and audio details of one asset, and pairs them with JSON keys in
 * one list. Product carries a list of these records, and ToIdAssetDictionary copies them into a
 * map by id.
 */
#pragma once

#include "data/AssetType.h"
#include "data/JsonMember.h"
#include "data/PresentationTemplate.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace Zentrel::Framework::Data {

// One medium of a product's presentation.
struct ProductAsset {
    // Must differ between assets that go into one map; two left at the default 0 clash.
    std::int32_t id = 0;
    std::string url;
    std::string title;
    std::string description;
    AssetType type = AssetType::image;
    std::int32_t duration = 0; // seconds on screen
    PresentationTemplate presentationTemplate = PresentationTemplate::template0;
    std::string audioPath;
    // Stored apart from `audioPath`; nothing in the record keeps the two in step.
    bool hasAudio = false;

    static constexpr auto JsonMembers() {
        using Vextan::Utils::Member;
        return std::tuple{Member("id", &ProductAsset::id),
                          Member("url", &ProductAsset::url),
                          Member("title", &ProductAsset::title),
                          Member("description", &ProductAsset::description),
                          Member("type", &ProductAsset::type),
                          Member("duration", &ProductAsset::duration),
                          Member("presentationTemplate", &ProductAsset::presentationTemplate),
                          Member("audioPath", &ProductAsset::audioPath),
                          Member("hasAudio", &ProductAsset::hasAudio)};
    }
};

} // namespace Zentrel::Framework::Data
