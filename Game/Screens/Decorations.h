#pragma once
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Light;
}
struct ScriptImage;

// Small behaviours that decorate scenes; nothing else in the game calls
// them.

// Dims a light from intensity 4 to 0 over maxTime seconds after Awake.
struct FadeLight : TevloEngine::MonoBehaviour
{
    TevloEngine::Light* lightToDim;
    float maxTime;
    float mEndTime;
    float mStartTime;

    void Construct();
    void Awake();
    void Update();
    // The intensity at game time `now`.
    float IntensityAt(float now) const;
};

// Shows one child of its object at a time; scene buttons step through them.
struct ParticleManager : TevloEngine::MonoBehaviour
{
    ScriptArrayOf<TevloEngine::GameObject*>* particles;
    int32_t pLength;
    int32_t pCurrent;
    int32_t pTest;
    // The label naming the shown child (the game's text component).
    Glyx::Glyphwell* pText;
    bool disableObject;
    TevloEngine::GameObject* goToDisable;

    void Start();
    void GoForward();
    void GoBackward();
    void ShowName();
};

// Spins its object 7 degrees a second about its own up axis.
struct RotateObject : TevloEngine::MonoBehaviour
{
    bool rotate;

    void Construct();
    void Start() { rotate = true; }
    void Update();
};

// Slides its object between x = -7 and x = 7 at 2 units a second.
struct TranslateObject : TevloEngine::MonoBehaviour
{
    void Update();
};

struct AudioMasterBehavior : TevloEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}
};

// A camera that orbits a target with the mouse, zooms with the wheel (or
// Alt+Control and the middle button) and turns slowly on its own when left
// alone.
struct SmoothCameraOrbit : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* target;
    TevloEngine::Vector3 targetOffset;
    float distance;
    float maxDistance;
    float minDistance;
    float xSpeed;
    float ySpeed;
    int32_t yMinLimit;
    int32_t yMaxLimit;
    int32_t zoomRate;
    float panSpeed;
    float zoomDampening;
    float autoRotate;
    float autoRotateSpeed;
    float xDeg;
    float yDeg;
    float currentDistance;
    float desiredDistance;
    TevloEngine::Quaternion currentRotation;
    TevloEngine::Quaternion desiredRotation;
    TevloEngine::Quaternion rotation;
    TevloEngine::Vector3 position;
    float idleTimer;
    float idleSmooth;

    void Construct();
    void Start() { Init(); }
    void OnEnable() { Init(); }
    void Init();
    void LateUpdate();
    static float ClampAngle(float angle, float min, float max);
    // The position for the current rotation and distance.
    void PlaceBehindTarget();
};

void RegisterDecorationClasses(ScriptImage* image);
