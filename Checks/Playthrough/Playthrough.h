#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Runtime/Core/Vector3.h"

// A person's way through the game, played by a test in this process: the
// whole player runs on the given command line, and the test pumps its frames
// one at a time, taps objects and presses keys through the input path a
// player's touches take, and reads or sets script fields between frames.
// Every log line (script output, analytics, audio) is kept in order as the
// run's transcript.
//
// Each step has a frame budget; a wait that overruns it fails the run, and
// the failure carries the last 50 log lines.
class Playthrough : public ShellFrameObserver
{
public:
    explicit Playthrough(std::vector<std::string> playerArguments);
    ~Playthrough() override;
    Playthrough(const Playthrough&) = delete;
    Playthrough& operator=(const Playthrough&) = delete;

    bool Started() const { return m_Session->Started(); }
    PlayerSession& Session() { return *m_Session; }

    // The budget of the step that follows: every frame it runs counts
    // against it.
    void BeginStep(const std::string& name, long frameBudget);
    // Frames the current step has run so far.
    long StepFrames() const { return m_StepFrames; }
    // Frames until `done` answers true after one; false (and the run
    // failed) when the step's budget or `maxFrames` runs out first, or the
    // application ends.
    bool RunUntil(const std::string& what, const std::function<bool()>& done, long maxFrames);
    bool RunFrames(long count);
    // A touch on the centre of the named active object's renderer bounds,
    // projected through the main camera: down for one frame, up the next.
    // Of several active objects of that name (a window's button waiting
    // below the screen beside the room's), the first on the screen.
    bool Tap(const std::string& objectName);
    // A touch on a point of the world (a map node, say, which has no
    // renderer bounds of its own to aim at), projected the same way.
    bool TapAt(const std::string& label, float worldX, float worldY);
    // Where Tap would touch the named object, in view points (origin top
    // left); false (and the run failed) when it is not on the screen.
    bool ViewPointOf(const std::string& objectName, float& x, float& y);
    // The same for a point of the world.
    bool ViewPointOfWorld(const std::string& label, const Vector3f& world, float& x, float& y);
    // The screen rectangle of the named active object's rect transform, in
    // view points (origin top left): its four world corners, straight on an
    // overlay canvas, through the canvas's camera on a camera canvas (and on
    // a world-space one, else through the main camera). UI elements have no
    // renderer bounds for Tap to aim at. False (and the run failed) when the
    // object has no rect transform under a canvas, or the rectangle is not
    // wholly on the screen.
    bool ViewRectOf(const std::string& objectName, float& left, float& top, float& right, float& bottom);
    // The view point at (u, v) of that rectangle: fractions of its width
    // from the left edge and of its height from the bottom edge.
    bool ViewPointInRect(const std::string& objectName, float u, float v, float& x, float& y);
    // A touch on (u, v) of the named object's screen rectangle (its centre
    // by default): down for one frame, up the next.
    bool TapRect(const std::string& objectName, float u = 0.5f, float v = 0.5f);
    // A finger put down on (fromU, fromV) of the rectangle for one frame,
    // moved to (toU, toV) in `frames` equal steps of one frame each, and
    // lifted there the frame after. The rectangle is measured once, before
    // the finger goes down, so a handle that moves with it does not move
    // the target.
    bool DragRect(const std::string& objectName, float fromU, float fromV, float toU, float toV, long frames);
    // The key (by its input name: "space", "up", "down", ...) is down for
    // one frame and up the next.
    bool PressKey(const std::string& keyName);
    // The key held down through `frames` frames, straight on the input
    // manager, then up for one more frame.
    bool HoldKey(const std::string& keyName, long frames);
    // The mouse moved by (dx, dy) in each of `frames` frames, then still.
    bool MoveMouse(float dx, float dy, long frames);
    // A script field of the first behaviour on the named active object that
    // has one, as text (ints and floats in their shortest form, bools
    // "true"/"false", strings as they are); "Class.field" picks the class.
    bool ReadField(const std::string& objectName, const std::string& field, std::string& value);
    bool SetField(const std::string& objectName, const std::string& field, const std::string& value);
    // ReadField's text; empty (and the run failed) when it cannot be read.
    std::string Field(const std::string& objectName, const std::string& field);

    // One step of a script, with the budget of `frameBudget` frames: a step
    // that gives up (answers false) without a failure of its own fails the
    // run as unfinished. False when the run has failed.
    bool RunStep(const std::string& name, long frameBudget, const std::function<bool()>& step);

    // Called after every frame the harness runs, before the step's wait
    // looks at it; a watch that finds a fault fails the run.
    void AddFrameWatch(std::function<void()> watch) { m_Watches.push_back(std::move(watch)); }

    const std::vector<std::string>& Transcript() const { return m_Lines; }
    // A line of the test's own in the transcript, in order with the run's.
    void Note(const std::string& line) { m_Lines.push_back("playthrough: " + line); }
    bool Logged(const std::string& text, size_t from = 0) const;
    std::string LastLines(size_t count) const;
    void Fail(const std::string& what);
    bool Failed() const { return !m_Failure.empty(); }
    const std::string& Failure() const { return m_Failure; }
    // Fails the run on the first line of its transcript that tells of a
    // fault in the game's scripts or data: an exception, a null reference,
    // something missing, not found or that could not be done.
    void FailOnProblemLine();
    // Ends the application; the player's exit status.
    int Finish();
    // Ends the application and gives the run's verdict: its failure, else
    // an exit status of the player other than 0; empty when it passed.
    std::string Conclude();

    void AfterFrame(long frameNumber) override;

private:
    bool PumpOne();
    bool TapView(const std::string& label, float x, float y, bool aimedAtObject);
    static void CollectLine(int type, const char* format, va_list args);

    std::vector<std::string> m_Arguments;
    std::vector<char*> m_Argv;
    std::vector<std::string> m_Lines;
    std::string m_Failure;
    std::string m_Step;
    long m_StepBudget = 0;
    long m_StepFrames = 0;
    std::vector<std::function<void()>> m_Watches;
    std::optional<PlayerSession> m_Session;
};

class GameObject;
class MonoBehaviour;
struct ScriptClass;

// The checks walk the scene every frame or every few: these keep to class
// ids and names, with no run-time type lookup per object.
// Every active game object of the loaded scenes, by instance ID.
std::vector<GameObject*> ActiveGameObjects();
// The script behaviour at component `index` of `go`, or null.
MonoBehaviour* ScriptBehaviourAt(const GameObject& go, int index);
// The script class of that behaviour once it has an instance, or null.
const ScriptClass* ScriptClassOf(const MonoBehaviour* behaviour);

// `condition`, failing the run with `what` when it does not hold.
inline bool Expect(Playthrough& p, bool condition, const std::string& what)
{
    if (!condition)
        p.Fail(what);
    return condition;
}

// A button a person can see: an active object of that name at full size
// with its centre on the screen through the main camera (the room hides its
// buttons above it).
bool ButtonShown(const std::string& objectName);
// An active object of that name at full size, wherever it is (the base
// screen's buttons grow in after the title slides up).
bool ButtonGrown(const std::string& objectName);
