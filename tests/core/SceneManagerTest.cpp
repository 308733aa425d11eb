/*
 * Drives scene changes through the message bus and checks the cover that fades over them, along
 * with the value animation and start-up components that sit beside them. The fixture builds a
 * loader that outlives scene changes, gives it a fader as a child and records the started and
 * ended messages in order. Tests then request a scene, advance simulated time and compare the
 * recorded messages, the active scene and the cover's alpha. Timing checks depend on simulated
 * frames rather than the wall clock.
 */
#include "core/SceneManager.h"
#include "core/AppInit/ApplicationInit.h"
#include "core/ApplicationInit.h"
#include "core/Extensions.h"
#include "core/FadeCanvasGroupUI.h"
#include "core/LerpAnimation.h"
#include "core/MessageType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

using namespace Vextan::Framework;

namespace {

// The engine member is declared before observers, so the subscriptions are released while the
// engine and its message bus still exist. Reordering these members would reverse that.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.scenes().Register("Next", [](Engine::Scene&) { Engine::GameObject::Create("NextRoot"); });
        auto* root = Engine::GameObject::Create("Loader");
        // The loader has to survive the change it performs; otherwise it would go away with the
        // old scene before it could fade out and report the end.
        Engine::DontDestroyOnLoad(root);
        manager = root->AddComponent<SceneManager>();
        auto* faderObject = Engine::GameObject::Create("Fader", root);
        group = faderObject->AddComponent<Engine::CanvasGroup>();
        fader = faderObject->AddComponent<FadeCanvasGroupUI>();
        manager->fadeCanvasGroupUI = fader;
        auto& bus = engine.messages();
        observers.push_back(
            bus.Subscribe<std::string>(MessageType::ChangeSceneStarted,
                                       [this](const std::string& s) { events.push_back("started " + s); }));
        observers.push_back(bus.Subscribe<bool>(MessageType::ChangeSceneEnded, [this](const bool& b) {
            events.push_back(b ? "ended true" : "ended false");
        }));
        // Runs one frame so the new components have started before a test sends its first request.
        engine.Step();
    }
    Engine::Engine engine;
    std::vector<Engine::Subscription> observers;
    SceneManager* manager = nullptr;
    FadeCanvasGroupUI* fader = nullptr;
    Engine::CanvasGroup* group = nullptr;
    std::vector<std::string> events;
};

TEST_F(SceneManagerTest, SecondRequestDuringALoadIsDroppedAndTheFirstCompletes) {
    Vextan::Utils::Extensions::ChangeScene("Next");
    Vextan::Utils::Extensions::ChangeScene("Other");
    // No frame has run yet, so both messages are sent during the calls themselves. The false
    // belongs to the refused second request, not to the first, which is still loading.
    EXPECT_EQ(events, (std::vector<std::string>{"started Next", "ended false"}));
    EXPECT_TRUE(manager->isLoading);
    // The swap must fall between 0.45 s and 0.65 s: the old scene is still active at the first
    // check and the new one at the second. Changing the fade length means adjusting these waits.
    engine.RunFor(0.45);
    EXPECT_EQ(engine.activeScene().name(), "Untitled"); // still fading in
    EXPECT_GT(group->alpha, 0.5f);
    engine.RunFor(0.2);
    EXPECT_EQ(engine.activeScene().name(), "Next");
    EXPECT_EQ(events.back(), "ended true");
    EXPECT_FALSE(manager->isLoading);
    engine.RunFor(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// The new scene's Back pressed while the cover still fades out is not lost: the next change
// starts at once, the cover fading back in from where it was.
TEST_F(SceneManagerTest, ARequestWhileTheNewSceneFadesInIsTakenAtOnce) {
    // Registered only for this test, because here the second request is really carried out instead
    // of being dropped.
    engine.scenes().Register("Other", [](Engine::Scene&) { Engine::GameObject::Create("OtherRoot"); });
    Vextan::Utils::Extensions::ChangeScene("Next");
    ASSERT_TRUE(engine.RunUntil([&] { return engine.activeScene().name() == "Next"; }, 200));
    engine.RunFor(0.2);
    const float half = group->alpha;
    // Alpha strictly between 0 and 1 proves the cover is in mid-fade; without this the test could
    // pass on a fade that had already finished.
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    Vextan::Utils::Extensions::ChangeScene("Other");
    EXPECT_EQ(events, (std::vector<std::string>{"started Next", "ended true", "started Other"}));
    engine.Step();
    EXPECT_GE(group->alpha, half); // covering again, not from black
    engine.RunFor(1.5);
    EXPECT_EQ(engine.activeScene().name(), "Other");
    EXPECT_EQ(events.back(), "ended true");
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(SceneManagerTest, UnknownSceneEndsWithFalseAndTheLoaderRecovers) {
    // This name was never registered. The failure must still end with a message and clear
    // isLoading, or the later request for Next would be refused as a second load.
    Vextan::Utils::Extensions::ChangeScene("Nowhere");
    engine.RunFor(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"started Nowhere", "ended false"}));
    EXPECT_FALSE(manager->isLoading);
    EXPECT_EQ(engine.activeScene().name(), "Untitled");
    Vextan::Utils::Extensions::ChangeScene("Next");
    engine.RunFor(1.5);
    EXPECT_EQ(engine.activeScene().name(), "Next");
}

TEST_F(SceneManagerTest, FaderBlocksInputOnlyPastItsThresholds) {
    fader->FadeIn();
    std::vector<std::pair<float, bool>> samples;
    for (int i = 0; i < 40; ++i) {
        engine.Step();
        samples.emplace_back(group->alpha, group->blocksRaycasts);
    }
    // The flag is read in Update before this frame's alpha is written, so judge it against
    // the previous frame's alpha.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        float prev = samples[i - 1].first;
        if (prev > 0.9f) {
            EXPECT_TRUE(samples[i].second) << prev;
        }
        if (prev < 0.1f) {
            EXPECT_FALSE(samples[i].second) << prev;
        }
    }
    EXPECT_TRUE(samples.back().second);
}

TEST_F(SceneManagerTest, FadeOutCallbackAndInterruptions) {
    fader->ShowImmediately();
    int callbacks = 0;
    auto* companion = Engine::GameObject::Create("Companion");
    fader->objectsToDisable.push_back(companion);
    // Cut short at 0.2 s of 0.5 s. The extra second afterwards shows that the interrupted fade
    // neither calls back late nor pulls alpha down again.
    fader->FadeOut(0.5f, [&] { ++callbacks; });
    engine.RunFor(0.2);
    fader->ShowImmediately();
    engine.RunFor(1.0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(fader->visible);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    // Left to finish this time, so the callback runs exactly once and the companion is switched
    // off.
    fader->FadeOut(0.3f, [&] { ++callbacks; });
    engine.RunFor(0.5);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(companion->IsActiveSelf());

    // A fade that ends above the cut-off keeps the companions.
    fader->minAlphaValue = 0.5f;
    // The companion was inactive after the last fade, so finding it active below shows that fading
    // in switches it back on.
    fader->FadeIn();
    engine.RunFor(0.6);
    EXPECT_TRUE(companion->IsActiveSelf());
    fader->FadeOut(0.3f, {});
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_TRUE(companion->IsActiveSelf());
}

TEST_F(SceneManagerTest, FaderWithoutAGroupWarns) {
    std::vector<std::string> warnings;
    // Listens before the object is created, so the warning is caught whether it comes on creation
    // or on the first frame.
    auto id = Engine::Log::Listen([&](Engine::LogLevel l, const std::string& t) {
        if (l == Engine::LogLevel::Warning) warnings.push_back(t);
    });
    Engine::GameObject::Create("Bare")->AddComponent<FadeCanvasGroupUI>();
    engine.Step();
    id.Reset();
    EXPECT_EQ(warnings, (std::vector<std::string>{"Canvas Group missing :: Bare"}));
}

TEST(LerpAnimationTest, SmoothStepAndLinearValues) {
    // Smooth step is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Times outside the
    // duration are clamped, so 1.5 gives 1 and -1 gives 0.
    struct Case {
        LERP_TYPE type;
        float t;
        float expected;
    } cases[] = {
        {LERP_TYPE::SMOOTHSTEP, 0.5f, 0.5f}, {LERP_TYPE::SMOOTHSTEP, 0.25f, 0.15625f},
        {LERP_TYPE::SMOOTHSTEP, 1.5f, 1.0f}, {LERP_TYPE::LERP, 0.25f, 0.25f},
        {LERP_TYPE::LERP, -1.0f, 0.0f},
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(LerpAnimation::Evaluate(c.type, 0, 1, c.t, 1), c.expected);

    Engine::Engine engine;
    auto* lerp = Engine::GameObject::Create("L")->AddComponent<LerpAnimation>();
    lerp->SmoothStep(0, 1, 1);
    EXPECT_TRUE(lerp->isAnimate());
    // Frames of 0.125 s are exact in binary, so two of them add up to precisely 0.25 s and the
    // result can be compared with the formula's value.
    engine.RunFor(0.25, 0.125f);
    EXPECT_FLOAT_EQ(lerp->currentValue(), 0.15625f);
    engine.RunFor(0.25, 0.125f);
    EXPECT_FLOAT_EQ(lerp->currentValue(), 0.5f);
    engine.RunFor(0.5, 0.125f);
    EXPECT_FLOAT_EQ(lerp->currentValue(), 1.0f);
    EXPECT_FALSE(lerp->isAnimate());
}

TEST(ApplicationInitTest, BothVariantsAskForTheirSceneOnceAfterTheWait) {
    Engine::Engine engine;
    std::vector<std::string> asked;
    auto observer = engine.messages().Subscribe<std::string>(
        MessageType::ChangeScene, [&](const std::string& s) { asked.push_back(s); });
    Engine::GameObject::Create("A")->AddComponent<Tavin::AppInit::ApplicationInit>();
    Engine::GameObject::Create("B")
        ->AddComponent<Vextan::Framework::ApplicationInit>()
        ->timeBeforeChangingScene = 1;
    // Nothing may be asked at 0.9 s, one scene by 1.1 s and the other by 6.1 s. Comparing the
    // whole list also catches a component that asks again on later frames.
    engine.RunFor(0.9);
    EXPECT_TRUE(asked.empty());
    engine.RunFor(0.2);
    EXPECT_EQ(asked, (std::vector<std::string>{"1.Main"}));
    engine.RunFor(5);
    EXPECT_EQ(asked, (std::vector<std::string>{"1.Main", "Main-New"}));
}

} // namespace

namespace {

// Building the start-up scene again (`--scene Startup`) makes a second loader next to the one
// that survived: it must not answer scene changes a second time.
TEST_F(SceneManagerTest, ASecondLoaderIsRefusedSoEachChangeRunsOnce) {
    // Held through a Ref because the object is expected to be destroyed during the step; the Ref
    // then tests false, where a plain pointer would dangle.
    Engine::Ref<Engine::GameObject> second = Engine::GameObject::Create("Loader2");
    second->AddComponent<SceneManager>();
    engine.Step();
    EXPECT_FALSE(second);
    // A single observer is the direct sign that the refused loader is not listening; the event
    // list below confirms it by showing one start and one end.
    EXPECT_EQ(engine.messages().ObserverCount(MessageType::ChangeScene), 1u);
    Vextan::Utils::Extensions::ChangeScene("Next");
    engine.RunFor(2);
    EXPECT_EQ(events, (std::vector<std::string>{"started Next", "ended true"}));
}

} // namespace
