/*
 * Drives a whole player inside a test process: the constructor starts a session, each request then
 * queues input or sets state and pumps frames, and the destructor shuts the session down. Every
 * frame goes through PumpOne, which also runs the frame watches, and every wait goes through
 * RunUntil, which holds the step's frame budget. Log lines reach the transcript through a static
 * listener and one global pointer to the current run. The first failure sticks, and from then on
 * no more frames are pumped. A separate thread watches a progress counter and aborts a process
 * whose counter stands still.
 */
#include "Checks/Playthrough/Playthrough.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Classes/TouchInput.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptApi/Player/SendMouseEvents.h"

namespace
{
// A run that stops making progress (a frame, or the player's start or
// shutdown, that never ends) is stopped with every thread's stack on the
// output, so a stuck run says where it stuck rather than running into the
// test's time limit silently. Progress is counted, not timed: only a run in
// which nothing moved for TEVLO_STALL_SECONDS (default 300) of wall time,
// far beyond any frame, is stopped.
std::atomic<long> g_Progress{0};
// Goes to true once and never back, so later playthroughs in the same process share the first
// one's watch thread.
std::atomic<bool> g_StallWatchStarted{false};

// Runs on the watch thread and does not return. A forked child becomes the debugger and attaches
// to this process, while the parent waits for it and then aborts.
void ShowStacksAndAbort(long seconds)
{
    // Written before the fork, because getpid in the child would give the child's own number and
    // the debugger would attach to itself.
    char pid[32];
    std::snprintf(pid, sizeof(pid), "%d", int(getpid()));
    std::fprintf(stderr, "playthrough: stuck: nothing moved for %ld s; every thread's stack follows\n", seconds);
    std::fflush(stderr);
    // Let the debugger attach to this process whatever the machine's
    // attach policy.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t child = fork();
    if (child == 0)
    {
        // The debugger prints its stacks on standard output; this puts them on the same stream as
        // the message above.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("gdb", "gdb", "-batch", "-nx", "-p", pid, "-ex", "thread apply all bt", static_cast<char*>(nullptr));
        // execlp comes back only when it fails. _exit then ends the child without running the exit
        // handlers it inherited from the parent.
        std::fprintf(stderr, "playthrough: no debugger to show the stacks (gdb)\n");
        _exit(127);
    }
    // The wait keeps this process alive while the debugger reads it. When fork fails (-1) there is
    // nothing to wait for and the abort follows at once.
    if (child > 0)
        waitpid(child, nullptr, 0);
    std::fflush(stderr);
    std::abort();
}

// Starts the watch at most once per process: exchange returns the old value, so just the first
// caller sees false and goes on.
void StartStallWatch()
{
    if (g_StallWatchStarted.exchange(true))
        return;
    long limit = 300;
    // atol gives 0 for text that does not start with a number, so such text, zero and negative
    // values all leave the limit at 300.
    if (const char* text = std::getenv("TEVLO_STALL_SECONDS"); text != nullptr && std::atol(text) > 0)
        limit = std::atol(text);
    // Detached: it lives as long as the process and touches nothing that
    // is torn down at exit.
    std::thread([limit] {
        // Compares the counter with its last value about once a second. With a limit of 300 it
        // takes 300 looks in a row without a change to stop the run; a single change sets the
        // count back to 0.
        long last = g_Progress.load();
        long still = 0;
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long now = g_Progress.load();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still >= limit)
                ShowStacksAndAbort(still);
        }
    }).detach();
}
} // namespace

// Builds a new list on each call. The pointers are not owned and hold only as long as the objects
// do, so take a new list after running a frame rather than keeping an old one.
std::vector<GameObject*> ActiveGameObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(GameObject::kClassID, &objects, false);
    std::vector<GameObject*> active;
    active.reserve(objects.size());
    for (Object* object : objects)
        if (auto* go = static_cast<GameObject*>(object); go->IsActive())
            active.push_back(go);
    // By instance ID, which a seed gives the same from run to run; the heap
    // addresses do not, and a walk in their order made a seed's taps differ.
    std::sort(active.begin(), active.end(), [](const GameObject* a, const GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return active;
}

// The class id is tested first because static_cast checks nothing. Classes derived from
// MonoBehaviour pass too; `index` must be a valid component index of `go`.
MonoBehaviour* ScriptBehaviourAt(const GameObject& go, int index)
{
    if (!IsDerivedFrom(go.GetComponentClassIDAtIndex(index), MonoBehaviour::kClassID))
        return nullptr;
    return static_cast<MonoBehaviour*>(&go.GetComponentAtIndex(index));
}

// Takes null, so the result of ScriptBehaviourAt can be passed straight in.
const ScriptClass* ScriptClassOf(const MonoBehaviour* behaviour)
{
    return behaviour != nullptr && behaviour->GetInstance() != nullptr ? behaviour->GetClass() : nullptr;
}

namespace
{
// The log listener has no context of its own: one playthrough at a time.
Playthrough* g_Current = nullptr;

// The first active game object of that name that `pick` takes; an inactive
// one of the same name (a window waiting below the screen, say) is not what
// a person could tap.
template<class Pick>
GameObject* FindActiveObject(const std::string& name, Pick&& pick)
{
    // The list is ordered by instance ID, so among objects of one name the lowest ID that `pick`
    // accepts wins. `pick` is called for name matches only, and ViewPointOf relies on that to
    // remember the first candidate.
    for (GameObject* go : ActiveGameObjects())
        if (name == go->GetName() && pick(*go))
            return go;
    return nullptr;
}

GameObject* FindActiveObject(const std::string& name)
{
    return FindActiveObject(name, [](GameObject&) { return true; });
}

// A world point whose projection through the camera lies on the screen.
bool OnScreen(Camera& camera, const ScreenManager& screen, const Vector3f& world)
{
    // The far edges are excluded: on a screen 800 wide, x = 799.9 is on it and x = 800 is not.
    bool ok = false;
    const Vector3f point = camera.WorldToScreenPoint(world, &ok);
    return ok && point.x >= 0 && point.y >= 0 && point.x < float(screen.GetWidth()) && point.y < float(screen.GetHeight());
}

// Grown in to its full size (the game's buttons grow from nothing).
bool AtFullSize(const GameObject& go)
{
    // The small tolerance accepts a growth that ends just short of 1. This is the local scale, so
    // a parent's scale plays no part.
    const Vector3f scale = go.QueryComponentOfType<Transform>()->GetLocalScale();
    return scale.x >= 0.999f && scale.y >= 0.999f;
}

// "Class.field" or "field".
void SplitField(const std::string& qualified, std::string& klass, std::string& field)
{
    // Splits at the last dot: "A.B.field" gives class "A.B" and field "field". Without a dot the
    // class stays empty, which FindFieldStorage takes as any class.
    const size_t dot = qualified.rfind('.');
    klass = dot == std::string::npos ? std::string() : qualified.substr(0, dot);
    field = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
}

// The storage of the field on the named object's behaviour, and its type.
void* FindFieldStorage(const std::string& objectName, const std::string& qualified, const ScriptField*& found, std::string& error)
{
    // Only the first active object of the name is searched; a second one with the same name is not
    // tried when the field is not on this one.
    GameObject* go = FindActiveObject(objectName);
    // In these returns the comma operator sets the message first and then yields the null or false
    // result. The same form is used with Fail further down.
    if (go == nullptr)
        return error = "no active object \"" + objectName + "\"", nullptr;
    std::string klass, name;
    SplitField(qualified, klass, name);
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i);
        // Without a script instance there is no memory for the field to live in, so the behaviour
        // is passed over.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const ScriptClass* scriptClass = behaviour->GetClass();
        if (scriptClass == nullptr || (!klass.empty() && klass != scriptClass->name.c_str()))
            continue;
        const ScriptField* field = ScriptClassGetFieldFromName(scriptClass, name.c_str());
        if (field == nullptr)
            continue;
        found = field;
        // A static field has one address for the whole class; an instance field lies at its offset
        // from the start of the script object. The address is meant for use at once, before
        // another frame runs.
        if ((field->flags & kScriptFieldStatic) != 0)
            return field->staticAddress;
        return reinterpret_cast<char*>(behaviour->GetInstance()) + field->offset;
    }
    return error = "no script field \"" + qualified + "\" on \"" + objectName + "\"", nullptr;
}

// The object under the pointer in this frame's mouse events, through any
// of their channels (GUI, 3D, 2D colliders); empty over nothing.
std::string ObjectUnderPointer()
{
    ScriptArrayOf<TevloEngine::SendMouseEvents::HitInfo>* hits = TevloEngine::SendMouseEvents::m_CurrentHit;
    // The first channel whose target is still alive and has a name decides; later channels are
    // then not looked at.
    if (hits == nullptr)
        return std::string();
    // A hit kept from an earlier frame may name an object destroyed since.
    for (int channel = 0; channel < 3; ++channel)
        if (TevloEngine::GameObject* target = hits->Data()[channel].target; TevloEngine::Object::op_Implicit(target))
            if (ScriptString* name = target->get_name())
                return ScriptStringToUtf8(name).c_str();
    return std::string();
}

// The canvas whose drawing places the rect: the root of the first canvas
// found on the object or above it.
UI::Canvas* RootCanvasAbove(Transform& transform)
{
    for (Transform* t = &transform; t != nullptr; t = t->GetParent())
        if (auto* canvas = t->GetGameObject().QueryComponentOfType<UI::Canvas>())
            return canvas->GetRootCanvas();
    return nullptr;
}

// The screen pixels (origin bottom left) of a rect transform's world
// corners: an overlay canvas draws world units as pixels; the others go
// through their camera, a world-space canvas without one through the main
// camera, as its drawing does.
bool ScreenCornersOf(UI::RectTransform& rect, Vector3f corners[4], std::string& error)
{
    UI::Canvas* canvas = RootCanvasAbove(rect);
    if (canvas == nullptr)
        return error = "under no canvas", false;
    const Rectf r = rect.GetRect();
    // The corners run bottom left, top left, top right, bottom right in the rect's own space, and
    // TransformPoint below takes them to the world.
    const Vector2f local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Camera* camera = nullptr;
    // For an overlay canvas `camera` stays null, which the loop below reads as "world units are
    // already pixels".
    if (canvas->GetRenderMode() != UI::Canvas::kScreenSpaceOverlay)
    {
        camera = canvas->GetCamera();
        if (camera == nullptr)
            camera = dynamic_cast<Camera*>(FindMainCamera());
        if (camera == nullptr)
            return error = "its canvas has no camera and there is no main camera", false;
    }
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f world = rect.TransformPoint(Vector3f(local[i].x, local[i].y, 0.0f));
        // Starts as true because the overlay path makes no projection and so never writes it.
        bool ok = true;
        corners[i] = camera != nullptr ? camera->WorldToScreenPoint(world, &ok) : world;
        // Infinite or NaN corners have to stop here, since the callers' min, max and bounds
        // comparisons give no useful answer for them.
        if (!ok || !std::isfinite(corners[i].x) || !std::isfinite(corners[i].y))
            return error = "a corner does not project onto the screen", false;
    }
    return true;
}

std::string FloatText(float value)
{
    // The shortest text that reads back as the same float.
    char text[32];
    // Tries one more digit each time until the text reads back equal: 12.5 fails as "1e+01" and
    // "12" and stops at "12.5". Nine digits are enough for every finite float; NaN never compares
    // equal and keeps its last text. With %g, 20 already fits in one digit and comes out as
    // "2e+01", which matters when comparing the text.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof(text), "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}
} // namespace

// The order matters: the arguments are complete before pointers to them are taken, and the
// listener is in place before the session starts, so the lines of the start are in the transcript.
Playthrough::Playthrough(std::vector<std::string> playerArguments) : m_Arguments(std::move(playerArguments))
{
    // The program name goes in first, as argv[0]. Inserting after the pointers were taken would
    // move the strings and leave m_Argv dangling; for the same reason m_Arguments must not change
    // later.
    m_Arguments.insert(m_Arguments.begin(), "player");
    for (std::string& argument : m_Arguments)
        m_Argv.push_back(argument.data());
    // The closing null that argv carries by convention; the count given to the session leaves it
    // out.
    m_Argv.push_back(nullptr);
    StartStallWatch();
    ++g_Progress;
    g_Current = this;
    AddLogListener(&CollectLine);
    m_Session.emplace(int(m_Argv.size() - 1), m_Argv.data(), this);
    // A failed start does not throw. It leaves the run marked as failed, so later requests for
    // frames answer false at once.
    if (!m_Session->Started())
        Fail("the player did not start (status " + std::to_string(m_Session->ExitStatus()) + ")");
}

// Ends the application and destroys the session while the listener is still attached, so the lines
// of the shutdown are collected too. The counter moves between the stages to give each its own
// full stall limit.
Playthrough::~Playthrough()
{
    ++g_Progress;
    Finish();
    ++g_Progress;
    m_Session.reset();
    ++g_Progress;
    RemoveLogListener(&CollectLine);
    g_Current = nullptr;
}

// Static, since the listener is a plain function; it finds the run through g_Current and does
// nothing when there is none.
void Playthrough::CollectLine(int, const char* format, va_list args)
{
    if (g_Current == nullptr)
        return;
    // A longer line is cut to 2047 characters, which also limits what Logged can find in it.
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    g_Current->m_Lines.push_back(std::move(text));
}

// Called as the session's frame observer. Step frames are counted here and not in RunUntil, which
// only compares the count with the budget.
void Playthrough::AfterFrame(long) { ++m_StepFrames; }

// Sets the frame count back to 0. A budget of 0 or less means no step limit, as RunUntil tests it
// only when it is positive.
void Playthrough::BeginStep(const std::string& name, long frameBudget)
{
    m_Step = name;
    m_StepBudget = frameBudget;
    m_StepFrames = 0;
    m_Lines.push_back("playthrough: step " + name);
}

// Runs one frame and then the watches, so a watch's failure is known before RunUntil asks `done`.
// Returns false for a failed run without pumping anything.
bool Playthrough::PumpOne()
{
    if (Failed())
        return false;
    ++g_Progress;
    if (!m_Session->PumpFrame())
        return Fail("the application ended"), false;
    // All watches run even when one has failed the run, and Fail keeps the first message. A watch
    // must not add another one, because the vector may move during this loop.
    for (const std::function<void()>& watch : m_Watches)
        watch();
    return !Failed();
}

// The condition is asked only after a frame, so one that already holds still costs a frame. The
// budget is tested before pumping: with a budget of 10 and 10 frames run, the wait fails without
// an eleventh.
bool Playthrough::RunUntil(const std::string& what, const std::function<bool()>& done, long maxFrames)
{
    for (long frame = 0; frame < maxFrames; ++frame)
    {
        if (m_StepBudget > 0 && m_StepFrames >= m_StepBudget)
            return Fail(what + ": not within the step's budget of " + std::to_string(m_StepBudget) + " frames"), false;
        if (!PumpOne())
            return false;
        if (done())
            return true;
    }
    return Fail(what + ": not within " + std::to_string(maxFrames) + " frames"), false;
}

// For 3 frames `ran` goes 1, 2, 3 and the condition holds on the third, just inside the limit of
// 3. A count below 1 runs no frame and fails the run.
bool Playthrough::RunFrames(long count)
{
    long ran = 0;
    return RunUntil(std::to_string(count) + " frames", [&] { return ++ran >= count; }, count);
}

bool Playthrough::ViewPointOfWorld(const std::string& label, const Vector3f& world, float& x, float& y)
{
    auto* camera = dynamic_cast<Camera*>(FindMainCamera());
    const ScreenManager* screen = GetScreenManagerPtr();
    if (camera == nullptr || screen == nullptr)
        return Fail(label + ": no main camera"), false;
    bool ok = false;
    const Vector3f point = camera->WorldToScreenPoint(world, &ok);
    // View points run down from the top, the screen's up from the bottom.
    x = point.x;
    // On a screen 600 high, a point 450 up from the bottom becomes 150 down from the top. Both
    // outputs are written before the check, so they mean nothing when the answer is false.
    y = float(screen->GetHeight()) - point.y;
    if (!ok || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= float(screen->GetWidth()) || y >= float(screen->GetHeight()))
        return Fail(label + ": its centre is off the screen"), false;
    return true;
}

// Looks for a same-named object whose renderer centre is on the screen. The search also remembers
// the first renderer it met, so when all are off the screen the failure says that, and not that
// the object does not exist.
bool Playthrough::ViewPointOf(const std::string& objectName, float& x, float& y)
{
    auto* camera = dynamic_cast<Camera*>(FindMainCamera());
    const ScreenManager* screen = GetScreenManagerPtr();
    Renderer* first = nullptr;
    GameObject* shown = nullptr;
    if (camera != nullptr && screen != nullptr)
        shown = FindActiveObject(objectName, [&](GameObject& go) {
            Renderer* renderer = go.QueryComponentOfType<Renderer>();
            if (renderer == nullptr)
                return false;
            first = first != nullptr ? first : renderer;
            return OnScreen(*camera, *screen, renderer->GetWorldAABB().m_Center);
        });
    // Also null when the camera or the screen is missing, since the search was then not made.
    if (first == nullptr)
        return Fail(objectName + ": no active object with a renderer, or no main camera"), false;
    return ViewPointOfWorld(objectName, (shown != nullptr ? shown->QueryComponentOfType<Renderer>() : first)->GetWorldAABB().m_Center, x, y);
}

bool Playthrough::ViewRectOf(const std::string& objectName, float& left, float& top, float& right, float& bottom)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // An object of the same name without a rect transform is passed over, not taken as a failure.
    GameObject* go = FindActiveObject(objectName, [](GameObject& o) { return UI::AsRectTransform(o.QueryTransform()) != nullptr; });
    if (go == nullptr || screen == nullptr)
        return Fail(objectName + ": no active object with a rect transform"), false;
    Vector3f corners[4];
    std::string error;
    if (!ScreenCornersOf(*UI::AsRectTransform(go->QueryTransform()), corners, error))
        return Fail(objectName + ": " + error), false;
    // Takes the upright box around the four corners, so a rotated element gives a rectangle larger
    // than itself.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector3f& c : corners)
    {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    const float width = float(screen->GetWidth()), height = float(screen->GetHeight());
    // View points run down from the top, the screen's up from the bottom.
    left = x0, right = x1, top = height - y1, bottom = height - y0;
    // The far edges are allowed here, unlike for a single point, so an element that fills the
    // screen exactly passes.
    if (x0 < 0 || y0 < 0 || x1 > width || y1 > height || x1 <= x0 || y1 <= y0)
        return Fail(objectName + ": its rectangle is empty or not wholly on the screen"), false;
    return true;
}

bool Playthrough::ViewPointInRect(const std::string& objectName, float u, float v, float& x, float& y)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!ViewRectOf(objectName, left, top, right, bottom))
        return false;
    // With left 100, right 300, top 100 and bottom 200, (0.25, 0.25) gives x = 150 and y = 175.
    // The fractions are not clamped, so values outside 0 to 1 land outside the rectangle.
    x = left + (right - left) * u;
    y = bottom - (bottom - top) * v;
    return true;
}

bool Playthrough::TapRect(const std::string& objectName, float u, float v)
{
    float x = 0, y = 0;
    return ViewPointInRect(objectName, u, v, x, y) && TapView(objectName, x, y, false);
}

// Runs `frames` + 2 frames in all, which count against the step's budget: one for the press, one
// per move and one for the lift.
bool Playthrough::DragRect(const std::string& objectName, float fromU, float fromV, float toU, float toV, long frames)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!ViewPointInRect(objectName, fromU, fromV, x0, y0) || !ViewPointInRect(objectName, toU, toV, x1, y1))
        return false;
    HeadlessHostDriver* driver = m_Session->Headless();
    if (driver == nullptr)
        return Fail("DragRect " + objectName + ": touches are queued on the headless driver only"), false;
    if (frames < 1)
        return Fail("DragRect " + objectName + ": a drag takes at least one frame"), false;
    m_Lines.push_back("playthrough: drag " + objectName + " over " + std::to_string(frames) + " frames");
    driver->QueuePointer(driver->GetTime(), 0, kTouchBegan, x0, y0);
    if (!RunFrames(1))
        return false;
    for (long step = 1; step <= frames; ++step)
    {
        // The last step has t = 1 and so lands on the target: from 100 to 200 in 4 frames the
        // finger passes 125, 150, 175 and 200.
        const float t = float(step) / float(frames);
        driver->QueuePointer(driver->GetTime(), 0, kTouchMoved, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        if (!RunFrames(1))
            return false;
    }
    driver->QueuePointer(driver->GetTime(), 0, kTouchEnded, x1, y1);
    return RunFrames(1);
}

// The last argument makes TapView check that the press did not land on another object; TapAt and
// TapRect pass false and skip that check.
bool Playthrough::Tap(const std::string& objectName)
{
    float x = 0, y = 0;
    return ViewPointOf(objectName, x, y) && TapView(objectName, x, y, true);
}

bool Playthrough::TapAt(const std::string& label, float worldX, float worldY)
{
    float x = 0, y = 0;
    return ViewPointOfWorld(label, Vector3f(worldX, worldY, 0.0f), x, y) && TapView(label, x, y, false);
}

// The common end of all taps: x and y are view points, and the press is checked before it is
// released. It takes two frames, so that press and release do not fall into the same one.
bool Playthrough::TapView(const std::string& label, float x, float y, bool aimedAtObject)
{
    HeadlessHostDriver* driver = m_Session->Headless();
    if (driver == nullptr)
        return Fail("Tap " + label + ": taps are queued on the headless driver only"), false;
    // The mouse position is measured from the bottom, so the view point is turned back for the
    // comparison below.
    const float screenY = float(GetScreenManager().GetHeight()) - y;
    m_Lines.push_back("playthrough: tap " + label);
    driver->QueuePointer(driver->GetTime(), 0, kTouchBegan, x, y);
    if (!RunFrames(1))
        return false;
    // The press must have reached the input as the mouse, where it was
    // aimed; buttons that test their own bounds see it there. A collider of
    // something else in front (an overlapping button, a window) would make
    // the step's next wait fail for the wrong reason.
    InputManager* input = GetInputManagerPtr();
    const Vector2f& mouse = input != nullptr ? input->GetMousePosition() : Vector2f(-1, -1);
    // Half a pixel of difference is allowed for rounding between the queued point and the mouse
    // position.
    if (input == nullptr || !input->GetMouseButton(0) || std::fabs(mouse.x - x) > 0.5f || std::fabs(mouse.y - screenY) > 0.5f)
        return Fail("Tap " + label + ": the press did not reach the input as mouse button 0 at its centre"), false;
    const std::string under = ObjectUnderPointer();
    // Nothing under the pointer is accepted, for buttons that test their own bounds. The
    // comparison is by name, so another object of the same name passes as well.
    if (aimedAtObject && !under.empty() && under != label)
        return Fail("Tap " + label + ": the press went down on \"" + under + "\""), false;
    driver->QueuePointer(driver->GetTime(), 0, kTouchEnded, x, y);
    return RunFrames(1);
}

bool Playthrough::PressKey(const std::string& keyName)
{
    // A code of 0 is treated as an unknown key name.
    const int code = StringToKeyCode(keyName);
    InputManager* input = GetInputManagerPtr();
    if (code == 0 || input == nullptr)
        return Fail("PressKey: no key \"" + keyName + "\""), false;
    HeadlessHostDriver* driver = m_Session->Headless();
    if (driver == nullptr)
        return Fail("PressKey " + keyName + ": keys are queued on the headless driver only"), false;
    // Through the host's key events, as a keyboard's reach the input: down
    // for one frame, up the next.
    m_Lines.push_back("playthrough: key " + keyName);
    driver->QueueKey(driver->GetTime(), code, true);
    if (!RunFrames(1))
        return false;
    // Asked while the key should still be down, so a press that got lost fails here by name and
    // not in some later wait.
    if (!input->GetKey(code))
        return Fail("PressKey " + keyName + ": the key did not reach the input"), false;
    driver->QueueKey(driver->GetTime(), code, false);
    return RunFrames(1);
}

// Sets the state on the input manager itself, so unlike PressKey it needs no headless driver. It
// runs `frames` + 1 frames, the last with the key up so that scripts can see the release.
bool Playthrough::HoldKey(const std::string& keyName, long frames)
{
    const int code = StringToKeyCode(keyName);
    InputManager* input = GetInputManagerPtr();
    if (code == 0 || input == nullptr)
        return Fail("HoldKey: no key \"" + keyName + "\""), false;
    m_Lines.push_back("playthrough: hold " + keyName + " for " + std::to_string(frames) + " frames");
    // Set again before every frame: a script that resets the input axes
    // lets go of every key.
    for (long frame = 0; frame < frames; ++frame)
    {
        input->SetKeyState(code, true);
        // The key is let go on failure too, so it does not stay down in the input manager.
        if (!RunFrames(1))
            return input->SetKeyState(code, false), false;
    }
    input->SetKeyState(code, false);
    return RunFrames(1);
}

// The delta applies per frame: dx = 2 over 10 frames moves the mouse by 20 in all.
bool Playthrough::MoveMouse(float dx, float dy, long frames)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Fail("MoveMouse: no input"), false;
    m_Lines.push_back("playthrough: mouse by " + std::to_string(dx) + ", " + std::to_string(dy) + " for " + std::to_string(frames) +
                      " frames");
    // The input forgets the delta at the end of every frame.
    for (long frame = 0; frame < frames; ++frame)
    {
        input->SetMouseDelta(Vector2f(dx, dy));
        if (!RunFrames(1))
            return false;
    }
    return true;
}

// The type code from the script metadata decides how many bytes are read and how they are turned
// into text. An unlisted type fails the run rather than being read as something else.
bool Playthrough::ReadField(const std::string& objectName, const std::string& field, std::string& value)
{
    const ScriptField* info = nullptr;
    std::string error;
    void* storage = FindFieldStorage(objectName, field, info, error);
    if (storage == nullptr)
        return Fail("ReadField: " + error), false;
    switch (info->type.code)
    {
    case kScriptTypeI4:
    {
        int32_t v;
        std::memcpy(&v, storage, sizeof(v));
        value = std::to_string(v);
        return true;
    }
    case kScriptTypeR4:
    {
        float v;
        std::memcpy(&v, storage, sizeof(v));
        value = FloatText(v);
        return true;
    }
    case kScriptTypeBoolean:
        value = *static_cast<const uint8_t*>(storage) != 0 ? "true" : "false";
        return true;
    case kScriptTypeString:
    {
        // The field holds a reference to the string, not its characters. A null reference reads as
        // empty text, so the two cannot be told apart from the result.
        ScriptString* s = nullptr;
        std::memcpy(&s, storage, sizeof(s));
        value = s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string();
        return true;
    }
    default:
        return Fail("ReadField: \"" + field + "\" is not an int, float, bool or string"), false;
    }
}

// Each case checks the whole text before writing, so a value that is refused leaves the field as
// it was.
bool Playthrough::SetField(const std::string& objectName, const std::string& field, const std::string& value)
{
    const ScriptField* info = nullptr;
    std::string error;
    void* storage = FindFieldStorage(objectName, field, info, error);
    if (storage == nullptr)
        return Fail("SetField: " + error), false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    switch (info->type.code)
    {
    case kScriptTypeI4:
    {
        const long long v = std::strtoll(value.c_str(), &end, 10);
        // The empty test is needed because parsing nothing also ends at the terminator and would
        // store 0. Parsing in 64 bits lets the range be checked: 2147483648 parses but is refused
        // as one above the int maximum.
        if (value.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
            return Fail("SetField: \"" + value + "\" is not an int"), false;
        const int32_t stored = int32_t(v);
        std::memcpy(storage, &stored, sizeof(stored));
        break;
    }
    case kScriptTypeR4:
    {
        const float v = std::strtof(value.c_str(), &end);
        // Text too large for a float parses as infinity and is refused here, as are "inf" and
        // "nan".
        if (value.empty() || *end != '\0' || !std::isfinite(v))
            return Fail("SetField: \"" + value + "\" is not a finite float"), false;
        std::memcpy(storage, &v, sizeof(v));
        break;
    }
    case kScriptTypeBoolean:
        if (value != "true" && value != "false")
            return Fail("SetField: \"" + value + "\" is not true or false"), false;
        *static_cast<uint8_t*>(storage) = value == "true" ? 1 : 0;
        break;
    case kScriptTypeString:
    {
        ScriptString* s = ScriptStringNew(value.c_str());
        std::memcpy(storage, &s, sizeof(s));
        break;
    }
    default:
        return Fail("SetField: \"" + field + "\" is not an int, float, bool or string"), false;
    }
    // Noted only after the write, so the transcript shows just the sets that took effect.
    m_Lines.push_back("playthrough: set " + objectName + " " + field + " " + value);
    return true;
}

// An empty result may be an empty string or a failed read; Failed() tells which.
std::string Playthrough::Field(const std::string& objectName, const std::string& field)
{
    std::string value;
    ReadField(objectName, field, value);
    return value;
}

// Does not call `step` once the run has failed, so steps can be listed one after another without
// checks between them. A step that answers true after a failure still gives false.
bool Playthrough::RunStep(const std::string& name, long frameBudget, const std::function<bool()>& step)
{
    if (Failed())
        return false;
    BeginStep(name, frameBudget);
    if (!step() && !Failed())
        Fail("the step did not finish");
    return !Failed();
}

// `from` is an index into the transcript: note Transcript().size() before an action to search only
// what came after it. The harness's own lines, step names included, are searched too.
bool Playthrough::Logged(const std::string& text, size_t from) const
{
    for (size_t i = from; i < m_Lines.size(); ++i)
        if (m_Lines[i].find(text) != std::string::npos)
            return true;
    return false;
}

std::string Playthrough::LastLines(size_t count) const
{
    std::string text;
    // The size is compared first because the subtraction is unsigned: 30 lines minus 50 would wrap
    // to a huge index and return nothing.
    for (size_t i = m_Lines.size() > count ? m_Lines.size() - count : 0; i < m_Lines.size(); ++i)
        text += m_Lines[i] + "\n";
    return text;
}

// Only the first failure is kept, as later ones are often its consequences. The text is never
// empty, since the heading of the log lines is always in it, and Failed() depends on that.
void Playthrough::Fail(const std::string& what)
{
    if (Failed())
        return;
    m_Failure = (m_Step.empty() ? std::string() : "step " + m_Step + ": ") + what + "\nthe last 50 log lines:\n" + LastLines(50);
}

// Reads the whole transcript from the start, with case-sensitive matches. Step names and notes are
// in there too, so one that contains such a word, "missing" for instance, fails the run.
void Playthrough::FailOnProblemLine()
{
    if (Failed())
        return;
    for (const std::string& line : m_Lines)
        for (const char* sign : {"Exception", "NullReference", "missing", "Missing", "could not", "Could not", "not found"})
            if (line.find(sign) != std::string::npos)
                return Fail("the run reported: " + line);
}

// Both Conclude and the destructor call this, so the session's Finish has to bear being called
// twice. Without a session the status is 1.
int Playthrough::Finish() { return m_Session ? m_Session->Finish() : 1; }

// The failure is copied before the application ends, so a failure recorded during shutdown does
// not change the verdict. An earlier failure takes precedence over the exit status.
std::string Playthrough::Conclude()
{
    const std::string failure = m_Failure;
    const int status = Finish();
    if (failure.empty() && status != 0)
        return "the player ended with status " + std::to_string(status);
    return failure;
}

// Answers false without failing the run when there is no camera or screen yet, so it can serve as
// the condition of a wait. The centre is the transform's position here, while Tap aims at the
// centre of the renderer's bounds.
bool ButtonShown(const std::string& objectName)
{
    auto* camera = dynamic_cast<Camera*>(FindMainCamera());
    const ScreenManager* screen = GetScreenManagerPtr();
    return camera != nullptr && screen != nullptr && FindActiveObject(objectName, [&](GameObject& go) {
        return AtFullSize(go) && OnScreen(*camera, *screen, go.QueryComponentOfType<Transform>()->GetPosition());
    }) != nullptr;
}

// Needs no camera, so it can hold for a button that ButtonShown still refuses because it is off
// the screen.
bool ButtonGrown(const std::string& objectName)
{
    return FindActiveObject(objectName, [](GameObject& go) { return AtFullSize(go); }) != nullptr;
}
