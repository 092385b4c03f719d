// tevlo_samples_tour_check null: the sample scripts' tour (the data
// builder's -samplesTour) played in a child process on the whole player,
// scene by scene, with keys held through the input manager. The
// third-person scene: the character
// walks, trots after three seconds at 4 and runs with Shift at 6, its clips
// following the state; a jump goes through "DidJump" and "DidLand" with the
// jump pose forwards, clamped for ever, then backwards after the apex; and
// "Fire2" snaps the camera behind the character.
//   null: the null device (-batchmode), 640x480 headless, 1/60 s frames.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "Classes/GameChecks/GameRunCheck.h"
#include "Classes/Playthrough/Check/ChildPlaythrough.h"
#include "Classes/Playthrough/Playthrough.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/ThirdPerson.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
constexpr const char* kCheck = "samples tour";

// Gives the first active object with exactly this name, or null. StepSettle polls it each frame
// while the scene loads, so null there means "not yet" and not a failure; Find turns the same null
// into one.
GameObject* FindActive(const std::string& name)
{
    for (GameObject* go : ActiveGameObjects())
        if (go->GetName() == name)
            return go;
    return nullptr;
}

// Matches on the script class's exact name, so a class derived from className is not found. The
// cast to T is unchecked: T must be the C++ type whose instances that script class creates. Null
// when no component matches.
template<class T>
T* ScriptOn(GameObject& go, const char* className)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (const MonoBehaviour* behaviour = ScriptBehaviourAt(go, i))
            if (const ScriptClass* klass = ScriptClassOf(behaviour); klass != nullptr && std::string(klass->name.c_str()) == className)
                return static_cast<T*>(behaviour->GetInstance());
    return nullptr;
}

// The heading about the y axis in degrees, from -180 to 180: 0 looks along +z, 90 along +x. Pitch
// drops out, so a camera tilted down at the character still compares by heading alone.
float YawOf(TE::Transform* transform)
{
    const TE::Vector3 f = transform->get_forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

// Yaws jump at 180, so the plain difference can go the long way round: 170 and -170 differ by 340,
// which comes out here as 20. The result lies between 0 and 180.
float AngleApart(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(v));
    return text;
}

const char* StateName(CharacterState state)
{
    switch (state)
    {
    case CharacterState::Idle: return "Idle";
    case CharacterState::Walking: return "Walking";
    case CharacterState::Trotting: return "Trotting";
    case CharacterState::Running: return "Running";
    case CharacterState::Jumping: return "Jumping";
    }
    return "?";
}

// What the third-person pair did in one frame.
struct Sample
{
    CharacterState state;
    float speed;
    bool jumping;
};

// Shared by the steps and the frame watch in RunChild: the watch appends to samples and events,
// the steps read them. A step that reads samples clears them before its hold, so that HeldEnd
// speaks of that hold alone.
struct Tour
{
    Playthrough& p;
    // Null until Find has run, which also tells the frame watch that there is nothing to sample
    // yet.
    ThirdPersonController* controller = nullptr;
    ThirdPersonCamera* camera = nullptr;
    ::Animation* animation = nullptr;
    std::vector<Sample> samples;
    // The jump, while it is watched.
    bool watchJump = false;
    // Apart from wasJumping these only ever go from false to true, and the flags are not reset:
    // they describe a single jump.
    bool wasJumping = false, forwards = false, apexSeen = false, backwards = false;
    AnimationState* pose = nullptr;
    // Written by WatchJump when IsJumping changes, so they stand for the controller's state
    // changes and not for messages caught on their way.
    std::vector<std::string> events;

    bool Find()
    {
        GameObject* player = FindActive("Player");
        if (!Expect(p, player != nullptr, "no active \"Player\" in the tour's scene"))
            return false;
        controller = ScriptOn<ThirdPersonController>(*player, "ThirdPersonController");
        camera = ScriptOn<ThirdPersonCamera>(*player, "ThirdPersonCamera");
        animation = player->QueryComponentOfType<::Animation>();
        // The first Expect must come first: the second one reads through controller, which may be
        // null until the first has passed.
        return Expect(p, controller != nullptr && camera != nullptr && animation != nullptr,
                   "\"Player\" lacks its controller, camera script or Animation") &&
               Expect(p, controller->_animation != nullptr, "the controller turned its animations off");
    }
    bool ClipPlays(const char* name)
    {
        // A clip the Animation does not have counts as not playing.
        AnimationState* state = animation->GetState(name);
        return state != nullptr && state->IsEnabled();
    }
    // The state and speed on the last frame a key was held, the frame
    // before the release.
    const Sample& HeldEnd() const { return samples[samples.size() - 2]; }
};

bool StepSettle(Tour& t)
{
    Playthrough& p = t.p;
    if (!p.RunFrames(2) || !Expect(p, StartSceneLoad("ThirdPerson"), "no scene \"ThirdPerson\" in the build") ||
        !p.RunUntil("the third-person scene", [] { return FindActive("Player") != nullptr; }, 30))
        return false;
    // The 30 frames let the character settle on the floor before Find picks up the scripts. Find
    // has to succeed before the checks behind it, which use the pointers it sets.
    return p.RunFrames(30) && t.Find() && Expect(t.p, t.controller->IsGrounded(), "the character is not on the floor") &&
           Expect(t.p, t.ClipPlays("idle"), "the idle clip does not play at rest");
}

bool StepWalkTrotRun(Tour& t)
{
    Playthrough& p = t.p;
    t.samples.clear();
    // 60 frames of 1/60 s are 1 s, short of the three seconds after which the character trots.
    if (!p.HoldKey("up", 60))
        return false;
    const Sample walk = t.HeldEnd();
    if (!Expect(p, walk.state == CharacterState::Walking && std::fabs(walk.speed - 2.0f) < 0.05f,
            std::string("after 1 s of \"up\": ") + StateName(walk.state) + " at " + Number(walk.speed) + ", not Walking at 2") ||
        !Expect(p, t.ClipPlays("walk"), "walking does not play the walk clip"))
        return false;
    t.samples.clear();
    // 200 frames are 3.33 s, past the three seconds even if the walk before does not count towards
    // them.
    if (!p.HoldKey("up", 200))
        return false;
    const Sample trot = t.HeldEnd();
    if (!Expect(p, trot.state == CharacterState::Trotting && std::fabs(trot.speed - 4.0f) < 0.05f,
            std::string("after 4 s of \"up\": ") + StateName(trot.state) + " at " + Number(trot.speed) + ", not Trotting at 4"))
        return false;
    InputManager* input = GetInputManagerPtr();
    const int shift = StringToKeyCode("left shift");
    // Shift is set straight on the input manager because HoldKey is already busy with "up"; it
    // stays down for the whole hold.
    input->SetKeyState(shift, true);
    t.samples.clear();
    const bool held = p.HoldKey("up", 90);
    // Let go before the result is looked at, so a failed hold does not leave Shift down either.
    input->SetKeyState(shift, false);
    if (!held)
        return false;
    const Sample run = t.HeldEnd();
    return Expect(p, run.state == CharacterState::Running && std::fabs(run.speed - 6.0f) < 0.05f,
               std::string("with Shift: ") + StateName(run.state) + " at " + Number(run.speed) + ", not Running at 6") &&
           Expect(p, t.ClipPlays("run"), "running does not play the run clip");
}

// The jump's course as the frame watch sees it.
void WatchJump(Tour& t)
{
    // The frame watch calls this on every sampled frame, but pose is null until StepJump sets it,
    // just before it raises the flag.
    if (!t.watchJump)
        return;
    const bool now = t.controller->IsJumping();
    if (now != t.wasJumping)
        t.events.push_back(now ? "DidJump" : "DidLand");
    // One rising frame that meets all three conditions is enough; frames before the pose has taken
    // them on do not fail the jump.
    if (now && !t.controller->HasJumpReachedApex() && !t.forwards)
        t.forwards = t.pose->IsEnabled() && std::fabs(t.pose->GetSpeed() - 1.15f) < 1e-5f && t.pose->GetWrapMode() == 8;
    if (now && t.controller->HasJumpReachedApex() && !t.apexSeen)
    {
        // Only the first frame past the apex is judged. A speed of -1 gives 0 here and passes; a
        // pose still at 1.15 gives 2.15 and fails for good.
        t.apexSeen = true;
        t.backwards = std::fabs(t.pose->GetSpeed() + 1.0f) < 1e-5f;
    }
    // Comes last, since the comparison above needs the previous frame's value.
    t.wasJumping = now;
}

bool StepJump(Tour& t)
{
    Playthrough& p = t.p;
    if (!p.RunFrames(60) || !Expect(p, t.controller->IsGrounded() && !t.controller->IsJumping(), "not standing before the jump"))
        return false;
    t.pose = t.animation->GetState("jump");
    if (!Expect(p, t.pose != nullptr, "no \"jump\" state"))
        return false;
    t.watchJump = true;
    // Two events are one take-off and one landing. The wait ends after 120 frames, 2 s, if the
    // second never comes.
    const bool landed = p.PressKey("space") && p.RunUntil("the landing", [&] { return t.events.size() >= 2; }, 120);
    // Switched off before the checks, so the snap step adds no events.
    t.watchJump = false;
    return landed && Expect(p, t.events == std::vector<std::string>{"DidJump", "DidLand"}, "the jump's messages came out of order") &&
           Expect(p, t.forwards, "the jump pose did not play forwards at 1.15, clamped for ever") &&
           Expect(p, t.apexSeen && t.backwards, "the jump pose did not play backwards after the apex");
}

bool StepSnap(Tour& t)
{
    Playthrough& p = t.p;
    // A turn to the right: the camera lags behind the character's facing.
    if (!p.RunFrames(30) || !p.HoldKey("right", 20))
        return false;
    TE::Transform* cameraTransform = t.camera->cameraTransform;
    TE::Transform* own = t.controller->get_transform();
    const float before = AngleApart(YawOf(cameraTransform), YawOf(own));
    // Without a clear lag first, the check after the key would pass even if "Fire2" did nothing.
    if (!Expect(p, before > 20.0f, "the camera already stood behind the turned character (" + Number(before) + " degrees)") ||
        !p.HoldKey("left alt", 60))
        return false;
    const float after = AngleApart(YawOf(cameraTransform), YawOf(own));
    return Expect(p, after < 3.0f, "\"Fire2\" left the camera " + Number(after) + " degrees from behind the character");
}

int RunChild(const std::string& bundle, const std::string& home)
{
    Playthrough p({"-bundle", bundle, "-screen", "640x480", "-fixed-delta", "1/60", "-data-home", home, "-nosound", "-batchmode"});
    Tour tour{p};
    p.AddFrameWatch([&] {
        // The watch is in place from the start, while the scene is still loading and no character
        // is known.
        if (tour.controller == nullptr)
            return;
        tour.samples.push_back({tour.controller->_characterState, tour.controller->GetSpeed(), tour.controller->IsJumping()});
        WatchJump(tour);
    });
    struct Step
    {
        const char* name;
        long budget;
        bool (*run)(Tour&);
    };
    // The order matters: the first step fills in the Tour the others use. The frames each step
    // asks for stay within its budget, for example 60 + 200 + 90 = 350 of 400 for walk, trot and
    // run.
    const Step steps[] = {
        {"third person", 100, StepSettle},
        {"walk, trot and run", 400, StepWalkTrotRun},
        {"jump", 240, StepJump},
        {"snap", 200, StepSnap},
    };
    // A failed step ends the tour, as the later ones build on the state it leaves; the log is
    // still searched and the verdict still given.
    for (const Step& step : steps)
        if (!p.RunStep(step.name, step.budget, [&] { return step.run(tour); }))
            break;
    p.FailOnProblemLine();
    return ReportVerdict(kCheck, p.Conclude(), "the third-person pair walks, trots, runs, jumps and snaps behind");
}
} // namespace

int main(int argc, char** argv)
{
    // The program starts itself again with --child, the bundle folder and a home folder; that
    // process plays the tour, and its exit status decides the check.
    if (argc == 4 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3]);
    if (argc != 2 || std::string(argv[1]) != "null")
        return ReportCheckFailure(kCheck, "usage: tevlo_samples_tour_check null");
    const std::string work = CheckRootFolder() + "/samples_tour_null";
    // Emptied first, so the player cannot pick up data from an earlier run.
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    RunShowingOutputOnFailure({"/bin/mkdir", "-p", work});
    std::string output;
    if (RunCapturingOutput({TEVLO_DATABUILDER_PATH, "-samplesTour", work + "/Data"}, {}, output) != 0)
        return ReportCheckFailure(kCheck, "the data builder failed:\n" + output);
    // The child gets the folder that holds Data, not Data itself.
    if (RunChildShowingOutput({argv[0], "--child", work, EmptyHome(work)}, {}, output) != 0)
        return ReportCheckFailure(kCheck, "the sample scripts did not do what the tour asks");
    std::printf("%s: the tour's sample scripts did what it asks\n", kCheck);
    return 0;
}
