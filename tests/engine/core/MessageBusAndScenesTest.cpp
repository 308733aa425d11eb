#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(MessageBusTest, CarriesValuesAndSurvivesChangesDuringAPost) {
    MessageBus bus;
    std::vector<std::string> calls;
    MessageBus::ObserverId second = 0, added = 0;
    bus.AddObserver<std::string>(1, [&](const std::string& v) {
        calls.push_back("first:" + v);
        bus.RemoveObserver(1, second);
        added = bus.AddObserver(1, [&] { calls.push_back("added"); });
    });
    second = bus.AddObserver(1, [&] { calls.push_back("second"); });
    bus.Post<std::string>(1, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:x"}));
    calls.clear();
    bus.RemoveObserver(1, added);
    bus.Post<std::string>(1, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:y"}));
    EXPECT_EQ(bus.ObserverCount(2), 0u);
    bus.Post(2); // nobody listens: nothing happens
}

struct Marker : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};
struct Other : Component {};

class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Marker::destroyed = 0;
        engine.scenes().Register("One", [](Scene&) {
            GameObject::Create("Plain")->AddComponent<Marker>();
            auto* keep = GameObject::Create("Keeper");
            keep->AddComponent<Marker>();
            DontDestroyOnLoad(keep);
        });
        engine.scenes().Register("Two", [](Scene&) { GameObject::Create("New")->AddComponent<Other>(); });
        ASSERT_TRUE(engine.LoadScene("One"));
    }
    Engine::Engine engine;
};

TEST_F(SceneLoadTest, AsyncLoadCompletesOnALaterFrameAndKeepsSurvivors) {
    auto op = engine.LoadSceneAsync("Two");
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(engine.activeScene().FindRoot("Plain"), nullptr);
    engine.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->succeeded);
    EXPECT_EQ(engine.activeScene().name(), "Two");
    EXPECT_EQ(engine.activeScene().FindRoot("Plain"), nullptr);
    EXPECT_NE(engine.persistentScene().FindRoot("Keeper"), nullptr);
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_NE(engine.FindObjectOfType<Other>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->gameObject().name(), "Keeper");
}

TEST_F(SceneLoadTest, UnknownSceneIsRefusedAndTheCurrentSceneStays) {
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    auto op = engine.LoadSceneAsync("Nowhere");
    engine.Step();
    Log::RemoveListener(id);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->succeeded);
    EXPECT_EQ(engine.activeScene().name(), "One");
    EXPECT_NE(engine.activeScene().FindRoot("Plain"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

} // namespace
