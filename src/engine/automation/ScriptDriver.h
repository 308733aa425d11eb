#pragma once

#include "engine/core/Result.h"
#include "engine/core/Subscription.h"
#include "engine/core/Vector2.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Engine;
class GameObject;

// Runs a script of UI steps against the running app, one step after another, frame by frame:
//   click PATH · type PATH TEXT · wait-visible PATH [SECONDS] · wait-hidden PATH [SECONDS]
//   wait-log REGEX [SECONDS] · expect-text PATH TEXT · expect-interactable PATH true|false
//   screenshot FILE · sleep SECONDS · scroll PATH DX DY · clear PATH · quit
// PATH is a path of object names from a scene root ("Canvas/LoginPanel/LoginButton"); an
// argument with spaces goes in double quotes; '#' starts a comment. Waits count engine time
// (unscaled). `click`, `type`, `clear` and `scroll` act only as a finger could: at the widget's
// centre, which must be on the screen and not clipped away by a scroll view. A widget covered by
// something (a fader's cover, a pop-up) or not yet catching the pointer is waited for, as a finger
// would, for up to `defaultTimeout`; one that stays covered fails the step, naming what covers it.
// `scroll` drags from there by DX, DY canvas units (y up: a positive DY moves the finger up and
// brings what lies below into view); `clear` focuses a field and deletes what it holds. A
// failing step reports itself, the reason and the object tree below the nearest object found,
// and the run ends with exit code 1; the end of the script or `quit` ends it with 0.
class ScriptDriver {
public:
    struct Step {
        int line = 0;
        std::string text;
        std::string verb;
        std::vector<std::string> args;
    };

    static Result<std::vector<Step>> Parse(const std::string& script);
    static Result<std::unique_ptr<ScriptDriver>> FromFile(const std::string& path);

    explicit ScriptDriver(std::vector<Step> steps);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // Starts stepping in the engine's device step; failures are written to `report`.
    void Attach(Engine& engine, std::ostream& report);

    bool IsFinished() const { return m_Finished; }
    int exitCode() const { return m_ExitCode; }
    const std::string& failure() const { return m_Failure; }

    float defaultTimeout = 10; // seconds of a wait without its own limit

    // An object by its path of names from a scene root; `nearest` gets the deepest one found.
    static GameObject* Find(const std::string& path, GameObject** nearest = nullptr);
    static std::string Tree(const GameObject* root);
    static std::string PathOf(const GameObject* object);
    // Shown: active in the hierarchy and not faded out by its canvas groups.
    static bool IsVisible(const GameObject* object);

private:
    void Tick();
    bool RunStep(Step& step); // true when the step is done
    void Fail(const Step& step, const std::string& reason, const std::string& path = {},
              bool hideValue = false);
    static std::string Shown(const Step& step, bool hideValue);
    void Finish(int code);
    enum class Reach { Ready, Waiting, Failed };
    Reach FingerPoint(const Step& step, GameObject* target, Vector2& point);
    bool PressAt(const Step& step, GameObject* target);
    bool Scroll(Step& step, GameObject* target);

    std::vector<Step> m_Steps;
    std::size_t m_Index = 0;
    int m_Phase = 0;
    double m_StepStart = 0;
    bool m_Finished = false;
    int m_ExitCode = 0;
    std::string m_Failure;
    bool m_ScreenshotDone = false;
    bool m_ScreenshotOk = false;
    std::string m_ScreenshotError;
    std::vector<std::string> m_Log;
    std::size_t m_LogCursor = 0;
    Vector2 m_DragFrom{}, m_DragTo{};
    Subscription m_LogListener;
    Engine* m_Engine = nullptr;
    int m_PumpId = 0;
    std::ostream* m_Report = nullptr;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Engine
