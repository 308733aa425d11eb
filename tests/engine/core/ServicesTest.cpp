/*
 * Checks how an engine hands out services by interface type, and how a component claims to be the
 * only one of its kind. Thermometers write their creation and destruction into one global event
 * list, which the tests clear first and compare afterwards. Engines live in inner scopes, so that
 * their teardown has happened by the time the list is read. Find only looks, while Get may build
 * the desktop version when nothing was installed.
 */
#include "engine/core/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

std::vector<std::string> g_Events;

// A device interface as a feature folder would add one: no edit of the registry needed.
class Thermometer {
public:
    // The registry is handed a pointer to the interface, so deleting through it must reach the
    // derived destructor.
    virtual ~Thermometer() = default;
    virtual float Celsius() = 0;
    // What Get falls back on when no instance was set. Scanner below has no such function, so Get
    // throws for it. The definition has to follow DesktopThermometer, which must be complete
    // there.
    static std::unique_ptr<Thermometer> CreateDesktop();
};

class DesktopThermometer : public Thermometer {
public:
    DesktopThermometer() { g_Events.push_back("desktop made"); }
    ~DesktopThermometer() override { g_Events.push_back("desktop gone"); }
    float Celsius() override { return ++m_Reads; } // state that must not survive its engine
private:
    float m_Reads = 0;
};

std::unique_ptr<Thermometer> Thermometer::CreateDesktop() {
    return std::make_unique<DesktopThermometer>();
}

class FakeThermometer : public Thermometer {
public:
    explicit FakeThermometer(float c) : m_C(c) {}
    ~FakeThermometer() override { g_Events.push_back("fake gone"); }
    float Celsius() override { return m_C; }

private:
    float m_C;
};

// No desktop back end: only what someone installs.
class Scanner {
public:
    virtual ~Scanner() = default;
};

// Start runs during the first step, not in AddComponent, so the service is looked up only then and
// one set before that step is the one it sees.
struct Reader : Component {
    float seen = 0;
    void Start() override { seen = services().Get<Thermometer>().Celsius(); }
};

TEST(Services, FakesInOneEngineAndTheDesktopInTheNextShareNoState) {
    g_Events.clear();
    {
        Engine::Engine engine;
        engine.services().Set<Thermometer>(std::make_unique<FakeThermometer>(-5));
        auto* reader = GameObject::Create("Reader")->AddComponent<Reader>();
        engine.Step();
        EXPECT_EQ(reader->seen, -5);
        EXPECT_EQ(&reader->engine(), &engine);
    }
    // No "desktop made" here: the installed fake kept the default from being built.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"fake gone"}));
    for (int run = 0; run < 2; ++run) {
        Engine::Engine engine;
        // Find must not create anything, or the reader below would not be the first to cause it.
        EXPECT_EQ(engine.services().Find<Thermometer>(), nullptr);
        auto* reader = GameObject::Create("Reader")->AddComponent<Reader>();
        engine.Step();
        EXPECT_EQ(reader->seen, 1); // a fresh desktop back end each engine
        // The reader took reading 1, so 2 proves that Get returned the same instance and not a
        // second one.
        EXPECT_EQ(engine.services().Get<Thermometer>().Celsius(), 2);
    }
    EXPECT_EQ(g_Events, (std::vector<std::string>{"fake gone", "desktop made", "desktop gone", "desktop made",
                                                  "desktop gone"}));
}

TEST(Services, MissingServicesAndStrictTests) {
    Engine::Engine engine;
    auto& services = engine.services();
    EXPECT_EQ(services.Find<Scanner>(), nullptr);
    EXPECT_THROW(services.Get<Scanner>(), std::logic_error);
    // With defaults off, even a type that has a desktop version must be installed by hand, so a
    // strict test cannot reach a real device unnoticed.
    services.SetDesktopDefaults(false);
    EXPECT_THROW(services.Get<Thermometer>(), std::logic_error);
    services.Set<Scanner>(std::make_unique<Scanner>());
    EXPECT_TRUE(services.Has<Scanner>());
    services.Remove<Scanner>();
    EXPECT_FALSE(services.Has<Scanner>());
}

TEST(Services, ReplacingDestroysTheOldOneAndTeardownGoesNewestFirst) {
    g_Events.clear();
    {
        Engine::Engine engine;
        engine.services().Set<Thermometer>(std::make_unique<FakeThermometer>(1));
        engine.services().Set<Thermometer>(std::make_unique<DesktopThermometer>());
        // The argument of Set is built before the call, so the new thermometer appears before the
        // old one is destroyed.
        EXPECT_EQ(g_Events, (std::vector<std::string>{"desktop made", "fake gone"}));
        EXPECT_EQ(engine.services().Get<Thermometer>().Celsius(), 1);
    }
    EXPECT_EQ(g_Events.back(), "desktop gone");
}

// Claims in Awake, so the outcome is known as soon as AddComponent returns.
struct Loner : Component {
    bool claimed = false;
    void Awake() override { claimed = SingleInstance<Loner>::Claim(this); }
};

TEST(SingleInstance, ASecondOneIsRefusedWithOneWarningAndTheNextEngineStartsEmpty) {
    std::vector<std::string> lines;
    auto listener = Log::Listen([&](LogLevel, const std::string& l) { lines.push_back(l); });
    {
        Engine::Engine engine;
        auto* first = GameObject::Create("First")->AddComponent<Loner>();
        // A Ref turns false once its object is destroyed, where a plain pointer would dangle after
        // the step.
        Ref<GameObject> second = GameObject::Create("Second");
        auto* refused = second->AddComponent<Loner>();
        EXPECT_TRUE(first->claimed);
        // The refused component can still be read here, because its removal waits for the step.
        EXPECT_FALSE(refused->claimed);
        engine.Step();
        EXPECT_FALSE(second);
        EXPECT_EQ(SingleInstance<Loner>::Current(), first);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "A second Loner was removed; the first one stays."),
                  1);

        // Once the first is gone, a new one may take its place.
        Destroy(&first->gameObject());
        engine.Step();
        EXPECT_EQ(SingleInstance<Loner>::Current(), nullptr);
        auto* third = GameObject::Create("Third")->AddComponent<Loner>();
        EXPECT_TRUE(third->claimed);
    }
    listener.Reset();
    Engine::Engine next;
    // The third Loner held the claim when its engine ended; the claim must have gone with that
    // engine.
    EXPECT_EQ(SingleInstance<Loner>::Current(), nullptr);
    EXPECT_TRUE(GameObject::Create("Again")->AddComponent<Loner>()->claimed);
}

} // namespace
