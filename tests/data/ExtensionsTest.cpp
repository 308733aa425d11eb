/*
 * Checks two helpers for product data: one turns a list of assets into a dictionary by id, the
 * other posts audio requests on the engine's message bus.
 */
#include "data/Extensions.h"

#include "core/MessageType.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace {

using Zentrel::Framework::Data::ProductAsset;

TEST(BroskExtensionsTest, AssetsByIdKeepListOrderAndRefuseDuplicates) {
    std::vector<ProductAsset> assets(3);
    // The ids are out of order on purpose: a dictionary sorted by key would give 2, 5, 9 and fail
    // the order check.
    assets[0].id = 9;
    assets[1].id = 2;
    assets[2].id = 5;
    auto byId = Brosk::Framework::Extensions::ToIdAssetDictionary(assets);
    ASSERT_TRUE(byId);
    std::vector<std::int32_t> order;
    for (const auto& [id, asset] : *byId)
        order.push_back(id);
    EXPECT_EQ(order, (std::vector<std::int32_t>{9, 2, 5}));

    // Now the first and third assets clash. No partial dictionary is returned, and the error names
    // the shared id.
    assets[2].id = 9;
    std::string error;
    EXPECT_FALSE(Brosk::Framework::Extensions::ToIdAssetDictionary(assets, &error));
    EXPECT_EQ(error, "Two assets share the id 9");
}

TEST(BroskExtensionsTest, AudioHelpersPostTheAudioMessages) {
    Engine::Engine engine;
    int stops = 0;
    // Starts as false, so the test also fails if no message arrives for the null clip.
    bool gotNull = false;
    auto play = engine.messages().Subscribe<Engine::AudioClipPtr>(
        Vextan::Framework::MessageType::PlayAudio,
        [&](const Engine::AudioClipPtr& clip) { gotNull = !clip; });
    auto stop = engine.messages().Subscribe(Vextan::Framework::MessageType::StopAudio, [&] { ++stops; });
    Brosk::Framework::Extensions::PlayAudioClip(nullptr);
    Brosk::Framework::Extensions::StopAudioClip();
    EXPECT_TRUE(gotNull);
    EXPECT_EQ(stops, 1);
}

} // namespace
