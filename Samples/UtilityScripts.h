#pragma once
#include <cstdint>
#include <string>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
namespace TevloEngine
{
struct Collider;
struct SpringJoint;
struct Camera;
struct Rigidbody;
} // namespace TevloEngine

// Object utility scripts for test scenes.

// Acts on a target when something enters the trigger, on the
// `triggerCount`-th entry (or on every entry with `repeatTrigger`).
struct ActivateTrigger : TevloEngine::MonoBehaviour
{
    enum class Mode : int32_t
    {
        Trigger = 0,
        Replace = 1,
        Activate = 2,
        Enable = 3,
        Animate = 4,
        Deactivate = 5,
    };

    Mode action;
    TevloEngine::Object* target;
    TevloEngine::GameObject* source;
    int32_t triggerCount;
    bool repeatTrigger;

    void Construct();
    void DoActivateTrigger();
    void OnTriggerEnter(TevloEngine::Collider* other);
};

// Destroys its game object `timeOut` seconds after waking.
struct TimedObjectDestructor : TevloEngine::MonoBehaviour
{
    float timeOut;
    bool detachChildren;

    void Construct();
    void Awake();
    void DestroyNow();
    void Main() {}
};

// Drags rigid bodies under the mouse through a spring joint on one kept
// "Rigidbody dragger" object.
struct DragRigidbody : TevloEngine::MonoBehaviour
{
    float spring;
    float damper;
    float drag;
    float angularDrag;
    float distance;
    bool attachToCenterOfMass;
    TevloEngine::SpringJoint* springJoint;

    void Construct();
    void Update();
    TevloEngine::IEnumeratorObject* DragObject(float distance);
    TevloEngine::Camera* FindCamera();
    void Main() {}
};

// The body of DragObject: one step a frame while the button is held.
struct DragRigidbodySteps : ScriptObject
{
    DragRigidbody* owner;
    float distance;
    int32_t step;
    float oldDrag;
    float oldAngularDrag;
    TevloEngine::Camera* mainCamera;

    bool MoveNext();
    ScriptObject* get_Current() { return nullptr; }
};

// Spawns a particle prefab where the mouse clicks.
struct FireParticles4 : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* ParticleA;

    void Update();
    void Main() {}
};

// Circles a world point about the world up axis.
struct RotateTornado : TevloEngine::MonoBehaviour
{
    float speed;
    TevloEngine::Vector3 pivot;

    void Construct();
    void Update();
    void Main() {}
};

// Two on-screen buttons that send leaderboard requests by message.
struct JSCall : TevloEngine::MonoBehaviour
{
    void Start();
    void OnGUI();
    void Main() {}
};

// The receiver of JSCall's messages: it signs the local player in and
// forwards scores and achievement progress to the social back end.
struct LeaderboardMessages : TevloEngine::MonoBehaviour
{
    ScriptString* scoreCategory;

    void Construct();
    void InitGameCneter();
    void SubmitScore(int32_t score);
    // "<percent>|<achievement id>", the percentage in the invariant format.
    void SubmitAchievement(ScriptString* text);
};

// The parse of SubmitAchievement's text: false when it has not exactly one
// "|" or the percentage is not a finite number in [0, 100].
bool ParseAchievementMessage(const char* text, double& percent, std::string& identifier);

void RegisterUtilityScripts(ScriptImage* image);
