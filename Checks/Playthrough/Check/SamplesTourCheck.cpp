// tevlo_samples_tour_check null: the sample scripts' tour (the data
// builder's -samplesTour) played in a child process on the whole player,
// scene by scene, with keys held through the input manager. The
// third-person scene: the character walks, trots after three seconds at 4
// and runs with Shift at 6, its clips following the state; a jump goes through "DidJump" and "DidLand" with the
// jump pose forwards, clamped for ever, then backwards after the apex; and
// "Fire2" snaps the camera behind the character. The first-person scene:
// "up" settles at 10 and never passes it, a held jump climbs 5.1 and a
// 3-frame one 1.0 to 1.3, the mouse holds the pitch at 60, a stopped clock
// with the motor in Update moves nothing, and the 60 degree slope slides the
// character down at no more than 15; on the moving platform the character
// keeps its place for 100 physics steps, and a jump off it carries the
// platform's speed. The third-person scene turned by 355 degrees leaves the
// camera where it stands unturned. In the tap-to-move scene an obstacle
// between the character and the camera brings the camera the whole zoom
// range nearer until it is gone. The touch scene: the left stick
// dragged half its size right reads 1 and walks the camera-relative
// character at 5; lifting every finger resets both sticks in that frame; a
// held double tap on the right stick jumps once; the side-scrolling
// character keeps its depth; a tilt rolls the ball, which turns by the
// distance over its circumference; loaded again, a finger the right stick
// takes from the left one releases it, and no stick of the scene before is
// touched. The utilities scene: a body pushed through a trigger of count 3
// wakes its target on the third pass; a dragged box follows the finger
// with the dragger's drag and gets its own back on release; the timed
// destructor's detached children stay where they stood; JSCall's buttons
// leave the score 100 and the achievement at 20.2 percent in the local
// leaderboard. The browser scene: the label reads "Page1 / 3" and "Next"
// three times comes back to it; the first description is the first
// particle prefab's by name, numbered 0, the right arrow's the second's,
// numbered 2, and from the last the right arrow wraps to the first; B moves
// the background towards the next colour.
//   null: the null device (-batchmode), 640x480 headless, 1/60 s frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Samples/CharacterMotor.h"
#include "Samples/InputControllers.h"
#include "Samples/CameraScripts.h"
#include "Samples/ControlSchemes.h"
#include "Samples/Joystick.h"
#include "Samples/GameObjectSpawner.h"
#include "Classes/Sensors.h"
#include "Platform/Host/HostSensors.h"
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LeaderboardService.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Samples/TapControl.h"
#include "Samples/ThirdPerson.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/ScreenManager.h"
#include "Tools/DefaultScripts/SamplesTourLayout.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
constexpr const char* kCheck = "samples tour";

GameObject* FindActive(const std::string& name)
{
    for (GameObject* go : ActiveGameObjects())
        if (go->GetName() == name)
            return go;
    return nullptr;
}

template<class T>
T* ScriptOn(GameObject& go, const char* className)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (const MonoBehaviour* behaviour = ScriptBehaviourAt(go, i))
            if (const ScriptClass* klass = ScriptClassOf(behaviour); klass != nullptr && std::string(klass->name.c_str()) == className)
                return static_cast<T*>(behaviour->GetInstance());
    return nullptr;
}

float YawOf(TE::Transform* transform)
{
    const TE::Vector3 f = transform->get_forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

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

struct Tour
{
    explicit Tour(Playthrough& playthrough) : p(playthrough) {}
    Playthrough& p;
    ThirdPersonController* controller = nullptr;
    ThirdPersonCamera* camera = nullptr;
    ::Animation* animation = nullptr;
    std::vector<Sample> samples;
    // The jump, while it is watched.
    bool watchJump = false;
    bool wasJumping = false, forwards = false, apexSeen = false, backwards = false;
    AnimationState* pose = nullptr;
    std::vector<std::string> events;
    // The first-person character, and its horizontal speed and height in
    // every frame since `motorSamples` was last cleared.
    CharacterMotor* motor = nullptr;
    MouseLook* look = nullptr;
    std::vector<float> motorSpeeds;
    std::vector<float> motorHeights;
    // The tap-to-move character.
    tapcontrol* tap = nullptr;
    ZoomCamera* zoom = nullptr;
    // The touch scene: its sticks, two of its schemes and the ball, with
    // what the frame watch saw of them.
    Joystick* leftStick = nullptr;
    Joystick* rightStick = nullptr;
    CameraRelativeControl* orbiting = nullptr;
    SidescrollControl* sidescroll = nullptr;
    RollABall* ball = nullptr;
    std::vector<float> orbitingHeights;
    std::vector<float> sidescrollDepths;
    struct BallFrame
    {
        TE::Vector3 position;
        TE::Quaternion rotation;
    };
    std::vector<BallFrame> ballFrames;
    ScriptedHostSensors* sensors = nullptr;
    // The utilities scene: where the destructor's children stood at first.
    Vector3f childA, childB;
    GameObjectSpawner* browser = nullptr;

    bool Find()
    {
        GameObject* player = FindActive("Player");
        if (!Expect(p, player != nullptr, "no active \"Player\" in the tour's scene"))
            return false;
        controller = ScriptOn<ThirdPersonController>(*player, "ThirdPersonController");
        camera = ScriptOn<ThirdPersonCamera>(*player, "ThirdPersonCamera");
        animation = player->QueryComponentOfType<::Animation>();
        return Expect(p, controller != nullptr && camera != nullptr && animation != nullptr,
                   "\"Player\" lacks its controller, camera script or Animation") &&
               Expect(p, controller->_animation != nullptr, "the controller turned its animations off");
    }
    bool ClipPlays(const char* name)
    {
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
    return p.RunFrames(30) && t.Find() && Expect(t.p, t.controller->IsGrounded(), "the character is not on the floor") &&
           Expect(t.p, t.ClipPlays("idle"), "the idle clip does not play at rest");
}

bool StepWalkTrotRun(Tour& t)
{
    Playthrough& p = t.p;
    t.samples.clear();
    if (!p.HoldKey("up", 60))
        return false;
    const Sample walk = t.HeldEnd();
    if (!Expect(p, walk.state == CharacterState::Walking && std::fabs(walk.speed - 2.0f) < 0.05f,
            std::string("after 1 s of \"up\": ") + StateName(walk.state) + " at " + Number(walk.speed) + ", not Walking at 2") ||
        !Expect(p, t.ClipPlays("walk"), "walking does not play the walk clip"))
        return false;
    t.samples.clear();
    if (!p.HoldKey("up", 200))
        return false;
    const Sample trot = t.HeldEnd();
    if (!Expect(p, trot.state == CharacterState::Trotting && std::fabs(trot.speed - 4.0f) < 0.05f,
            std::string("after 4 s of \"up\": ") + StateName(trot.state) + " at " + Number(trot.speed) + ", not Trotting at 4"))
        return false;
    InputManager* input = GetInputManagerPtr();
    const int shift = StringToKeyCode("left shift");
    input->SetKeyState(shift, true);
    t.samples.clear();
    const bool held = p.HoldKey("up", 90);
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
    if (!t.watchJump)
        return;
    const bool now = t.controller->IsJumping();
    if (now != t.wasJumping)
        t.events.push_back(now ? "DidJump" : "DidLand");
    if (now && !t.controller->HasJumpReachedApex() && !t.forwards)
        t.forwards = t.pose->IsEnabled() && std::fabs(t.pose->GetSpeed() - 1.15f) < 1e-5f && t.pose->GetWrapMode() == 8;
    if (now && t.controller->HasJumpReachedApex() && !t.apexSeen)
    {
        t.apexSeen = true;
        t.backwards = std::fabs(t.pose->GetSpeed() + 1.0f) < 1e-5f;
    }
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
    const bool landed = p.PressKey("space") && p.RunUntil("the landing", [&] { return t.events.size() >= 2; }, 120);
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
    if (!Expect(p, before > 20.0f, "the camera already stood behind the turned character (" + Number(before) + " degrees)") ||
        !p.HoldKey("left alt", 60))
        return false;
    const float after = AngleApart(YawOf(cameraTransform), YawOf(own));
    return Expect(p, after < 3.0f, "\"Fire2\" left the camera " + Number(after) + " degrees from behind the character");
}

bool StepFirstPerson(Tour& t)
{
    Playthrough& p = t.p;
    t.controller = nullptr;
    if (!Expect(p, StartSceneLoad("FirstPerson"), "no scene \"FirstPerson\" in the build") ||
        !p.RunUntil("the first-person scene", [] { return FindActive("FPS Player") != nullptr; }, 30))
        return false;
    GameObject* player = FindActive("FPS Player");
    GameObject* head = FindActive("Head");
    t.motor = ScriptOn<CharacterMotor>(*player, "CharacterMotor");
    t.look = head != nullptr ? ScriptOn<MouseLook>(*head, "MouseLook") : nullptr;
    return Expect(p, t.motor != nullptr && t.motor->movement != nullptr && t.look != nullptr,
               "\"FPS Player\" lacks its motor (with its settings) or its head's MouseLook") &&
           p.RunFrames(30) && Expect(p, t.motor->IsGrounded(), "the first-person character is not on the floor");
}

// "up" for two seconds: the speed rises to 10 and never past it.
bool StepFirstPersonWalk(Tour& t)
{
    Playthrough& p = t.p;
    t.motorSpeeds.clear();
    if (!p.HoldKey("up", 120))
        return false;
    float most = 0.0f;
    for (float speed : t.motorSpeeds)
        most = std::max(most, speed);
    const float settled = t.motorSpeeds[t.motorSpeeds.size() - 2];
    return Expect(p, std::fabs(settled - 10.0f) < 1e-3f, "after 2 s of \"up\" the speed is " + Number(settled) + ", not 10") &&
           Expect(p, most <= 10.0f + 1e-3f, "the speed reached " + Number(most));
}

// The rise of a jump with the button held `frames` frames, from standing.
bool JumpRise(Tour& t, long frames, float& rise)
{
    Playthrough& p = t.p;
    if (!p.RunUntil("standing still", [&] { return t.motor->IsGrounded() && t.motorSpeeds.back() < 1e-3f; }, 200))
        return false;
    const float start = t.motor->get_transform()->get_position().y;
    t.motorHeights.clear();
    if (!p.HoldKey("space", frames) || !p.RunUntil("the landing", [&] { return t.motor->IsGrounded() && t.motorHeights.size() > 10; }, 300))
        return false;
    float top = start;
    for (float height : t.motorHeights)
        top = std::max(top, height);
    rise = top - start;
    return true;
}

// Held throughout, a jump climbs the base and the extra height; let go
// after three frames, a little over the base.
bool StepFirstPersonJumps(Tour& t)
{
    float full = 0.0f, brief = 0.0f;
    return JumpRise(t, 150, full) && Expect(t.p, std::fabs(full - 5.1f) < 0.15f, "a held jump rose " + Number(full) + ", not 5.1") &&
           JumpRise(t, 3, brief) &&
           Expect(t.p, brief >= 1.0f && brief <= 1.3f, "a jump held 3 frames rose " + Number(brief) + ", not 1.0 to 1.3");
}

// The mouse moved up for 30 frames holds the pitch at its limit of 60.
bool StepFirstPersonLook(Tour& t)
{
    return t.p.MoveMouse(0.0f, 10.0f, 30) &&
           Expect(t.p, t.look->rotationY == 60.0f, "the pitch is " + Number(t.look->rotationY) + ", not 60");
}

// With the clock stopped and the motor stepping in Update, ten frames move
// nothing and leave the velocity finite.
bool StepPausedClock(Tour& t)
{
    Playthrough& p = t.p;
    TimeManager& time = GetTimeManager();
    t.motor->useFixedUpdate = false;
    time.SetTimeScale(0.0f);
    const TE::Vector3 at = t.motor->get_transform()->get_position(), v = t.motor->movement->velocity;
    const bool ran = p.RunFrames(10);
    const TE::Vector3 after = t.motor->get_transform()->get_position(), w = t.motor->movement->velocity;
    time.SetTimeScale(1.0f);
    t.motor->useFixedUpdate = true;
    const bool finite = std::isfinite(after.x + after.y + after.z + w.x + w.y + w.z);
    return ran && Expect(p, finite, "a stopped clock made the motor's numbers infinite or NaN") &&
           Expect(p, after.x == at.x && after.y == at.y && after.z == at.z && w.x == v.x && w.y == v.y && w.z == v.z,
               "a stopped clock moved the character");
}

// Set down on the 60 degree slope (the limit is 45), the character slides
// down at no more than the sliding speed of 15.
bool StepSlope(Tour& t)
{
    Playthrough& p = t.p;
    GameObject* slope = FindActive("Slope");
    if (!Expect(p, slope != nullptr, "no \"Slope\""))
        return false;
    auto* slopeTransform = static_cast<TE::Transform*>(ObjectToScriptingObject(slope->QueryComponentOfType<Transform>()));
    const TE::Vector3 centre = slopeTransform->get_position(), up = slopeTransform->get_up();
    t.motor->get_transform()->set_position(TE::Vector3{centre.x + up.x * 1.6f, centre.y + up.y * 1.6f, centre.z + up.z * 1.6f});
    t.motor->movement->velocity = TE::Vector3{};
    t.motorSpeeds.clear();
    t.motorHeights.clear();
    if (!p.RunFrames(40))
        return false;
    float most = 0.0f;
    for (size_t i = 0; i < t.motorSpeeds.size(); ++i)
        most = std::max(most, std::hypot(t.motorSpeeds[i], 0.0f));
    const TE::Vector3 v = t.motor->movement->velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Expect(p, t.motorHeights.back() < t.motorHeights.front() - 1.0f,
               "on the slope the character went from " + Number(t.motorHeights.front()) + " to " + Number(t.motorHeights.back())) &&
           Expect(p, speed <= 15.0f + 1e-2f && most <= 15.0f + 1e-2f, "the slide reached " + Number(std::max(speed, most)));
}

// Where a point of the world is on the screen, in view points (origin top
// left), as the host reports touches.
Vector2f ViewOf(const TE::Vector3& world)
{
    const auto* camera = static_cast<const Camera*>(FindMainCamera());
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(world.x, world.y, world.z));
    return Vector2f(screen.x, float(GetScreenManager().GetHeight()) - screen.y);
}

// Fingers for one frame: (finger, phase, x, y) in view points.
struct Finger
{
    int64_t id;
    int phase;
    Vector2f at;
};

bool Touch(Playthrough& p, const std::vector<Finger>& fingers)
{
    HeadlessHostDriver* driver = p.Session().Headless();
    if (!Expect(p, driver != nullptr, "touches need the headless driver"))
        return false;
    for (const Finger& f : fingers)
        driver->QueuePointer(driver->GetTime(), f.id, f.phase, f.at.x, f.at.y);
    return p.RunFrames(1);
}

TE::Vector3 PositionOfTap(const Tour& t) { return t.tap->get_transform()->get_position(); }

bool StepTapToMove(Tour& t)
{
    Playthrough& p = t.p;
    t.motor = nullptr;
    if (!Expect(p, StartSceneLoad("TapToMove"), "no scene \"TapToMove\" in the build") ||
        !p.RunUntil("the tap-to-move scene", [] { return FindActive("Tap Player") != nullptr; }, 30))
        return false;
    GameObject* player = FindActive("Tap Player");
    GameObject* camera = FindActive("Main Camera");
    t.tap = ScriptOn<tapcontrol>(*player, "tapcontrol");
    t.zoom = camera != nullptr ? ScriptOn<ZoomCamera>(*camera, "ZoomCamera") : nullptr;
    return Expect(p, t.tap != nullptr && t.zoom != nullptr, "the tap-to-move scene lacks its tapcontrol or ZoomCamera") && p.RunFrames(30);
}

// A quick tap 10 units away still walks there: the character stops within
// a unit of it.
bool StepQuickTap(Tour& t)
{
    Playthrough& p = t.p;
    TE::Vector3 target = PositionOfTap(t);
    target.x += 10.0f;
    target.y = 0.0f;
    const Vector2f at = ViewOf(target);
    if (!Touch(p, {{0, kTouchBegan, at}}) || !Touch(p, {{0, kTouchEnded, at}}) ||
        !p.RunUntil("the walk's end", [&] { return !t.tap->moving; }, 300))
        return false;
    TE::Vector3 now = PositionOfTap(t);
    const float off = std::hypot(now.x - target.x, now.z - target.z);
    return Expect(p, off < 1.0f, "the character stopped " + Number(off) + " from the tapped point");
}

// The jump button jumps and sets no target.
bool StepJumpButton(Tour& t)
{
    Playthrough& p = t.p;
    const TE::Vector3 start = PositionOfTap(t), target = t.tap->targetLocation;
    const Vector2f at(25.0f, float(GetScreenManager().GetHeight()) - 25.0f);
    float top = start.y;
    if (!Touch(p, {{0, kTouchBegan, at}}))
        return false;
    for (int frame = 0; frame < 20; ++frame)
    {
        if (!Touch(p, {{0, kTouchStationary, at}}))
            return false;
        top = std::max(top, PositionOfTap(t).y);
    }
    if (!Touch(p, {{0, kTouchEnded, at}}))
        return false;
    for (int frame = 0; frame < 60; ++frame)
    {
        if (!p.RunFrames(1))
            return false;
        top = std::max(top, PositionOfTap(t).y);
    }
    const TE::Vector3 after = PositionOfTap(t), targetAfter = t.tap->targetLocation;
    return Expect(p, top > start.y + 0.5f, "the jump button lifted the character only " + Number(top - start.y)) &&
           Expect(p, !t.tap->moving && targetAfter.x == target.x && targetAfter.z == target.z, "the jump button set a target to walk to") &&
           Expect(p, std::hypot(after.x - start.x, after.z - start.z) < 0.1f, "the jump button moved the character sideways");
}

// Two fingers turned 30 degrees about the first: the pivot settles at 30.
bool StepTwist(Tour& t)
{
    Playthrough& p = t.p;
    const Vector2f centre(float(GetScreenManager().GetWidth()) * 0.5f, float(GetScreenManager().GetHeight()) * 0.5f);
    auto around = [&](float degrees) {
        const float a = degrees * 0.0174533f;
        return Vector2f(centre.x + 100.0f * std::cos(a), centre.y - 100.0f * std::sin(a));
    };
    const float before = t.tap->rotationTarget;
    if (!Touch(p, {{0, kTouchBegan, centre}, {1, kTouchBegan, around(0.0f)}}))
        return false;
    for (int step = 1; step <= 10; ++step)
        if (!Touch(p, {{0, kTouchStationary, centre}, {1, kTouchMoved, around(3.0f * float(step))}}))
            return false;
    if (!Touch(p, {{0, kTouchEnded, centre}, {1, kTouchEnded, around(30.0f)}}) || !p.RunFrames(120))
        return false;
    GameObject* pivot = FindActive("Camera Pivot");
    auto* pivotTransform = static_cast<TE::Transform*>(ObjectToScriptingObject(pivot->QueryComponentOfType<Transform>()));
    const float yaw = pivotTransform->get_eulerAngles().y;
    const float turned = AngleApart(t.tap->rotationTarget, before);
    return Expect(p, std::fabs(turned - 30.0f) < 1.0f, "the twist turned the target by " + Number(turned) + ", not 30") &&
           Expect(p, AngleApart(yaw, t.tap->rotationTarget) < 1.0f, "the pivot's yaw " + Number(yaw) + " did not settle at " +
                                                                     Number(t.tap->rotationTarget));
}

// Fingers spread by 100 pixels raise the zoom by 100 x the rate x the frame
// time.
bool StepPinch(Tour& t)
{
    Playthrough& p = t.p;
    const Vector2f centre(float(GetScreenManager().GetWidth()) * 0.5f, float(GetScreenManager().GetHeight()) * 0.5f);
    const float before = t.zoom->zoom;
    const Vector2f left(centre.x - 50.0f, centre.y);
    if (!Touch(p, {{0, kTouchBegan, left}, {1, kTouchBegan, Vector2f(centre.x + 50.0f, centre.y)}}))
        return false;
    for (int step = 1; step <= 10; ++step)
        if (!Touch(p, {{0, kTouchStationary, left}, {1, kTouchMoved, Vector2f(centre.x + 50.0f + 10.0f * float(step), centre.y)}}))
            return false;
    const float raised = t.zoom->zoom - before;
    const float expected = 100.0f * 1.0f / 60.0f;
    return Touch(p, {{0, kTouchEnded, left}, {1, kTouchEnded, Vector2f(centre.x + 150.0f, centre.y)}}) &&
           Expect(p, std::fabs(raised - expected) < 1e-3f, "spreading 100 pixels raised the zoom by " + Number(raised) + ", not " +
                                                                Number(expected));
}

// On the moving platform the character keeps its place on it for 100
// physics steps; a jump off it carries the platform's speed along.
bool StepPlatform(Tour& t)
{
    Playthrough& p = t.p;
    using P = FirstPersonPlatformLayout;
    GameObject* platform = FindActive("Platform");
    const auto* platformTransform = platform != nullptr ? platform->QueryComponentOfType<Transform>() : nullptr;
    if (!Expect(p, platformTransform != nullptr, "no \"Platform\" in the first-person scene"))
        return false;
    const Vector3f on = platformTransform->GetPosition();
    t.motor->get_transform()->set_position(TE::Vector3{on.x, on.y + 0.5f + 1.1f, on.z});
    t.motor->movement->velocity = TE::Vector3{};
    if (!p.RunUntil("standing on the platform", [&] { return t.motor->IsGrounded() && t.motor->movingPlatform->activePlatform != nullptr; }, 60) ||
        !p.RunFrames(10))
        return false;
    auto offset = [&] {
        const TE::Vector3 at = t.motor->get_transform()->get_position();
        const Vector3f base = platformTransform->GetPosition();
        return Vector2f(at.x - base.x, at.z - base.z);
    };
    const Vector2f before = offset();
    const float startX = platformTransform->GetPosition().x;
    float drift = 0.0f;
    // The frames of 1/60 s that hold 100 physics steps.
    const double fixedStep = GetTimeManager().GetFixedDeltaTime();
    const int frames = int(std::ceil(100.0 * fixedStep * 60.0 - 1e-6));
    for (int frame = 0; frame < frames; ++frame)
    {
        if (!p.RunFrames(1))
            return false;
        const Vector2f now = offset();
        drift = std::max(drift, std::hypot(now.x - before.x, now.y - before.y));
    }
    const float travelled = platformTransform->GetPosition().x - startX;
    if (!Expect(p, std::fabs(travelled - P::kPlatformSpeed * float(100.0 * fixedStep)) < 0.05f,
            "the platform moved " + Number(travelled) + " in 100 physics steps") ||
        !Expect(p, drift < 0.05f, "on the platform the character drifted " + Number(drift) + " from its place"))
        return false;
    if (!p.HoldKey("space", 3) || !p.RunFrames(5))
        return false;
    const TE::Vector3 v = t.motor->movement->velocity;
    return Expect(p, !t.motor->IsGrounded(), "the jump did not leave the platform") &&
           Expect(p, std::fabs(v.x - P::kPlatformSpeed) < 0.1f, "the jump off the platform moves at " + Number(v.x) + " along x, not the platform's " +
                                                                 Number(P::kPlatformSpeed));
}

// The third-person scene loaded afresh, its character turned by `yaw` (the
// camera cut behind it); a walk up to speed, then back and to the left.
// The camera's bearing in each frame of the walk back, less the turn, and
// its distance from the character at the end.
bool TurnedWalk(Tour& t, float yaw, float& distance, std::vector<float>& bearings)
{
    Playthrough& p = t.p;
    const ThirdPersonController* before = t.controller;
    t.controller = nullptr;
    if (!Expect(p, StartSceneLoad("ThirdPerson"), "the third-person scene did not load again") ||
        !p.RunUntil("the third-person scene again", [&] {
            GameObject* player = FindActive("Player");
            return player != nullptr && ScriptOn<ThirdPersonController>(*player, "ThirdPersonController") != before;
        }, 30) ||
        !t.Find())
        return false;
    TE::Transform* own = t.controller->get_transform();
    own->set_rotation(TE::Quaternion::Euler(0.0f, yaw, 0.0f));
    t.camera->Cut(own, t.camera->GetCenterOffset());
    // Up to walking speed, then straight on to "down" and "left": at speed
    // the character swings round to the left, through the angles just left
    // of its first facing, while it walks backwards.
    InputManager* input = GetInputManagerPtr();
    const int up = StringToKeyCode("up"), down = StringToKeyCode("down"), left = StringToKeyCode("left");
    input->SetKeyState(up, true);
    const bool walked = p.RunFrames(90);
    input->SetKeyState(up, false);
    input->SetKeyState(down, true);
    input->SetKeyState(left, true);
    bool turned = walked;
    bearings.clear();
    for (int frame = 0; turned && frame < 90; ++frame)
    {
        turned = p.RunFrames(1);
        bearings.push_back(YawOf(t.camera->cameraTransform) - yaw);
    }
    input->SetKeyState(down, false);
    input->SetKeyState(left, false);
    if (!turned || !p.RunFrames(1))
        return false;
    const TE::Vector3 c = t.camera->cameraTransform->get_position(), o = own->get_position();
    distance = std::sqrt((c.x - o.x) * (c.x - o.x) + (c.y - o.y) * (c.y - o.y) + (c.z - o.z) * (c.z - o.z));
    return true;
}

// The whole scene turned by 355 degrees gives the camera the same place
// behind the character as unturned: no rule reads angles near north the
// long way round.
bool StepTurnedScene(Tour& t)
{
    float a = 0.0f, b = 0.0f;
    std::vector<float> yawsA, yawsB;
    if (!TurnedWalk(t, 0.0f, a, yawsA) || !TurnedWalk(t, 355.0f, b, yawsB))
        return false;
    float most = 0.0f;
    size_t worst = 0;
    for (size_t i = 0; i < std::min(yawsA.size(), yawsB.size()); ++i)
        if (const float d = AngleApart(yawsA[i], yawsB[i]); d > most)
            most = d, worst = i;
    return Expect(t.p, most < 0.5f, "turned by 355 degrees the camera stood " + Number(most) + " degrees from its unturned bearing, " +
                                        std::to_string(worst) + " frames into the walk back") &&
           Expect(t.p, std::fabs(a - b) < 0.05f, "turned by 355 degrees the camera ends " + Number(b) + " from the character, not " + Number(a));
}

// An obstacle between the character and the camera caps the camera's
// distance: the camera comes the whole zoom range nearer, and goes back
// when the obstacle is gone.
bool StepZoomObstacle(Tour& t)
{
    Playthrough& p = t.p;
    GameObject* camera = FindActive("Main Camera");
    const auto* cameraTransform = camera != nullptr ? camera->QueryComponentOfType<Transform>() : nullptr;
    if (!Expect(p, cameraTransform != nullptr, "no main camera") || !p.RunFrames(120))
        return false;
    auto distance = [&] {
        const TE::Vector3 at = PositionOfTap(t);
        return Magnitude(cameraTransform->GetPosition() - Vector3f(at.x, at.y, at.z));
    };
    const float open = distance();
    const float zoomBefore = t.zoom->currentZoom;
    const TE::Vector3 at = PositionOfTap(t);
    GameObject& obstacle = CreateGameObject("Zoom Obstacle", "Transform", nullptr);
    Transform* placed = obstacle.QueryComponentOfType<Transform>();
    // Halfway along the line from the character to the camera.
    placed->SetPosition((Vector3f(at.x, at.y, at.z) + cameraTransform->GetPosition()) * 0.5f);
    placed->SetLocalScale(Vector3f(4.0f, 0.5f, 4.0f));
    AddComponentFromName(obstacle, "BoxCollider", nullptr);
    if (!p.RunFrames(5))
        return false;
    const float capped = distance();
    const float zoomCapped = t.zoom->currentZoom;
    DestroyGameObjectHierarchy(obstacle);
    if (!p.RunFrames(240))
        return false;
    const float reopened = distance();
    return Expect(p, std::fabs(zoomCapped - t.zoom->zoomMax) < 1e-4f && capped < open - 1.0f,
               "with the obstacle the camera stands " + Number(capped) + " away (" + Number(open) + " before), zoom " + Number(zoomCapped)) &&
           Expect(p, std::fabs(reopened - open) < 0.05f && std::fabs(t.zoom->currentZoom - zoomBefore) < 0.05f,
               "without the obstacle the camera came back to " + Number(reopened) + ", not " + Number(open));
}

// ---- The touch scene: two sticks, four schemes, a tilted ball.

// Where a screen point (pixels from the bottom left) is in view points.
Vector2f ViewOfScreen(float x, float y) { return Vector2f(x, float(GetScreenManager().GetHeight()) - y); }

Vector2f StickCentre(bool left)
{
    using L = TouchSchemesLayout;
    const float x = left ? L::kStickMargin + L::kStickSize * 0.5f : L::kScreenWidth - L::kStickMargin - L::kStickSize * 0.5f;
    return ViewOfScreen(x, L::kStickMargin + L::kStickSize * 0.5f);
}

template<class T>
T* ScriptOnNamed(const char* object, const char* className)
{
    GameObject* go = FindActive(object);
    return go != nullptr ? ScriptOn<T>(*go, className) : nullptr;
}

bool FindTouchScene(Tour& t)
{
    t.leftStick = ScriptOnNamed<Joystick>("Left Stick", "Joystick");
    t.rightStick = ScriptOnNamed<Joystick>("Right Stick", "Joystick");
    t.orbiting = ScriptOnNamed<CameraRelativeControl>("Camera Relative", "CameraRelativeControl");
    t.sidescroll = ScriptOnNamed<SidescrollControl>("Sidescroll", "SidescrollControl");
    t.ball = ScriptOnNamed<RollABall>("Ball", "RollABall");
    return Expect(t.p, t.leftStick != nullptr && t.rightStick != nullptr && t.orbiting != nullptr && t.sidescroll != nullptr && t.ball != nullptr,
        "the touch scene lacks a stick, a scheme or the ball");
}

bool StepTouchScene(Tour& t)
{
    Playthrough& p = t.p;
    t.tap = nullptr;
    t.zoom = nullptr;
    if (!Expect(p, StartSceneLoad("Touch"), "no scene \"Touch\" in the build") ||
        !p.RunUntil("the touch scene", [] { return FindActive("Left Stick") != nullptr; }, 30))
        return false;
    return FindTouchScene(t) && p.RunFrames(30);
}

bool StickAtRest(const Joystick* stick)
{
    return stick->lastFingerId == -1 && stick->position.x == 0.0f && stick->position.y == 0.0f;
}

// The left stick dragged half its size to the right reads 1 on x, and the
// camera-relative character walks right at its speed of 5. With a finger
// on each stick, lifting both resets both sticks in that frame.
bool StepStickDrag(Tour& t)
{
    Playthrough& p = t.p;
    const Vector2f left = StickCentre(true), right = StickCentre(false);
    const float half = TouchSchemesLayout::kStickSize * 0.5f;
    if (!Touch(p, {{0, kTouchBegan, left}, {1, kTouchBegan, right}}))
        return false;
    for (int step = 1; step <= 5; ++step)
    {
        const float f = float(step) / 5.0f;
        if (!Touch(p, {{0, kTouchMoved, Vector2f(left.x + half * f, left.y)}, {1, kTouchMoved, Vector2f(right.x, right.y - 10.0f * f)}}))
            return false;
    }
    const Vector2f held(left.x + half, left.y), rightHeld(right.x, right.y - 10.0f);
    for (int frame = 0; frame < 30; ++frame)
        if (!Touch(p, {{0, kTouchStationary, held}, {1, kTouchStationary, rightHeld}}))
            return false;
    const TE::Vector3 v = t.orbiting->character->get_velocity();
    const float speed = std::hypot(v.x, v.z);
    if (!Expect(p, std::fabs(t.leftStick->position.x - 1.0f) < 1e-5f && std::fabs(t.leftStick->position.y) < 1e-3f,
            "the left stick dragged half its size right reads (" + Number(t.leftStick->position.x) + ", " + Number(t.leftStick->position.y) +
                "), not (1, 0)") ||
        !Expect(p, std::fabs(speed - 5.0f) < 0.05f && v.x > 0.0f, "the camera-relative character moves at " + Number(speed) + ", not 5 to the right") ||
        !Expect(p, t.rightStick->lastFingerId == 1 && t.rightStick->position.y > 0.0f, "the right stick did not follow its finger"))
        return false;
    if (!Touch(p, {{0, kTouchEnded, held}, {1, kTouchEnded, rightHeld}}))
        return false;
    return Expect(p, StickAtRest(t.leftStick) && StickAtRest(t.rightStick), "lifting both fingers left a stick latched or off centre");
}

// Rising edges of a character's height above where it stood.
int Takeoffs(const std::vector<float>& heights, float ground)
{
    int count = 0;
    bool up = false;
    for (float h : heights)
    {
        const bool now = h > ground + 0.3f;
        count += now && !up ? 1 : 0;
        up = now;
    }
    return count;
}

// A double tap on the right stick held down jumps the camera-relative
// character once; the jump re-arms only when the finger lifts.
bool StepDoubleTap(Tour& t)
{
    Playthrough& p = t.p;
    if (!p.RunFrames(90))
        return false;
    const float ground = t.orbiting->get_transform()->get_position().y;
    const Vector2f right = StickCentre(false);
    t.orbitingHeights.clear();
    if (!Touch(p, {{0, kTouchBegan, right}}))
        return false;
    if (!Touch(p, {{0, kTouchEnded, right}}))
        return false;
    if (!Touch(p, {{0, kTouchBegan, right}}))
        return false;
    for (int frame = 0; frame < 240; ++frame)
        if (!Touch(p, {{0, kTouchStationary, right}}))
            return false;
    const int held = Takeoffs(t.orbitingHeights, ground);
    if (!Touch(p, {{0, kTouchEnded, right}}) || !p.RunFrames(120))
        return false;
    const int all = Takeoffs(t.orbitingHeights, ground);
    return Expect(p, held == 1, "a held double tap jumped " + std::to_string(held) + " times, not once") &&
           Expect(p, all == 1, "lifting the finger after the double tap jumped again");
}

// Loaded again, the scene's sticks list themselves anew: a finger that
// moves from the left stick onto the right one releases the left stick,
// and nothing touches the sticks of the scene before (no error).
bool StepTouchReload(Tour& t)
{
    Playthrough& p = t.p;
    const Joystick* before = t.leftStick;
    t.leftStick = t.rightStick = nullptr;
    t.orbiting = nullptr;
    t.sidescroll = nullptr;
    t.ball = nullptr;
    if (!Expect(p, StartSceneLoad("Touch"), "the touch scene did not load again") ||
        !p.RunUntil("the touch scene again", [&] { return ScriptOnNamed<Joystick>("Left Stick", "Joystick") != nullptr &&
                                                         ScriptOnNamed<Joystick>("Left Stick", "Joystick") != before; }, 30) ||
        !FindTouchScene(t) || !p.RunFrames(10))
        return false;
    const Vector2f left = StickCentre(true), right = StickCentre(false);
    if (!Touch(p, {{0, kTouchBegan, left}}) || !Touch(p, {{0, kTouchStationary, left}}) ||
        !Expect(p, t.leftStick->lastFingerId == 0, "the reloaded left stick did not take its finger"))
        return false;
    if (!Touch(p, {{0, kTouchMoved, right}}) || !Touch(p, {{0, kTouchStationary, right}}))
        return false;
    const bool moved = Expect(p, t.rightStick->lastFingerId == 0, "the right stick did not take the finger that came to it") &&
                       Expect(p, t.leftStick->lastFingerId == -1, "the left stick kept the finger the right stick took");
    return Touch(p, {{0, kTouchEnded, right}}) && moved;
}

// The side-scrolling character never left its depth.
bool StepSidescrollDepth(Tour& t)
{
    const auto [low, high] = std::minmax_element(t.sidescrollDepths.begin(), t.sidescrollDepths.end());
    return Expect(t.p, !t.sidescrollDepths.empty() && *low == *high,
        "the side-scrolling character moved along z, from " + Number(*low) + " to " + Number(*high));
}

float DegreesBetween(const TE::Quaternion& a, const TE::Quaternion& b)
{
    const double dot = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
    return float(2.0 * std::acos(std::min(dot, 1.0)) * 57.29577951308232);
}

// Tilted by (0.5, 0, -0.5), the ball rolls along its tilt at speed 10,
// turning by the distance over its circumference x 360 degrees.
bool StepTilt(Tour& t)
{
    Playthrough& p = t.p;
    if (!Expect(p, t.sensors != nullptr, "no scripted sensors"))
        return false;
    t.ballFrames.clear();
    for (int frame = 0; frame < 120; ++frame)
    {
        t.sensors->PushAcceleration(0.5f, 0.0f, -0.5f, p.Session().Headless()->GetTime());
        if (!p.RunFrames(1))
            return false;
    }
    const TE::Vector3 tilt = t.ball->tilt;
    if (!Expect(p, std::fabs(std::hypot(tilt.x, tilt.z) - 0.5f) < 1e-5f && tilt.y == 0.0f,
            "the ball's tilt is (" + Number(tilt.x) + ", " + Number(tilt.y) + ", " + Number(tilt.z) + ")"))
        return false;
    // The ball rolls along a straight line, so it turns about one axis:
    // the angle from the first frame's rotation to the last is the sum of
    // the frames' turns (each too small to measure alone in floats).
    float rolled = 0.0f;
    for (size_t i = 1; i < t.ballFrames.size(); ++i)
    {
        const TE::Vector3 a = t.ballFrames[i - 1].position, b = t.ballFrames[i].position;
        rolled += std::hypot(b.x - a.x, b.z - a.z);
    }
    const float turned = DegreesBetween(t.ballFrames.front().rotation, t.ballFrames.back().rotation);
    const TE::Vector3 from = t.ballFrames.front().position, to = t.ballFrames.back().position;
    const float along = ((to.x - from.x) * tilt.x + (to.z - from.z) * tilt.z) / 0.5f;
    const float expected = rolled / t.ball->circ * 360.0f;
    return Expect(p, along > 0.05f && std::fabs(along - rolled) < 1e-3f, "the ball rolled " + Number(rolled) + ", " + Number(along) +
                                                                             " of it along its tilt") &&
           Expect(p, std::fabs(turned - expected) < 0.05f, "the ball turned " + Number(turned) + " degrees, not " + Number(expected));
}

// ---- The utilities scene.

Vector3f WorldOf(const char* name)
{
    GameObject* go = FindActive(name);
    const Transform* transform = go != nullptr ? go->QueryComponentOfType<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(NAN, NAN, NAN);
}

bool StepUtilitiesScene(Tour& t)
{
    Playthrough& p = t.p;
    t.leftStick = t.rightStick = nullptr;
    t.orbiting = nullptr;
    t.sidescroll = nullptr;
    t.ball = nullptr;
    if (!Expect(p, StartSceneLoad("Utilities"), "no scene \"Utilities\" in the build") ||
        !p.RunUntil("the utilities scene", [] { return FindActive("Drag Box") != nullptr; }, 30))
        return false;
    t.childA = WorldOf("Timed Child A");
    t.childB = WorldOf("Timed Child B");
    return Expect(p, std::isfinite(t.childA.x) && std::isfinite(t.childB.x), "the timed parent's children are missing") && p.RunFrames(10);
}

// A body pushed through the trigger of count 3: the target wakes on the
// third entry, not before.
bool StepTriggerCount(Tour& t)
{
    Playthrough& p = t.p;
    GameObject* pushed = FindActive("Pushed Body");
    auto* body = pushed != nullptr ? pushed->QueryComponentOfType<::Rigidbody>() : nullptr;
    if (!Expect(p, body != nullptr, "no \"Pushed Body\" with its rigid body"))
        return false;
    for (int pass = 1; pass <= UtilitiesLayout::kTriggerCount; ++pass)
    {
        body->SetPosition(Vector3f(UtilitiesLayout::kTriggerX, 1.0f, -3.0f));
        body->SetVelocity(Vector3f(0.0f, 0.0f, 10.0f));
        if (!p.RunFrames(45))
            return false;
        const bool active = FindActive("Trigger Target") != nullptr;
        if (!Expect(p, active == (pass == UtilitiesLayout::kTriggerCount),
                "after pass " + std::to_string(pass) + " through the trigger the target is " + (active ? "active" : "inactive")))
            return false;
    }
    return true;
}

// The box follows a finger dragged across it, with the dragger's drag on
// it while held, and its own back on release.
bool StepDragBox(Tour& t)
{
    Playthrough& p = t.p;
    GameObject* box = FindActive("Drag Box");
    auto* body = box->QueryComponentOfType<::Rigidbody>();
    const auto* transform = box->QueryComponentOfType<Transform>();
    if (!Expect(p, body != nullptr && transform != nullptr, "the drag box lacks its rigid body"))
        return false;
    auto viewOfBox = [&] {
        const Vector3f at = transform->GetPosition();
        return ViewOf(TE::Vector3{at.x, at.y, at.z});
    };
    const Vector2f start = viewOfBox();
    const float travel = 80.0f;
    if (!Touch(p, {{0, kTouchBegan, start}}))
        return false;
    for (int step = 1; step <= 20; ++step)
        if (!Touch(p, {{0, kTouchMoved, Vector2f(start.x + travel * float(step) / 20.0f, start.y)}}))
            return false;
    const Vector2f held(start.x + travel, start.y);
    for (int frame = 0; frame < 240; ++frame)
        if (!Touch(p, {{0, kTouchStationary, held}}))
            return false;
    // The spring holds the point the finger took (on the box's face, half
    // the box from its centre) within its reach of the dragger, which stands
    // under the finger at the depth it took the box.
    const float draggedDrag = body->GetDrag();
    const Vector3f dragger = WorldOf("Rigidbody dragger"), centre = transform->GetPosition();
    const Vector2f draggerView = ViewOf(TE::Vector3{dragger.x, dragger.y, dragger.z});
    const float apart = Magnitude(dragger - centre);
    if (!Touch(p, {{0, kTouchEnded, held}}) || !p.RunFrames(2))
        return false;
    return Expect(p, std::fabs(draggedDrag - 10.0f) < 1e-6f, "while dragged the box's drag is " + Number(draggedDrag) + ", not 10") &&
           Expect(p, std::fabs(draggerView.x - held.x) < 1.0f && std::fabs(draggerView.y - held.y) < 1.0f,
               "the dragger stands at (" + Number(draggerView.x) + ", " + Number(draggerView.y) + "), not under the finger") &&
           Expect(p, apart < 0.5f + 0.2f + 0.1f && centre.x > 1.0f, "the box's centre stands " + Number(apart) + " from the dragger, at x " +
                                                                      Number(centre.x)) &&
           Expect(p, std::fabs(body->GetDrag() - UtilitiesLayout::kBoxDrag) < 1e-6f,
               "after the release the box's drag is " + Number(body->GetDrag()) + ", not its own " + Number(UtilitiesLayout::kBoxDrag));
}

// The timed parent is gone, and its children stand where they stood.
bool StepTimedDestructor(Tour& t)
{
    Playthrough& p = t.p;
    if (!p.RunUntil("the timed parent's end", [] { return FindActive("Timed Parent") == nullptr; }, 120))
        return false;
    const Vector3f a = WorldOf("Timed Child A"), b = WorldOf("Timed Child B");
    return Expect(p, Magnitude(a - t.childA) < 1e-4f && Magnitude(b - t.childB) < 1e-4f,
        "the detached children moved: A from (" + Number(t.childA.x) + ", " + Number(t.childA.y) + ", " + Number(t.childA.z) + ") to (" +
            Number(a.x) + ", " + Number(a.y) + ", " + Number(a.z) + ")");
}

// JSCall's two buttons tapped: the local leaderboard holds the score 100
// and the achievement at 20.2 percent.
bool StepLeaderboardButtons(Tour& t)
{
    Playthrough& p = t.p;
    for (const Vector2f at : {Vector2f(85.0f, 30.0f), Vector2f(85.0f, 80.0f)})
        if (!Touch(p, {{0, kTouchBegan, at}}) || !Touch(p, {{0, kTouchEnded, at}}) || !p.RunFrames(2))
            return false;
    LeaderboardService& service = GameCenterBackend::Get().GetService();
    std::vector<LeaderboardScore> scores;
    service.LoadTopScore("sample.score", [&](bool, std::vector<LeaderboardScore> s) { scores = std::move(s); });
    std::vector<LeaderboardAchievement> achievements;
    service.LoadAchievements([&](bool, std::vector<LeaderboardAchievement> a) { achievements = std::move(a); });
    return Expect(p, scores.size() == 1 && scores[0].value == 100, "the leaderboard holds " + std::to_string(scores.size()) + " scores, not 100") &&
           Expect(p, achievements.size() == 1 && achievements[0].identifier == "your.achievement.id1.here" &&
                         std::fabs(achievements[0].percentComplete - 20.2) < 1e-9,
               "the leaderboard holds " + std::to_string(achievements.size()) + " achievements, not one at 20.2 percent");
}

// ---- The browser scene.

std::string Utf8(ScriptString* text) { return text != nullptr ? ScriptStringToUtf8(text).c_str() : std::string(); }

std::string Shown(const TE::GameObject* go) { return go != nullptr ? Utf8(const_cast<TE::GameObject*>(go)->get_name()) : std::string("none"); }

bool StepBrowserScene(Tour& t)
{
    Playthrough& p = t.p;
    if (!Expect(p, StartSceneLoad("Browser"), "no scene \"Browser\" in the build") ||
        !p.RunUntil("the browser scene", [] { return FindActive("Browser") != nullptr; }, 30))
        return false;
    t.browser = ScriptOnNamed<GameObjectSpawner>("Browser", "GameObjectSpawner");
    if (!Expect(p, t.browser != nullptr, "\"Browser\" lacks its GameObjectSpawner") || !p.RunFrames(5))
        return false;
    const std::string first = std::string("System: 0/25\n") + BrowserText(BrowserLayout::kBrowserFirstPrefab, true) + "\n\n";
    return Expect(p, Utf8(t.browser->currentGOInfo) == first, "the first description reads \"" + Utf8(t.browser->currentGOInfo) + "\"") &&
           Expect(p, BrowserPageLabel(t.browser->page, t.browser->pages) == "Page1 / 3",
               "the page label reads \"" + BrowserPageLabel(t.browser->page, t.browser->pages) + "\"") &&
           Expect(p, Shown(t.browser->currentGO) == std::string(BrowserLayout::kBrowserFirstPrefab) + "(Clone)",
               "the browser shows " + Shown(t.browser->currentGO));
}

// "Next" three times goes through the three pages back to the first.
bool StepBrowserPages(Tour& t)
{
    Playthrough& p = t.p;
    // The button below the page's ten, in GUI points from the top left.
    const Vector2f next(95.0f + 37.5f, float(BrowserLayout::kBrowserButtons + 1) * 18.0f + 9.0f);
    const int expected[3] = {1, 2, 0};
    for (int press = 0; press < 3; ++press)
    {
        if (!Touch(p, {{0, kTouchBegan, next}}) || !Touch(p, {{0, kTouchEnded, next}}) || !p.RunFrames(1))
            return false;
        if (!Expect(p, t.browser->page == expected[press], "after " + std::to_string(press + 1) + " presses of \"Next\" the page is " +
                                                             std::to_string(t.browser->page)))
            return false;
    }
    return Expect(p, BrowserPageLabel(t.browser->page, t.browser->pages) == "Page1 / 3", "the label came back as \"" +
                                                                                          BrowserPageLabel(t.browser->page, t.browser->pages) + "\"");
}

// The right arrow shows the second prefab, numbered 2; from the last, it
// wraps to the first.
bool StepBrowserArrows(Tour& t)
{
    Playthrough& p = t.p;
    if (!p.PressKey("right"))
        return false;
    const std::string second = std::string("2/25\n") + BrowserLayout::kBrowserSecondPrefab + "\n";
    if (!Expect(p, Utf8(t.browser->currentGOInfo).rfind(second, 0) == 0, "after the right arrow the description reads \"" +
                                                                           Utf8(t.browser->currentGOInfo) + "\""))
        return false;
    if (!p.PressKey("left") || !p.PressKey("left") ||
        !Expect(p, t.browser->counter == BrowserLayout::kBrowserPrefabs - 1, "the left arrow from the first did not reach the last"))
        return false;
    return p.PressKey("right") && Expect(p, t.browser->counter == 0, "the right arrow from the last went to " + std::to_string(t.browser->counter)) &&
           Expect(p, Shown(t.browser->currentGO) == std::string(BrowserLayout::kBrowserFirstPrefab) + "(Clone)",
               "after the wrap the browser shows " + Shown(t.browser->currentGO));
}

// B moves the camera's background from the first colour towards the next.
bool StepBrowserBackground(Tour& t)
{
    Playthrough& p = t.p;
    const auto* camera = static_cast<const Camera*>(FindMainCamera());
    auto apart = [camera](const float (&c)[3]) {
        const ColorRGBAf bg = camera->GetBackgroundColor();
        return std::sqrt((bg.r - c[0]) * (bg.r - c[0]) + (bg.g - c[1]) * (bg.g - c[1]) + (bg.b - c[2]) * (bg.b - c[2]));
    };
    const auto& colors = BrowserLayout::kBrowserColors;
    if (!p.RunFrames(120) || !Expect(p, apart(colors[0]) < 0.01f, "the background did not settle on the first colour"))
        return false;
    const float before = apart(colors[1]);
    return p.PressKey("b") && p.RunFrames(10) && Expect(p, t.browser->colorCounter == 1, "B did not pick the next colour") &&
           Expect(p, apart(colors[1]) < before - 0.1f, "the background stays " + Number(apart(colors[1])) + " from the next colour (" +
                                                           Number(before) + " before B)");
}

int RunChild(const std::string& bundle, const std::string& home)
{
    // Scripted sensors before the player starts, so that it starts their
    // accelerometer.
    static ScriptedHostSensors sensors;
    SetHostSensors(&sensors);
    Playthrough p({"-bundle", bundle, "-screen", "640x480", "-fixed-delta", "1/60", "-data-home", home, "-nosound", "-batchmode"});
    Tour tour(p);
    tour.sensors = &sensors;
    p.AddFrameWatch([&] {
        if (tour.orbiting != nullptr)
            tour.orbitingHeights.push_back(tour.orbiting->get_transform()->get_position().y);
        if (tour.sidescroll != nullptr)
            tour.sidescrollDepths.push_back(tour.sidescroll->get_transform()->get_position().z);
        if (tour.ball != nullptr)
        {
            TE::Transform* ball = tour.ball->get_transform();
            // Where the ball stood when its LateUpdate turned it.
            tour.ballFrames.push_back({tour.ball->previousPosition, ball->get_rotation()});
        }
        if (tour.motor != nullptr)
        {
            const TE::Vector3 v = tour.motor->movement->velocity;
            tour.motorSpeeds.push_back(std::sqrt(v.x * v.x + v.z * v.z));
            tour.motorHeights.push_back(tour.motor->get_transform()->get_position().y);
        }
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
    const Step steps[] = {
        {"third person", 100, StepSettle},
        {"walk, trot and run", 400, StepWalkTrotRun},
        {"jump", 240, StepJump},
        {"snap", 200, StepSnap},
        {"turned scene", 400, StepTurnedScene},
        {"first person", 100, StepFirstPerson},
        {"walk", 200, StepFirstPersonWalk},
        {"jumps", 600, StepFirstPersonJumps},
        {"look", 100, StepFirstPersonLook},
        {"paused clock", 100, StepPausedClock},
        {"slope", 200, StepSlope},
        {"platform", 200, StepPlatform},
        {"tap to move", 100, StepTapToMove},
        {"quick tap", 400, StepQuickTap},
        {"jump button", 200, StepJumpButton},
        {"twist", 200, StepTwist},
        {"pinch", 100, StepPinch},
        {"zoom obstacle", 400, StepZoomObstacle},
        {"touch", 100, StepTouchScene},
        {"stick drag", 100, StepStickDrag},
        {"double tap", 600, StepDoubleTap},
        {"side-scroll depth", 10, StepSidescrollDepth},
        {"tilt", 200, StepTilt},
        {"touch reload", 100, StepTouchReload},
        {"utilities", 100, StepUtilitiesScene},
        {"trigger count", 200, StepTriggerCount},
        {"drag box", 300, StepDragBox},
        {"timed destructor", 150, StepTimedDestructor},
        {"leaderboard buttons", 50, StepLeaderboardButtons},
        {"browser", 100, StepBrowserScene},
        {"browser pages", 50, StepBrowserPages},
        {"browser arrows", 50, StepBrowserArrows},
        {"browser background", 200, StepBrowserBackground},
    };
    for (const Step& step : steps)
        if (!p.RunStep(step.name, step.budget, [&] { return step.run(tour); }))
            break;
    p.FailOnProblemLine();
    return ReportVerdict(kCheck, p.Conclude(), "the third-person pair walks, trots, runs, jumps and snaps behind");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3]);
    if (argc != 2 || std::string(argv[1]) != "null")
        return ReportCheckFailure(kCheck, "usage: tevlo_samples_tour_check null");
    const std::string work = CheckRootFolder() + "/samples_tour_null";
    RunShowingOutputOnFailure({"/bin/rm", "-rf", work});
    RunShowingOutputOnFailure({"/bin/mkdir", "-p", work});
    std::string output;
    if (RunCapturingOutput({TEVLO_DATABUILDER_PATH, "-samplesTour", work + "/Data"}, {}, output) != 0)
        return ReportCheckFailure(kCheck, "the data builder failed:\n" + output);
    if (RunChildShowingOutput({argv[0], "--child", work, EmptyHome(work)}, {}, output) != 0)
        return ReportCheckFailure(kCheck, "the sample scripts did not do what the tour asks");
    std::printf("%s: the tour's sample scripts did what it asks\n", kCheck);
    return 0;
}
