/*
 * Tests the two ways shared objects are found, then the small helpers for text, sprites and game
 * objects. LazySingleton looks up a component that already exists in the scene, while LocatorKit
 * creates or keeps what was registered with it. Both remember their answer, so the tests
 * concentrate on when that answer must be forgotten: after a scene change for the first, after
 * reset for the second.
 */
#include "core/Extensions.h"
#include "core/LazySingleton.h"
#include "core/LocatorKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Vextan::Framework;

namespace {

struct GameBoss : LazySingleton<GameBoss> {};

TEST(LazySingletonTest, FindsTheSceneComponentAgainAfterASceneChange) {
    Engine::Engine engine;
    // A lookup with no such component gives null and doesn't create one.
    EXPECT_EQ(GameBoss::Instance(), nullptr);
    engine.scenes().Register(
        "S", [](Engine::Scene&) { Engine::GameObject::Create("Boss")->AddComponent<GameBoss>(); });
    engine.LoadScene("S");
    GameBoss* first = GameBoss::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameBoss::Instance(), first);
    engine.LoadScene("S");
    GameBoss* second = GameBoss::Instance();
    ASSERT_NE(second, nullptr);
    // Compared with the engine's own search and not with the first pointer, because a new object
    // may be given the address of the destroyed one.
    EXPECT_EQ(second, engine.FindObjectOfType<GameBoss>());
}

struct Service {
    virtual ~Service() = default;
    virtual int Value() const { return 1; }
};
struct BetterService : Service {
    int Value() const override { return 2; }
};
struct ServiceComponent : Engine::Component {};

TEST(LocatorKitTest, ResolvesOnceAndForgetsOnReset) {
    Engine::Engine engine;
    // Clears registrations that an earlier test may have left, so that the first resolve really
    // finds nothing.
    LocatorKit::reset();
    EXPECT_EQ(LocatorKit::resolve<Service>(), nullptr);
    LocatorKit::registerSingleton<Service, BetterService>();
    Service* a = LocatorKit::resolve<Service>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Value(), 2);
    // The same pointer shows that the object is made once and then kept.
    EXPECT_EQ(LocatorKit::resolve<Service>(), a);
    LocatorKit::reset();
    EXPECT_EQ(LocatorKit::resolve<Service>(), nullptr);
    LocatorKit::registerSingleton<Service>();
    EXPECT_EQ(LocatorKit::resolve<Service>()->Value(), 1);

    auto given = std::make_shared<BetterService>();
    // An instance passed in is handed out as it is; no second one is built.
    LocatorKit::registerSingleton<BetterService>(given);
    EXPECT_EQ(LocatorKit::resolve<BetterService>(), given.get());

    // A component needs a game object to live on, so resolving it creates one named after the
    // type's full name.
    LocatorKit::registerSingleton<ServiceComponent>();
    auto* c = LocatorKit::resolve<ServiceComponent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject().name(), LocatorKit::FullName<ServiceComponent>());
    EXPECT_NE(c->gameObject().name().find("ServiceComponent"), std::string::npos);
    // Forgets the component before the engine it lives in is destroyed at the end of the test.
    LocatorKit::reset();
}

TEST(ExtensionsTest, TextBytesSpritesAndLayers) {
    const std::string greek = "Καλημέρα";
    auto bytes = Vextan::Utils::Extensions::GetBytes(greek);
    EXPECT_EQ(bytes.size(), 16u); // two bytes per Greek letter in UTF-8
    // The first letter is U+039A, which UTF-8 writes as CE 9A.
    EXPECT_EQ(bytes[0], 0xCE);
    EXPECT_EQ(Vextan::Utils::Extensions::GetString(bytes), greek);

    auto texture = std::make_shared<Engine::Texture>(300, 200, "cover");
    auto sprite = Vextan::Utils::Extensions::ToSprite(texture);
    EXPECT_EQ(sprite->rect(), (Engine::Rect{0, 0, 300, 200}));
    EXPECT_EQ(sprite->pivot(), (Engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->name, "cover");

    Engine::Engine engine;
    auto* root = Engine::GameObject::Create("Root");
    auto* on = Engine::GameObject::Create("On", root);
    auto* off = Engine::GameObject::Create("Off", root);
    off->SetActive(false);
    Vextan::Utils::Extensions::SetLayer(root, 5);
    EXPECT_EQ(root->layer, 5);
    EXPECT_EQ(on->layer, 5);
    // The inactive child is passed over and keeps its default layer.
    EXPECT_EQ(off->layer, 0);
    std::vector<Engine::GameObject*> list{on, off};
    Vextan::Utils::Extensions::SetActive(&list, false);
    EXPECT_FALSE(on->IsActiveSelf());
    Vextan::Utils::Extensions::SetActive(nullptr, true); // absent list: nothing
}

} // namespace
