/*
 * Turns JSON text into checked minigame settings, or into no value and a reason. Load reads the
 * resource and hands the text to Parse, which fetches the fields through helpers that throw at the
 * first bad one. Parse catches those throws and the JSON library's own exceptions, so a bad file
 * reaches the caller as an empty result, not as half-filled settings. The order of reads matters
 * where one field is the lower limit of another.
 */
#include "minigame/MinigameSettings.h"

#include "engine/storage/Resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace Zentrel::Minigame {

namespace {

using nlohmann::json;

// Carries a reason from the helpers up to the catch in Parse. It does not derive from
// std::exception, so a handler for that type would not catch it.
struct Invalid {
    std::string reason;
};

// An entry that is not an object also ends up here as a missing field, since contains is false for
// it. The result refers into j and is valid only as long as j is.
const json& Field(const json& j, const char* name) {
    if (!j.contains(name)) throw Invalid{fmt::format("'{}' is missing", name)};
    return j.at(name);
}

float Number(const json& j, const char* name, float min) {
    const json& v = Field(j, name);
    if (!v.is_number()) throw Invalid{fmt::format("'{}' is not a number", name)};
    float f = v.get<float>();
    // The minimum itself is allowed. The finite check is needed because infinity would pass the
    // comparison with min.
    if (!std::isfinite(f) || f < min) throw Invalid{fmt::format("'{}' is {}, below {}", name, f, min)};
    return f;
}

int Integer(const json& j, const char* name, int min) {
    const json& v = Field(j, name);
    // Goes by how the number is written: 2.0 is a floating-point value to the JSON library and is
    // refused, although it is whole.
    if (!v.is_number_integer()) throw Invalid{fmt::format("'{}' is not a whole number", name)};
    // Read as unsigned first: above the signed 64-bit range it would wrap to a small number.
    bool fits = !v.is_number_unsigned() || v.get<std::uint64_t>() <= 1'000'000;
    // A value that does not fit is not converted at all; the 0 is a filler, and the fits flag
    // alone triggers the error.
    auto i = fits ? v.get<long long>() : 0;
    if (!fits || i < min || i > 1'000'000)
        throw Invalid{fmt::format("'{}' is {}, out of range (at least {})", name, v.dump(), min)};
    // Nothing is lost in the cast, as the value is at most 1,000,000 here.
    return static_cast<int>(i);
}

Engine::Color ColorOf(const json& j, const char* name, std::size_t entry) {
    const json& v = Field(j, name);
    if (!v.is_array() || v.size() != 4)
        throw Invalid{fmt::format("palette entry {}: '{}' is not four numbers", entry, name)};
    float c[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number())
            throw Invalid{fmt::format("palette entry {}: '{}' is not four numbers", entry, name)};
        c[i] = v[i].get<float>();
        // Written as a negated range test so that NaN, for which both comparisons are false, would
        // be refused too.
        if (!(c[i] >= 0 && c[i] <= 1))
            throw Invalid{fmt::format("palette entry {}: '{}' has a component outside 0–1", entry, name)};
    }
    return {c[0], c[1], c[2], c[3]};
}

} // namespace

// Stops at the first problem and reports only that one. On success the error text is left as it
// was.
std::optional<MinigameSettings> MinigameSettings::Parse(const std::string& text, std::string* error) {
    try {
        json j = json::parse(text);
        if (!j.is_object()) throw Invalid{"the settings are not a JSON object"};
        MinigameSettings s;
        s.perfectDist = Number(j, "perfectDist", 0);
        s.defaultBlockSpeed = Number(j, "defaultBlockSpeed", 0);
        // The default speed is the lower limit here: with a default of 3.2 a maximum of 3 is
        // refused, while 3.2 passes.
        s.maxBlockSpeed = Number(j, "maxBlockSpeed", s.defaultBlockSpeed);
        s.blockSpeedDelta = Number(j, "blockSpeedDelta", 0);
        // These two are divisors of the score: 0 would leave the speed rule undefined.
        s.blockSpeedIncreaseScore = Integer(j, "blockSpeedIncreaseScore", 1);
        s.blockSpeedResetScore = Integer(j, "blockSpeedResetScore", 1);
        s.scoreUnit = Integer(j, "scoreUnit", 1);
        s.cashUpdateFrequency = Integer(j, "cashUpdateFrequency", 0);
        s.continueSeconds = Number(j, "continueSeconds", 0);
        s.adRewardCash = Number(j, "adRewardCash", 0);
        s.advertSeconds = Number(j, "advertSeconds", 0);
        s.cameraSpeed = Number(j, "cameraSpeed", 0);
        s.zoomOutFactor = Number(j, "zoomOutFactor", 0);
        s.minZoomValue = Number(j, "minZoomValue", 0);
        // Must be read after minZoomValue, which is its lower limit.
        s.maxZoomValue = Number(j, "maxZoomValue", s.minZoomValue);
        s.colorDelta = Number(j, "colorDelta", 0);
        s.bgTransitionSpeed = Number(j, "bgTransitionSpeed", 0);
        s.makeKinematicTime = Integer(j, "makeKinematicTime", 0);
        s.disableTime = Integer(j, "disableTime", 0);
        const json& palette = Field(j, "palette");
        if (!palette.is_array()) throw Invalid{"'palette' is not a list"};
        // The colour blend always reads two entries.
        if (palette.size() < 2)
            throw Invalid{fmt::format("'palette' has {} entries; it needs at least 2", palette.size())};
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (!palette[i].is_object()) throw Invalid{fmt::format("palette entry {} is not an object", i)};
            s.palette.colors.push_back({ColorOf(palette[i], "blockColor", i),
                                        ColorOf(palette[i], "TopColor", i),
                                        ColorOf(palette[i], "BottomColor", i)});
        }
        const json& skins = Field(j, "skins");
        if (!skins.is_array() || skins.empty()) throw Invalid{"'skins' is not a list of skins"};
        for (auto& entry : skins) {
            Skin skin;
            skin.ID = Integer(entry, "ID", 0);
            // The type is tested before the value is read, so the reason names the setting instead
            // of being the library's general type error.
            if (!Field(entry, "isLocked").is_boolean())
                throw Invalid{"a skin's 'isLocked' is not true or false"};
            skin.isLocked = entry.at("isLocked").get<bool>();
            skin.cost = Number(entry, "cost", 0);
            if (!Field(entry, "thumbnail").is_string()) throw Invalid{"a skin's 'thumbnail' is not a path"};
            skin.thumbnail = entry.at("thumbnail").get<std::string>();
            // Compares with the skins accepted so far. Ids must be unique because the selected
            // skin is looked up by its id.
            for (auto& other : s.skins)
                if (other.ID == skin.ID) throw Invalid{fmt::format("skin id {} appears twice", skin.ID)};
            s.skins.push_back(std::move(skin));
        }
        // The one optional field: without it the default stays, but a value of the wrong type
        // still fails the whole parse.
        if (j.contains("playStoreURL")) {
            if (!j["playStoreURL"].is_string()) throw Invalid{"'playStoreURL' is not a text"};
            s.playStoreURL = j["playStoreURL"].get<std::string>();
        }
        // Checked once the full list is read, because skin 0 may stand anywhere in it. Being
        // present but locked is not enough.
        bool hasZero = false;
        for (auto& skin : s.skins)
            hasZero = hasZero || (skin.ID == 0 && !skin.isLocked);
        if (!hasZero) throw Invalid{"there is no unlocked skin with id 0"};
        return s;
    } catch (const Invalid& e) {
        if (error) *error = e.reason;
    } catch (const json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

std::optional<MinigameSettings> MinigameSettings::Load(std::string* error) {
    auto text = Engine::Resources::LoadText(ResourceName);
    if (!text) {
        if (error) *error = fmt::format("{} could not be read", ResourceName);
        return std::nullopt;
    }
    // Parse writes to a local text, because the caller's pointer may be null and the resource name
    // still has to go in front of the reason.
    std::string reason;
    auto s = Parse(*text, &reason);
    if (!s && error) *error = fmt::format("{}: {}", ResourceName, reason);
    return s;
}

} // namespace Zentrel::Minigame
