/*
 * Drives a message bus and the scene loader, mostly through a live engine. On the bus, a
 * Subscription object is what keeps a callback registered, so the tests move, reset and destroy
 * these handles and watch which callbacks still run. The scene tests start from a fixture that has
 * already loaded one scene; they ask for another and then step the engine, because an asynchronous
 * load finishes inside a frame.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

constexpr MessageId<std::string> kText{1};
constexpr MessageId<> kPing{2};
constexpr MessageId<bool> kFlag{3};

// The observer list changes while "x" is being delivered: the first callback drops the second and
// adds a third. Neither may hear "x": the dropped one is skipped although the post had begun, and
// the new one has to wait for a later post.
TEST(MessageBusTest, CarriesValuesAndSurvivesChangesDuringAPost) {
    MessageBus bus;
    std::vector<std::string> calls;
    // Declared ahead of the lambda that captures them by reference; second is assigned after the
    // first subscription, but before anything is posted.
    Subscription second, added;
    auto first = bus.Subscribe<std::string>(kText, [&](const std::string& v) {
        calls.push_back("first:" + v);
        second.Reset();
        added = bus.Subscribe(kText, [&] { calls.push_back("added"); });
    });
    second = bus.Subscribe(kText, [&] { calls.push_back("second"); });
    bus.Post<std::string>(kText, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:x"}));
    calls.clear();
    // Without this, the observer added during "x" would also hear "y". The first callback adds
    // another one during "y", which stays silent in its turn.
    added.Reset();
    bus.Post<std::string>(kText, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:y"}));
    EXPECT_EQ(bus.ObserverCount(kPing), 0u);
    bus.Post(kPing); // nobody listens: nothing happens
}

// A payload of another type than the id declares does not compile.
template <typename Id, typename V>
concept CanPost = requires(MessageBus& bus, Id id, V value) {
    // Checked for being well-formed, not run. A mismatch has to show in the signature of Post to
    // make the concept false; an error inside its body would stop the build instead.
    bus.Post(id, value);
};
template <typename Id, typename F>
concept CanObserve = requires(MessageBus& bus, Id id, F f) {
    bus.Subscribe(id, f);
};
static_assert(CanPost<MessageId<std::string>, std::string> && CanPost<MessageId<std::string>, const char*>);
static_assert(!CanPost<MessageId<std::string>, int> && !CanPost<MessageId<>, int>);
// C++ converts both const char* and int to bool implicitly, so an ordinary bool parameter would
// let these through.
static_assert(CanPost<MessageId<bool>, bool> && !CanPost<MessageId<bool>, const char*> &&
              !CanPost<MessageId<bool>, int>);
static_assert(!CanPost<int, std::string>); // bare numbers are not ids
static_assert(CanObserve<MessageId<bool>, std::function<void(const bool&)>>);
static_assert(!CanObserve<MessageId<bool>, std::function<void(const std::string&)>>);

// The subscriptions are members, so they end with the component and the captured this cannot
// outlast it in the bus. Awake only subscribes; heard must be set before the first post, since the
// callbacks dereference it.
struct Listener : Component {
    std::vector<std::string>* heard = nullptr;
    Subscription text, ping;
    void Awake() override {
        text = engine().messages().Subscribe<std::string>(
            kText, [this](const std::string& v) { heard->push_back(v); });
        ping = engine().messages().Subscribe(kPing, [this] { heard->push_back("ping"); });
    }
};

TEST(MessageBusTest, SubscriptionsAreDroppedWithTheirHost) {
    Engine::Engine engine;
    std::vector<std::string> heard;
    auto* object = GameObject::Create("Listener");
    auto* listener = object->AddComponent<Listener>();
    listener->heard = &heard;
    engine.messages().Post<std::string>(kText, "hello");
    engine.messages().Post(kPing);
    EXPECT_EQ(heard, (std::vector<std::string>{"hello", "ping"}));

    // Moving keeps it registered once; resetting removes it at once.
    Subscription moved = std::move(listener->ping);
    EXPECT_FALSE(listener->ping.IsActive());
    engine.messages().Post(kPing);
    EXPECT_EQ(engine.messages().ObserverCount(kPing), 1u);
    moved.Reset();
    EXPECT_EQ(engine.messages().ObserverCount(kPing), 0u);

    Destroy(object);
    // Destroy only marks the object; the step carries it out, and with it goes the text
    // subscription.
    engine.Step();
    EXPECT_EQ(engine.messages().ObserverCount(kText), 0u);
    engine.messages().Post<std::string>(kText, "after");
    // The second "ping" came through the moved handle; "after" found nobody.
    EXPECT_EQ(heard, (std::vector<std::string>{"hello", "ping", "ping"}));

    // Outliving the bus is harmless.
    Subscription late;
    {
        MessageBus bus;
        late = bus.Subscribe(kFlag, [] {});
    }
    late.Reset();
}

struct Marker : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};
struct Other : Component {};

class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is static and would carry over from an earlier test.
        Marker::destroyed = 0;
        engine.scenes().Register("One", [](Scene&) {
            GameObject::Create("Plain")->AddComponent<Marker>();
            auto* keep = GameObject::Create("Keeper");
            keep->AddComponent<Marker>();
            // Moves Keeper to the persistent scene, out of reach of the next load.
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
    // Two markers existed, on Plain and Keeper. A count of 2 would mean that the survivor was
    // destroyed as well.
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_NE(engine.FindObjectOfType<Other>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->gameObject().name(), "Keeper");
}

TEST_F(SceneLoadTest, UnknownSceneIsRefusedAndTheCurrentSceneStays) {
    std::vector<std::string> errors;
    auto id = Log::Listen([&](LogLevel l, const std::string& t) {
        // Other levels are ignored, so the count of one below concerns errors alone.
        if (l == LogLevel::Error) errors.push_back(t);
    });
    auto op = engine.LoadSceneAsync("Nowhere");
    engine.Step();
    id.Reset();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->succeeded);
    EXPECT_EQ(engine.activeScene().name(), "One");
    EXPECT_NE(engine.activeScene().FindRoot("Plain"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

} // namespace
