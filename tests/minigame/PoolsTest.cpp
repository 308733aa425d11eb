#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "minigame/ObjectPoolItems.h"
#include "minigame/kit/ObjectPooler.h"
#include "minigame/kit/SelfDisable.h"

#include <gtest/gtest.h>

using namespace TreskCasualGameKit;
using Zentrel::Minigame::ObjectPoolItems;

namespace {

struct PoolsTest : ::testing::Test {
    void Build(bool expand) {
        engine.scenes().Register("Pools", [this, expand](Engine::Scene&) {
            pooler = Engine::GameObject::Create("Pooler")->AddComponent<ObjectPooler>();
            pooler->itemsToPool = {
                {"Block", [] { return Engine::GameObject::Create("Block"); }, 2, expand},
                {"leftoverBlock",
                 [] {
                     auto* piece = Engine::GameObject::Create("Leftover");
                     piece->AddComponent<Engine::Rigidbody>();
                     auto* timer = piece->AddComponent<SelfDisable>();
                     timer->makeKinematicTime = 1;
                     timer->disableTime = 3;
                     return piece;
                 },
                 1, true},
            };
        });
        engine.LoadScene("Pools");
    }
    Engine::Engine engine;
    ObjectPooler* pooler = nullptr;
};

TEST_F(PoolsTest, HandsOutTheFirstInactiveObjectAndAlwaysGrows) {
    Build(false);
    auto* a = pooler->GetPooledObject(ObjectPoolItems::Block, true);
    auto* b = pooler->GetPooledObject(ObjectPoolItems::Block, true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsActiveSelf());
    // Used up and not set to expand: it grows all the same, since the game uses it at once.
    auto* c = pooler->GetPooledObject("Block", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pooler->PoolSize("Block"), 3u);
    a->SetActive(false);
    EXPECT_EQ(pooler->GetPooledObject("Block", true), a);
    // Asked for inactive, it stays inactive and is handed out again next time.
    b->SetActive(false);
    EXPECT_EQ(pooler->GetPooledObject("Block", false), b);
    EXPECT_EQ(pooler->GetPooledObject("Block", false), b);

    pooler->disableAllPooled();
    EXPECT_FALSE(a->IsActiveSelf());
    EXPECT_FALSE(c->IsActiveSelf());

    std::vector<std::string> log;
    auto id = Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { log.push_back(l); });
    EXPECT_EQ(pooler->GetPooledObject("block"), nullptr); // names are case-sensitive
    id.Reset();
    EXPECT_EQ(log.back(),
              "Item with this name not found. Compare the assigned name and the name being passed");
}

TEST_F(PoolsTest, TimedPieceFallsRestsAndReturnsToItsPool) {
    Build(true);
    auto* piece = pooler->GetPooledObject(ObjectPoolItems::leftoverBlock, Engine::Vector3{0, 10, 0}, true);
    ASSERT_NE(piece, nullptr);
    auto* body = piece->GetComponent<Engine::Rigidbody>();
    engine.RunFor(0.5);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_LT(piece->transform().position().y, 10);
    engine.RunFor(0.6); // past 1 s: at rest
    EXPECT_TRUE(body->isKinematic);
    float restY = piece->transform().position().y;
    engine.RunFor(1.0);
    EXPECT_EQ(piece->transform().position().y, restY);
    engine.RunFor(1.0); // past 3 s: back in the pool
    EXPECT_FALSE(piece->IsActiveSelf());
    EXPECT_EQ(pooler->GetPooledObject(ObjectPoolItems::leftoverBlock, true), piece);

    // Switched off before its timers fire, it forgets them; enabled again it starts afresh.
    engine.RunFor(2.5);
    pooler->disableAllPooled();
    piece->SetActive(true);
    engine.RunFor(2.5); // 5 s after the first enabling, 2.5 s after the second
    EXPECT_TRUE(piece->IsActiveSelf());
    engine.RunFor(0.6);
    EXPECT_FALSE(piece->IsActiveSelf());
}

} // namespace
