/*
 * Checks that the shipped settings asset parses, that damaged variants of it are refused with a
 * message naming the cause, and that a palette can be made opaque. The refusal table edits parsed
 * JSON and feeds the dumped text back to the parser, so it means something only while the unedited
 * asset is valid, which is asserted first.
 */
#include "minigame/ColorController.h"
#include "minigame/MinigameSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using Zentrel::Minigame::ColorPalette;
using Zentrel::Minigame::MinigameSettings;

namespace {

// Reads the asset from disk on each call, so a case can alter its copy without affecting the next.
// A missing file gives empty text, on which the JSON parser throws.
nlohmann::json Shipped() {
    std::ifstream in(std::string(ZENTREL_ASSETS_DIR) + "/" + MinigameSettings::ResourceName);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

TEST(MinigameSettingsTest, ShippedAssetLoadsAndBadValuesAreRefusedWithTheReason) {
    std::string error;
    auto shipped = MinigameSettings::Parse(Shipped().dump(), &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_GE(shipped->palette.colors.size(), 2u);

    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* reason; // part of the message
    } cases[] = {
        {"increase interval 0", [](auto& j) { j["blockSpeedIncreaseScore"] = 0; },
         "'blockSpeedIncreaseScore' is 0"},
        {"reset interval 0", [](auto& j) { j["blockSpeedResetScore"] = 0; }, "'blockSpeedResetScore' is 0"},
        {"one colour", [](auto& j) { j["palette"] = nlohmann::json::array({j["palette"][0]}); },
         "needs at least 2"},
        {"no palette", [](auto& j) { j.erase("palette"); }, "'palette' is missing"},
        {"alpha of 255", [](auto& j) { j["palette"][0]["TopColor"][3] = 255; }, "outside 0–1"},
        {"speed as text", [](auto& j) { j["defaultBlockSpeed"] = "fast"; }, "not a number"},
        {"no skin 0", [](auto& j) { j["skins"][0]["ID"] = 99; }, "no unlocked skin with id 0"},
        {"skin id beyond 64 bits", [](auto& j) { j["skins"][0]["ID"] = 18446744073709551615u; },
         "'ID' is 18446744073709551615, out of range"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto j = Shipped();
        c.change(j);
        // Cleared so that the message of the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(MinigameSettings::Parse(j.dump(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // No cash at all is a choice, not a fault.
    auto j = Shipped();
    j["cashUpdateFrequency"] = 0;
    EXPECT_TRUE(MinigameSettings::Parse(j.dump()));
    EXPECT_FALSE(MinigameSettings::Parse("{ not json"));
    // A number no double holds is refused by the parser itself, with the reason.
    auto text = Shipped().dump();
    // The key with its quotes and colon is 14 characters in the compact dump, so the insertion
    // lands just before the value: "perfectDist":1e400,"x":<old value>. The extra key takes over
    // the old value and keeps the syntax valid, leaving the number as the only fault.
    text.replace(text.find("\"perfectDist\":") + 14, 0, "1e400,\"x\":");
    error.clear();
    EXPECT_FALSE(MinigameSettings::Parse(text, &error));
    EXPECT_NE(error.find("number overflow parsing '1e400'"), std::string::npos) << error;
}

TEST(ColorPaletteTest, FixColorAlphaMakesColoursOpaqueInZeroToOne) {
    ColorPalette p;
    // Three different alphas, one of them zero, so a fully transparent colour must be raised as
    // well.
    p.colors = {{{1, 0, 0, 0.2f}, {0, 1, 0, 0}, {0, 0, 1, 0.5f}}};
    p.FixColorAlpha();
    EXPECT_EQ(p.colors[0].blockColor.a, 1);
    EXPECT_EQ(p.colors[0].TopColor.a, 1);
    EXPECT_EQ(p.colors[0].BottomColor.a, 1);
}

} // namespace
