/*
 * Pins down the order in which components, coroutines, pumps and scene changes run. Components
 * append a word to a shared trace from their hooks, and the tests compare the trace with an exact
 * list, so an extra, missing or misplaced call fails. Some hooks fire inside the call that causes
 * them, such as SetActive, while others wait for Step, so many tests check or clear the trace
 * between the two. The last tests cover object lookup and reparenting.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Global so that hooks of different components write into one sequence; SetUp empties it, since it
// outlives each test.
std::vector<std::string> g_Trace;

// Writes "tag.Hook" for each hook that runs. onUpdate is called after the Update entry is written,
// so whatever it causes appears behind "A.Update" in the trace.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag = "R") : m_Tag(std::move(tag)) {}
    std::function<void()> onUpdate;

protected:
    void Awake() override { g_Trace.push_back(m_Tag + ".Awake"); }
    void OnEnable() override { g_Trace.push_back(m_Tag + ".OnEnable"); }
    void Start() override { g_Trace.push_back(m_Tag + ".Start"); }
    void Update() override {
        g_Trace.push_back(m_Tag + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { g_Trace.push_back(m_Tag + ".LateUpdate"); }
    void OnDisable() override { g_Trace.push_back(m_Tag + ".OnDisable"); }
    void OnDestroy() override { g_Trace.push_back(m_Tag + ".OnDestroy"); }

private:
    std::string m_Tag;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_Trace.clear(); }
    // A new engine for each test, so no objects or scenes carry over. GameObject::Create is not
    // passed it.
    Engine::Engine engine;
};

using Trace = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInOrderOverAComponentsLife) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_Trace, (Trace{"R.Awake", "R.OnEnable"}));
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
    g_Trace.clear();
    // OnDisable comes at once, and the step that follows adds nothing while the object is
    // inactive. Switching back on brings OnEnable but no second Awake or Start.
    go->SetActive(false);
    engine.Step();
    go->SetActive(true);
    engine.Step();
    // Destroy only marks the object, which is why `go` can still be read on the next line. The
    // step after it still runs Update and LateUpdate before OnDisable and OnDestroy.
    Destroy(go);
    EXPECT_TRUE(go->IsMarkedForDestroy());
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"R.OnDisable", "R.OnEnable", "R.Update", "R.LateUpdate", "R.Update",
                              "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

// The child is active itself, but its parent is not, so even Awake is held back until the parent
// is switched on. Awake and OnEnable then run inside SetActive, without waiting for a step.
TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated) {
    auto* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("Child", parent);
    child->AddComponent<Recorder>();
    engine.Step();
    EXPECT_TRUE(g_Trace.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_Trace, (Trace{"R.Awake", "R.OnEnable"}));
    engine.Step();
    EXPECT_EQ(g_Trace.back(), "R.LateUpdate");
}

// Awake depends on the object being active, while OnEnable, Start and the updates also need the
// component to be enabled. Enabling it later does not repeat Awake.
TEST_F(LifecycleTest, DisabledComponentWakesButDoesNotRun) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    go->SetActive(true);
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"R.Awake"}));
    r->SetEnabled(true);
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

// B wakes and is enabled inside A's Update, but gets no Start, Update or LateUpdate in that frame.
// In the next one its Start comes before A's Update, because all starts precede the updates.
TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>("A");
    engine.Step();
    r->onUpdate = [&] {
        GameObject::Create("B")->AddComponent<Recorder>("B");
        r->onUpdate = nullptr;
    };
    g_Trace.clear();
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}));
    g_Trace.clear();
    engine.Step();
    EXPECT_EQ(g_Trace, (Trace{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

// Awake writes through `seen`, which is still null when AddComponent returns, so this works only
// if waking is put off until the builder has filled the component in. The result stays at -1 if
// Awake never runs.
TEST_F(LifecycleTest, SceneBuilderWakesComponentsAfterTheWholeSceneExists) {
    int seenValue = -1;
    struct Reader : Component {
        int value = 0;
        int* seen = nullptr;
        void Awake() override { *seen = value; }
    };
    engine.scenes().Register("S", [&](Scene&) {
        auto* r = GameObject::Create("X")->AddComponent<Reader>();
        r->seen = &seenValue;
        r->value = 42; // set after AddComponent, as a scene's stored values would be
    });
    ASSERT_TRUE(engine.LoadScene("S"));
    EXPECT_EQ(seenValue, 42);
}

TEST_F(LifecycleTest, ObjectsMadeByTeardownHooksAreTornDownToo) {
    // Static because the local structs below cannot use the function's automatic variables. It is
    // reset by hand, as it would keep its count if the test ran twice in one process.
    static int destroyed;
    destroyed = 0;
    struct Counted : Component {
        void OnDestroy() override { ++destroyed; }
    };
    struct Spawner : Component {
        void OnDestroy() override {
            ++destroyed;
            // A farewell object in the scene that is going away, and a child under the dying one.
            GameObject::Create("Farewell")->AddComponent<Counted>();
            GameObject::Create("LateChild", &gameObject())->AddComponent<Counted>();
        }
    };
    engine.scenes().Register("A", [](Scene&) { GameObject::Create("S")->AddComponent<Spawner>(); });
    engine.scenes().Register("B", [](Scene&) {});
    engine.LoadScene("A");
    engine.Step();
    engine.LoadScene("B");
    // The spawner itself, its farewell object and its late child: 3. A count of 1 would mean that
    // objects made during teardown were left behind.
    EXPECT_EQ(destroyed, 3);
    // Nor may the farewell object end up in the scene that replaces the old one.
    EXPECT_EQ(engine.activeScene().FindRoot("Farewell"), nullptr);
    engine.Step(); // nothing of the old scene is left in the frame
}

TEST_F(LifecycleTest, ActivatingDuringASceneBuildStillWaitsForTheWholeScene) {
    std::vector<std::string> order;
    struct Early : Component {
        std::vector<std::string>* order = nullptr;
        void Awake() override { order->push_back("early"); }
    };
    struct Late : Component {
        std::vector<std::string>* order = nullptr;
        void Awake() override { order->push_back("late"); }
    };
    engine.scenes().Register("S", [&](Scene&) {
        auto* first = GameObject::Create("First");
        // Outside a scene build, the SetActive(true) below would wake Early on the spot. Here it
        // must not, so the order list is still empty inside the builder, and both objects wake
        // after it, in the order they were made.
        first->SetActive(false);
        first->AddComponent<Early>()->order = &order;
        first->SetActive(true); // as a builder does once it has filled a subtree
        EXPECT_TRUE(order.empty());
        GameObject::Create("Second")->AddComponent<Late>()->order = &order;
    });
    engine.LoadScene("S");
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(LifecycleTest, HookThatSwitchesItsObjectBackOnLeavesItRunning) {
    struct Stubborn : Component {
        // Re-enters SetActive while the outer SetActive(false) is still at work. The inner call is
        // the later wish and has to win, without leaving the object's other components disabled.
        void OnDisable() override { gameObject().SetActive(true); }
    };
    auto* go = GameObject::Create("A");
    go->AddComponent<Stubborn>();
    auto* other = go->AddComponent<Recorder>();
    engine.Step();
    g_Trace.clear();
    go->SetActive(false);
    EXPECT_TRUE(go->IsActiveSelf());
    EXPECT_TRUE(other->IsActiveAndEnabled());
    engine.Step();
    EXPECT_EQ(g_Trace.back(), "R.LateUpdate"); // still updating
}

// A Ref still holds after Destroy, because the object lives on until the end of the frame. After
// the step, references to the object and to its component both read as empty.
TEST_F(LifecycleTest, RefReadsEmptyOnlyAfterTheEndOfTheFrame) {
    auto* go = GameObject::Create("A");
    Ref<Recorder> ref = go->AddComponent<Recorder>();
    Ref<GameObject> objRef = go;
    Destroy(go);
    EXPECT_TRUE(ref);
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(LifecycleTest, FrameRunsItsStepsInTheDocumentedOrder) {
    struct Stepper : Component {
        Task Frames() {
            // Neither coroutine ends by itself; the single step under test takes each through its
            // await once, so "task" and "end-of-frame" appear once each.
            for (;;) {
                co_await NextFrame{};
                g_Trace.push_back("task");
            }
        }
        Task Ends() {
            for (;;) {
                co_await EndOfFrame{};
                g_Trace.push_back("end-of-frame");
            }
        }
        void Update() override { g_Trace.push_back("update"); }
        void LateUpdate() override { g_Trace.push_back("late-update"); }
        void OnDestroy() override { g_Trace.push_back("destroy"); }
    };
    engine.AddPump([] { g_Trace.push_back("pump"); });
    engine.AddRenderStep([] { g_Trace.push_back("render"); });
    auto* s = GameObject::Create("S")->AddComponent<Stepper>();
    s->StartCoroutine(s->Frames());
    s->StartCoroutine(s->Ends());
    // A delay of 0 still waits for the invoke step of a frame. If it ran at once, its entry would
    // be lost in the clear below and the comparison would fail.
    s->Invoke([] { g_Trace.push_back("invoke"); }, 0);
    struct Starter : Component {
        void Start() override { g_Trace.push_back("start"); }
    };
    GameObject::Create("T")->AddComponent<Starter>();
    g_Trace.clear();
    Destroy(&s->gameObject());
    engine.Step();
    // Deferred destruction is last, so the marked object still runs this frame.
    EXPECT_EQ(g_Trace, (Trace{"pump", "start", "update", "task", "invoke", "late-update", "render",
                              "end-of-frame", "destroy"}));
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjects) {
    auto* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    a->SetActive(false);
    auto* b = GameObject::Create("B");
    auto* rb = b->AddComponent<Recorder>();
    // A was made first and has a Recorder too, but it is inactive, so the search passes over it.
    // With B switched off as well, there is nothing to find and the result is null.
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), rb);
    b->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPose) {
    auto* parent = GameObject::Create("P");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().localRotation = Quaternion::AngleAxis(90, Vector3::Up());
    parent->transform().localScale = {2, 2, 2};
    auto* child = GameObject::Create("C");
    child->transform().localPosition = {10, 0, 5};
    // The child's world position (10, 0, 5) is 5 along z from the parent. Under a quarter turn and
    // a scale of 2 that becomes a local offset of length 2.5 along x, and the local scale has to
    // become 0.5 for the world scale to stay at 1.
    child->transform().SetParent(&parent->transform());
    Vector3 world = child->transform().position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);
    EXPECT_NEAR(child->transform().lossyScale().x, 1, 1e-5);
    // Without a parent, local and world pose are the same, so z reads 5 again, and the object is
    // once more a root of the scene.
    child->transform().SetParent(nullptr);
    EXPECT_NEAR(child->transform().localPosition.z, 5, 1e-4);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(engine.activeScene().FindRoot("C"), child);
}

// The child's own active flag is not touched; the new parent alone makes it inactive. OnDisable
// runs inside SetParent, with no step needed.
TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C");
    child->AddComponent<Recorder>();
    g_Trace.clear();
    child->transform().SetParent(&parent->transform());
    EXPECT_EQ(g_Trace, (Trace{"R.OnDisable"}));
}

} // namespace
