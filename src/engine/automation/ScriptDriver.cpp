/*
 * Plays a text script of user steps against the running engine, feeding clicks, typing and drags
 * into the shared Input state and checking what the scene then shows. Parse validates the whole
 * script first; Attach registers Tick as an engine pump, and each Tick gives one step a turn
 * through RunStep. A step that returns false without failing gets another turn on the next tick,
 * with m_Phase remembering how far it got and m_StepStart timing it. Fail reports the reason with
 * a listing of objects and ends the run with code 1; `quit` or running out of steps ends it with
 * 0.
 */
#include "engine/automation/ScriptDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Display.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

#include <re2/re2.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Engine {

namespace {

// Splits at spaces and tabs, with quotes around text that contains them: `click "Main Menu/Play"`
// gives two tokens, and `""` gives an empty one. A # opens a comment only where a token would
// start, so `a#b` is one token and `a #b` gives just `a`.
Result<std::vector<std::string>> Tokenise(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // Inside quotes a backslash keeps the next character as it is: \" is a quote, and
                // \n is the letter n, not a line break.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    token.push_back(line[i + 1]);
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                token.push_back(line[i++]);
            }
            if (!closed) return Failure{"unclosed quote"};
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token.push_back(line[i++]);
        }
        // A closing quote ends the token even without a space after it, so `"a"b` gives `a` and
        // `b`.
        out.push_back(token);
    }
    return out;
}

// The length test refuses trailing text such as "5s", and isfinite refuses "inf" and "nan", which
// stof accepts. stof throws on text without a number or out of range, hence the catch. `out` may
// be changed even when the result is false.
bool ParseSeconds(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out) && out >= 0;
    } catch (...) {
        return false;
    }
}

// Like ParseSeconds, but negative values pass, since a drag can go either way along an axis.
bool ParseDistance(const std::string& s, float& out) {
    try {
        std::size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A stream drops trailing zeros, so 2.5 reads "2.5 s", where std::to_string would give "2.500000".
std::string SecondsText(float s) {
    std::ostringstream out;
    out << s << " s";
    return out.str();
}

std::string Point(Vector2 p) {
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// The far edges are excluded: on a screen 800 wide, x = 799.5 is on it and x = 800 is not.
bool OnScreen(Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::Current().width) &&
           p.y < static_cast<float>(Screen::Current().height);
}

// Gives lines such as `Play  [Button (not interactable), inactive]`. A component takes the first
// branch that fits, so a text input is not listed again as a Selectable.
std::string Describe(const GameObject& g) {
    std::string d = g.name();
    std::vector<std::string> parts;
    for (auto& c : g.components()) {
        if (auto* t = dynamic_cast<const TextInput*>(c.get()))
            parts.push_back("TextInput \"" + t->DisplayText() + "\"");
        else if (auto* t2 = dynamic_cast<const Text*>(c.get()))
            parts.push_back("Text \"" + t2->text() + "\"");
        else if (auto* s = dynamic_cast<const Selectable*>(c.get()))
            parts.push_back(std::string(dynamic_cast<const Button*>(s) ? "Button" : "Selectable") +
                            (s->IsInteractable() ? "" : " (not interactable)"));
    }
    if (!g.IsActiveSelf()) parts.push_back("inactive");
    if (!parts.empty()) {
        d += "  [";
        for (std::size_t i = 0; i < parts.size(); ++i)
            d += (i ? ", " : "") + parts[i];
        d += "]";
    }
    return d;
}

void TreeInto(const GameObject& g, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << Describe(g) << "\n";
    for (auto& c : g.children())
        TreeInto(*c, depth + 1, out);
}

} // namespace

// Stops at the first bad line. Whatever can be judged without a scene is judged here, and RunStep
// relies on it: it indexes the arguments and reads the numbers without testing them again.
Result<std::vector<ScriptDriver::Step>> ScriptDriver::Parse(const std::string& script) {
    std::vector<Step> steps;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    struct Arity {
        const char* verb;
        std::size_t min, max;
    };
    // The bounds are inclusive and leave out the verb. They are what lets RunStep read args[0] and
    // args[1] directly, so a new verb needs both a row here and a branch there.
    static const Arity kVerbs[] = {{"click", 1, 1},
                                   {"type", 2, 2},
                                   {"wait-visible", 1, 2},
                                   {"wait-hidden", 1, 2},
                                   {"wait-log", 1, 2},
                                   {"expect-text", 2, 2},
                                   {"expect-interactable", 2, 2},
                                   {"screenshot", 1, 1},
                                   {"sleep", 1, 1},
                                   {"quit", 0, 0},
                                   {"scroll", 3, 3},
                                   {"clear", 1, 1}};
    // Holds the counter by reference, so the message names the line being read when it is called.
    auto fail = [&number](const std::string& why) {
        return Failure{"line " + std::to_string(number) + ": " + why};
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the numbers match the file.
        ++number;
        // A file with CRLF line ends leaves the '\r' here, and it would otherwise become part of
        // the last token.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto tokenised = Tokenise(line);
        if (!tokenised) return fail(tokenised.error());
        std::vector<std::string>& tokens = *tokenised;
        if (tokens.empty()) continue;
        Step step{number, line, tokens[0], {tokens.begin() + 1, tokens.end()}};
        const Arity* arity = nullptr;
        for (auto& a : kVerbs)
            if (step.verb == a.verb) arity = &a;
        if (!arity) return fail("unknown step '" + step.verb + "'");
        if (step.args.size() < arity->min || step.args.size() > arity->max)
            return fail("'" + step.verb + "' takes " + std::to_string(arity->min) +
                        (arity->max != arity->min ? " to " + std::to_string(arity->max) : "") +
                        " argument(s)");
        float seconds = 0;
        // `sleep` has to have its number, while the waits have an optional one: `wait-log ready`
        // is untimed here and gets the default timeout when run.
        bool timed = step.verb == "sleep" || (step.verb.rfind("wait-", 0) == 0 && step.args.size() == 2);
        if (timed && !ParseSeconds(step.args.back(), seconds))
            return fail("'" + step.args.back() + "' is not a number of seconds");
        float distance = 0;
        // Only the form is checked and the value dropped; Scroll parses both distances again when
        // the step runs.
        if (step.verb == "scroll" &&
            (!ParseDistance(step.args[1], distance) || !ParseDistance(step.args[2], distance)))
            return fail("scroll wants a distance in x and in y, in canvas units");
        if (step.verb == "expect-interactable" && step.args[1] != "true" && step.args[1] != "false")
            return fail("expect-interactable wants true or false");
        // Compiled here so that a bad pattern stops the script before it starts. Quiet keeps RE2
        // from logging the error itself, as it is returned instead.
        if (step.verb == "wait-log" && !RE2(step.args[0], RE2::Quiet).ok())
            return fail("bad regular expression '" + step.args[0] + "'");
        steps.push_back(std::move(step));
    }
    return steps;
}

Result<std::unique_ptr<ScriptDriver>> ScriptDriver::FromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Failure{"cannot read " + path};
    std::stringstream ss;
    ss << in.rdbuf();
    auto steps = Parse(ss.str());
    if (!steps) return Failure{path + ", " + steps.error()};
    return std::make_unique<ScriptDriver>(std::move(steps).value());
}

ScriptDriver::ScriptDriver(std::vector<Step> steps) : m_Steps(std::move(steps)) {
    // Collecting starts with construction, so a later wait-log can also match lines logged before
    // its own turn came.
    m_LogListener = Log::Listen([this](LogLevel, const std::string& line) { m_Log.push_back(line); });
}

// The pump captures `this` and has to go before the driver does. The engine may have ended first,
// so m_Engine is used only while it is still the running instance.
ScriptDriver::~ScriptDriver() {
    *m_Alive = false;
    if (m_Engine && Engine::Instance() == m_Engine) m_Engine->RemovePump(m_PumpId);
}

// Both references are kept as pointers, so `report` has to last as long as the driver may fail a
// step. The first step's clock starts here.
void ScriptDriver::Attach(Engine& engine, std::ostream& report) {
    m_Engine = &engine;
    m_Report = &report;
    m_StepStart = Time::unscaledTime();
    m_PumpId = engine.AddPump([this] { Tick(); });
}

// For `Menu/Panel/Play`, the root `Menu` is sought in the active scene and then in the persistent
// one, and the rest child by child. `nearest` receives the deepest object reached, or null when
// not even the root exists.
GameObject* ScriptDriver::Find(const std::string& path, GameObject** nearest) {
    if (nearest) *nearest = nullptr;
    Engine* engine = Engine::Instance();
    if (!engine) return nullptr;
    auto slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    GameObject* root = engine->activeScene().FindRoot(rootName);
    if (!root) root = engine->persistentScene().FindRoot(rootName);
    if (!root) return nullptr;
    GameObject* current = root;
    if (nearest) *nearest = current;
    if (slash == std::string::npos) return current;
    std::stringstream ss(path.substr(slash + 1));
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Doubled or trailing slashes are ignored, so `Menu//Play` means `Menu/Play`.
        if (part.empty()) continue;
        GameObject* next = current->FindChild(part);
        if (!next) return nullptr;
        current = next;
        if (nearest) *nearest = current;
    }
    return current;
}

// With a null root, both the active and the persistent scene are listed.
std::string ScriptDriver::Tree(const GameObject* root) {
    std::ostringstream out;
    if (root) {
        TreeInto(*root, 1, out);
        return out.str();
    }
    Engine* engine = Engine::Instance();
    if (!engine) return {};
    for (Scene* scene : {&engine->activeScene(), &engine->persistentScene()})
        for (auto& r : scene->roots())
            TreeInto(*r, 1, out);
    return out.str();
}

// Prepends names while climbing to the root, which gives the form that Find accepts.
std::string ScriptDriver::PathOf(const GameObject* object) {
    std::string path;
    for (const GameObject* g = object; g; g = g->parent())
        path = g->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// Null counts as hidden, so wait-hidden also succeeds for an object that does not exist. Position
// and clipping are not considered here; FingerPoint looks at those.
bool ScriptDriver::IsVisible(const GameObject* object) {
    return object && object->IsActiveInHierarchy() && !object->IsMarkedForDestroy() &&
           CanvasGroup::Effective(*object).alpha > 0.001f;
}

// What a report shows of a step: text typed into a field, or expected of a hidden one, may be a
// password, so only the verb and the path are repeated.
std::string ScriptDriver::Shown(const Step& step, bool hideValue) {
    // `type Login/Code abc` is reported as `type Login/Code ***`.
    if ((hideValue || step.verb == "type") && !step.args.empty())
        return step.verb + " " + step.args[0] + " ***";
    return step.text;
}

// Returns normally after ending the run, so a caller still has to return false itself.
void ScriptDriver::Fail(const Step& step, const std::string& reason, const std::string& path,
                        bool hideValue) {
    std::ostringstream out;
    out << "Script step failed, line " << step.line << ": " << Shown(step, hideValue)
        << "\n  reason: " << reason << "\n";
    // If `Menu/Panel/Play` breaks off at `Panel`, the objects below `Menu` are listed, which shows
    // what the path could have named.
    GameObject* nearest = nullptr;
    if (!path.empty()) Find(path, &nearest);
    if (nearest)
        out << "  objects below '" << PathOf(nearest) << "':\n" << Tree(nearest);
    else
        out << "  scene roots:\n" << Tree(nullptr);
    m_Failure = out.str();
    if (m_Report) *m_Report << m_Failure << std::flush;
    Finish(1);
}

// Ticks may still come after the request to quit; m_Finished makes them return at once.
void ScriptDriver::Finish(int code) {
    m_Finished = true;
    m_ExitCode = code;
    if (m_Engine) m_Engine->Quit();
}

// Where a finger would press the widget: its centre, which must be on the screen, inside every
// mask that clips it, and not under anything else that catches the pointer. Something over it (a
// fader's cover, a pop-up) or a widget that does not catch the pointer yet (a panel fading in) is
// what a finger waits out, so the step waits within its bound; the rest fail at once.
ScriptDriver::Reach ScriptDriver::FingerPoint(const Step& step, GameObject* target, Vector2& point) {
    // Laid out first, so the rectangles read below reflect changes made since the last layout.
    Canvas::LayoutAll();
    auto* rect = target->GetComponent<RectTransform>();
    Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    if (!rect || !canvas) {
        Fail(step, "'" + PathOf(target) + "' is not a widget on a canvas", step.args[0]);
        return Reach::Failed;
    }
    const Vector2 centre = rect->canvasCenter();
    auto shown = canvas->ScreenPointOf(centre);
    if (!shown) {
        Fail(step, "no camera shows the world-space canvas of '" + PathOf(target) + "'", step.args[0]);
        return Reach::Failed;
    }
    point = *shown;
    // Starts at the target, so a mask on the widget itself counts too. The test uses the centre in
    // canvas units, not the screen point.
    for (GameObject* g = target; g; g = g->parent()) {
        auto* mask = g->GetComponent<RectMask2D>();
        auto* maskRect = g->GetComponent<RectTransform>();
        if (!mask || !mask->IsEnabled() || !maskRect) continue;
        if (!maskRect->canvasRect().Contains(centre)) {
            Fail(step, "its centre is clipped away by '" + PathOf(g) + "' (scroll it into view first)",
                 step.args[0]);
            return Reach::Failed;
        }
    }
    if (!OnScreen(point)) {
        Fail(step,
             "its centre " + Point(point) + " is off the screen (" + std::to_string(Screen::Current().width) +
                 " x " + std::to_string(Screen::Current().height) + "): no finger can reach it",
             step.args[0]);
        return Reach::Failed;
    }
    GameObject* hit = EventSystem::ObjectUnder(point);
    // Climbs from what was hit, so a label inside a button counts as the button.
    for (GameObject* g = hit; g; g = g->parent())
        if (g == target) return Reach::Ready;
    // Measured from the start of the step, not from the first blocked attempt, and always against
    // defaultTimeout, as these verbs take no timeout.
    if (Time::unscaledTime() - m_StepStart < defaultTimeout) return Reach::Waiting;
    const std::string after = " after " + SecondsText(defaultTimeout);
    Fail(step,
         hit ? "still covered by '" + PathOf(hit) + "'" + after
             : "nothing under its centre catches the pointer" + after,
         step.args[0]);
    return Reach::Failed;
}

// False means either still waiting or already failed; both callers simply return false. The
// release is left to a later tick.
bool ScriptDriver::PressAt(const Step& step, GameObject* target) {
    Vector2 point;
    if (FingerPoint(step, target, point) != Reach::Ready) return false;
    Input::Current().mousePosition = {point.x, point.y, 0};
    Input::Current().Press(0);
    return true;
}

// A finger's drag: down on the widget, a few frames of movement, up where the move ends.
bool ScriptDriver::Scroll(Step& step, GameObject* target) {
    // The press takes one tick, phases 1 to 8 move the finger by an eighth of the way each, and
    // phase 9 releases it: ten ticks in all.
    constexpr int kMoves = 8;
    // Only this phase uses the target; afterwards the stored end points are enough, so the object
    // may vanish during the drag.
    if (m_Phase == 0) {
        if (!IsVisible(target)) {
            Fail(step, "not visible", step.args[0]);
            return false;
        }
        bool scrolls = false;
        // The path may name an item inside the scrolling area, so its parents are searched as
        // well.
        for (GameObject* g = target; g && !scrolls; g = g->parent())
            if (auto* s = g->GetComponent<ScrollRect>(); s && s->IsEnabled()) scrolls = true;
        if (!scrolls) {
            Fail(step, "nothing here scrolls", step.args[0]);
            return false;
        }
        Vector2 start;
        if (FingerPoint(step, target, start) != Reach::Ready) return false;
        float dx = 0, dy = 0;
        ParseDistance(step.args[1], dx);
        ParseDistance(step.args[2], dy);
        // Ready means the RectTransform and its root canvas exist, so neither is tested again.
        Canvas* canvas = target->GetComponent<RectTransform>()->rootCanvas();
        const Vector2 end = start + canvas->CanvasToScreen({dx, dy});
        // Checked before the press, so a drag that cannot finish leaves no button held down.
        if (!OnScreen(end)) {
            Fail(step, "the drag would end at " + Point(end) + ", off the screen: scroll in shorter steps",
                 step.args[0]);
            return false;
        }
        m_DragFrom = start;
        m_DragTo = end;
        Input::Current().mousePosition = {start.x, start.y, 0};
        Input::Current().Press(0);
        m_Phase = 1;
        return false;
    }
    if (m_Phase <= kMoves) {
        const float t = static_cast<float>(m_Phase) / kMoves;
        const Vector2 at = m_DragFrom + (m_DragTo - m_DragFrom) * t;
        Input::Current().mousePosition = {at.x, at.y, 0};
        ++m_Phase;
        return false;
    }
    // On its own tick, so the last movement is in place one tick before the finger lifts.
    Input::Current().Release(0);
    return true;
}

// A script without steps ends with code 0 on its first tick.
void ScriptDriver::Tick() {
    if (m_Finished) return;
    if (m_Index >= m_Steps.size()) {
        Finish(0);
        return;
    }
    Step& step = m_Steps[m_Index];
    // `quit` returns true after finishing the run; the second test keeps that from advancing or
    // finishing again.
    if (RunStep(step) && !m_Finished) {
        ++m_Index;
        // Phase and clock start afresh together, or the next step would begin halfway through and
        // with part of its time used.
        m_Phase = 0;
        m_StepStart = Time::unscaledTime();
        if (m_Index >= m_Steps.size()) Finish(0);
    }
}

// True means the step is done. False means either "try again next tick" or "failed", and
// m_Finished tells the two apart.
bool ScriptDriver::RunStep(Step& step) {
    const std::string& verb = step.verb;
    const double elapsed = Time::unscaledTime() - m_StepStart;
    // Gives the argument at `index` if the script has one, else defaultTimeout: `wait-visible Menu
    // 3` gives 3.
    auto timeoutOf = [&](std::size_t index) {
        float s = defaultTimeout;
        if (step.args.size() > index) ParseSeconds(step.args[index], s);
        return s;
    };

    if (verb == "quit") {
        Finish(0);
        return true;
    }
    if (verb == "sleep") return elapsed >= timeoutOf(0);
    if (verb == "wait-visible" || verb == "wait-hidden") {
        bool visible = IsVisible(Find(step.args[0]));
        if (visible == (verb == "wait-visible")) return true;
        if (elapsed >= timeoutOf(1)) {
            Fail(step,
                 verb == "wait-visible" ? "not visible after " + SecondsText(timeoutOf(1))
                                        : "still visible after " + SecondsText(timeoutOf(1)),
                 step.args[0]);
        }
        return false;
    }
    if (verb == "wait-log") {
        RE2 pattern(step.args[0], RE2::Quiet);
        // The cursor carries on across steps, so a line is examined once: lines passed over are
        // gone for later waits, and two equal wait-log steps need two matching lines.
        for (; m_LogCursor < m_Log.size(); ++m_LogCursor)
            if (RE2::PartialMatch(m_Log[m_LogCursor], pattern)) {
                ++m_LogCursor;
                return true;
            }
        if (elapsed >= timeoutOf(1)) Fail(step, "no log line matched within " + SecondsText(timeoutOf(1)));
        return false;
    }
    if (verb == "screenshot") {
        Display* display = Display::current();
        if (!display) {
            Fail(step, "no display to take a screenshot from");
            return false;
        }
        if (m_Phase == 0) {
            // An earlier screenshot step leaves this true, which would end the new one before its
            // picture is written.
            m_ScreenshotDone = false;
            // The picture may be written after the driver is gone; the weak pointer lets the
            // callback notice that without touching `this`.
            std::weak_ptr<bool> alive = m_Alive;
            display->RequestScreenshot(step.args[0], [this, alive](const Result<void>& written) {
                if (alive.expired()) return;
                m_ScreenshotDone = true;
                m_ScreenshotOk = written.ok();
                m_ScreenshotError = written.error();
            });
            m_Phase = 1;
            return false;
        }
        if (!m_ScreenshotDone) return false;
        if (!m_ScreenshotOk) Fail(step, m_ScreenshotError);
        return m_ScreenshotOk;
    }

    // The rest address an object that must exist now.
    GameObject* target = Find(step.args[0]);
    // Later phases may go on without the object, since the press itself can make it disappear; a
    // click, for one, still has to release the button.
    if (!target && m_Phase == 0) {
        Fail(step, "no object at this path", step.args[0]);
        return false;
    }
    if (verb == "expect-text") {
        std::string actual;
        bool found = false;
        bool masked = false;
        // The object's own input field comes first, then its own text, then a text below it, so a
        // path to a button can be checked against its label.
        if (auto* input = target->GetComponent<TextInput>())
            actual = input->text(), found = true, masked = input->IsMasked();
        else if (auto* text = target->GetComponent<Text>())
            actual = text->text(), found = true;
        else if (auto* child = target->GetComponentInChildren<Text>(true))
            actual = child->text(), found = true;
        if (!found)
            Fail(step, "no text on this object", step.args[0]);
        else if (actual != step.args[1])
            Fail(step, masked ? "the hidden text differs" : "text is \"" + actual + "\"", step.args[0],
                 masked);
        return found && actual == step.args[1];
    }
    if (verb == "expect-interactable") {
        auto* selectable = target->GetComponent<Selectable>();
        if (!selectable) {
            Fail(step, "not a button or a text input", step.args[0]);
            return false;
        }
        bool want = step.args[1] == "true";
        // An interactable widget under an inactive parent counts as not interactable.
        bool is = selectable->IsInteractable() && target->IsActiveInHierarchy();
        if (is != want)
            Fail(step, std::string("it is ") + (is ? "interactable" : "not interactable"), step.args[0]);
        return is == want;
    }
    if (verb == "scroll") return Scroll(step, target);
    if (verb == "click" || verb == "type" || verb == "clear") {
        // One phase per tick: press, release, then for `type` and `clear` the focus check and the
        // keys, and for `clear` a last look at the field. The press and the release thus fall in
        // separate ticks.
        switch (m_Phase) {
        case 0:
            if (!IsVisible(target)) {
                Fail(step, "not visible", step.args[0]);
                return false;
            }
            if (verb != "click" && !target->GetComponent<TextInput>()) {
                Fail(step, "not a text input", step.args[0]);
                return false;
            }
            if (!PressAt(step, target)) return false;
            m_Phase = 1;
            return false;
        case 1:
            Input::Current().Release(0);
            m_Phase = 2;
            // A click is complete with the release; the other two verbs go on to phase 2.
            return verb == "click";
        case 2: {
            auto* input = target ? target->GetComponent<TextInput>() : nullptr;
            EventSystem* es = EventSystem::current();
            // Without this, keys would go to whatever else holds the focus, or nowhere.
            if (!input || !es || es->selected() != input) {
                Fail(step, input ? "the field did not take the focus" : "not a text input", step.args[0]);
                return false;
            }
            if (verb == "type") {
                // Appended, so text already entered in this frame is kept.
                Input::Current().textEntered += step.args[1];
                return true;
            }
            // As a thumb empties a field: to the end, then back over every character.
            Input::Current().keysPressed.push_back(Key::End);
            // Counts decoded characters, not bytes: "né" takes three bytes in UTF-8 but two
            // Backspaces.
            Input::Current().keysPressed.insert(Input::Current().keysPressed.end(),
                                                Utf8::Decode(input->text()).size(), Key::Backspace);
            m_Phase = 3;
            return false;
        }
        default: {
            // Looked at one tick after the keys were queued. The value is hidden in a failure
            // report, as the field may hold a password.
            auto* input = target ? target->GetComponent<TextInput>() : nullptr;
            if (!input || !input->text().empty()) {
                Fail(step, "the field still holds text", step.args[0], true);
                return false;
            }
            return true;
        }
        }
    }
    // Reached only by a verb that Parse accepts but no branch above handles.
    Fail(step, "unknown step");
    return false;
}

} // namespace Engine
