#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
struct CharacterMotor;

// The quadratic shaping of a stick's direction: the same direction, the
// length clamped to 1 and squared. Zero stays zero.
TevloEngine::Vector3 ShapeInputDirection(TevloEngine::Vector3 v);

// Feeds the motor from the axes in the character's own frame.
struct FPSInputController : TevloEngine::MonoBehaviour
{
    CharacterMotor* motor;

    void Awake();
    void Update();
    void Main() {}
};

// Feeds the motor from the axes in the main camera's view, turned onto the
// character's ground plane, and turns the character towards its way.
struct PlatformInputController : TevloEngine::MonoBehaviour
{
    bool autoRotate;
    float maxRotationSpeed;
    CharacterMotor* motor;

    void Construct();
    void Awake();
    void Update();
    TevloEngine::Vector3 ProjectOntoPlane(TevloEngine::Vector3 v, TevloEngine::Vector3 normal);
    TevloEngine::Vector3 ConstantSlerp(TevloEngine::Vector3 from, TevloEngine::Vector3 to, float angle);
    void Main() {}
};

// Turns the object with the mouse: yaw, pitch (clamped) or both.
struct MouseLook : TevloEngine::MonoBehaviour
{
    enum class RotationAxes : int32_t
    {
        MouseXAndY = 0,
        MouseX = 1,
        MouseY = 2,
    };

    RotationAxes axes;
    float sensitivityX;
    float sensitivityY;
    float minimumX;
    float maximumX;
    float minimumY;
    float maximumY;
    float rotationY;

    void Construct();
    void Start();
    void Update();
};

void RegisterInputControllers(ScriptImage* image);
