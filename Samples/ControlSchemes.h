#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
struct Joystick;
namespace TevloEngine
{
struct CharacterController;
}

// Touch control schemes over the on-screen joysticks, and a tilted ball.

// Third person: the left stick moves relative to the camera, the character
// faces its motion, the right stick orbits the camera pivot.
struct CameraRelativeControl : TevloEngine::MonoBehaviour
{
    Joystick* moveJoystick;
    Joystick* rotateJoystick;
    TevloEngine::Transform* cameraPivot;
    TevloEngine::Transform* cameraTransform;
    float speed;
    float jumpSpeed;
    float inAirMultiplier;
    TevloEngine::Vector2 rotationSpeed;
    TevloEngine::Transform* thisTransform;
    TevloEngine::CharacterController* character;
    TevloEngine::Vector3 velocity;
    bool canJump;

    void Construct();
    void Start();
    void OnEndGame();
    void FaceMovementDirection();
    void Update();
    void Main() {}
};

// First person: the left pad walks, the right pad (or the device's tilt)
// turns the character and pitches the camera.
struct FirstPersonControl : TevloEngine::MonoBehaviour
{
    Joystick* moveTouchPad;
    Joystick* rotateTouchPad;
    TevloEngine::Transform* cameraPivot;
    float forwardSpeed;
    float backwardSpeed;
    float sidestepSpeed;
    float jumpSpeed;
    float inAirMultiplier;
    TevloEngine::Vector2 rotationSpeed;
    float tiltPositiveYAxis;
    float tiltNegativeYAxis;
    float tiltXAxisMinimum;
    TevloEngine::Transform* thisTransform;
    TevloEngine::CharacterController* character;
    TevloEngine::Vector3 cameraVelocity;
    TevloEngine::Vector3 velocity;
    bool canJump;

    void Construct();
    void Start();
    void OnEndGame();
    void Update();
    void Main() {}
};

// The turn the device's tilt asks for, before the rotation speeds: y from
// holding it on its side (a.z < 0, a.x < 0), x from tipping it. A limit that
// leaves no range (a divisor of 0) gives 0 on that axis.
TevloEngine::Vector2 TiltTurn(TevloEngine::Vector3 acceleration, float positiveY, float negativeY, float xMinimum);

// Third person behind the player: the left stick moves relative to the
// player, the camera pivot slides to show the way, the right stick turns.
struct PlayerRelativeControl : TevloEngine::MonoBehaviour
{
    Joystick* moveJoystick;
    Joystick* rotateJoystick;
    TevloEngine::Transform* cameraPivot;
    float forwardSpeed;
    float backwardSpeed;
    float sidestepSpeed;
    float jumpSpeed;
    float inAirMultiplier;
    TevloEngine::Vector2 rotationSpeed;
    TevloEngine::Transform* thisTransform;
    TevloEngine::CharacterController* character;
    TevloEngine::Vector3 cameraVelocity;
    TevloEngine::Vector3 velocity;

    void Construct();
    void Start();
    void OnEndGame();
    void Update();
    void Main() {}
};

// Side view: the left pad runs along x, the jump pad jumps once per touch.
struct SidescrollControl : TevloEngine::MonoBehaviour
{
    Joystick* moveTouchPad;
    Joystick* jumpTouchPad;
    float forwardSpeed;
    float backwardSpeed;
    float jumpSpeed;
    float inAirMultiplier;
    TevloEngine::Transform* thisTransform;
    TevloEngine::CharacterController* character;
    TevloEngine::Vector3 velocity;
    bool canJump;

    void Construct();
    void Start();
    void OnEndGame();
    void Update();
    void Main() {}
};

// Pushes its rigid body with the device's tilt and spins its model by the
// distance rolled.
struct RollABall : TevloEngine::MonoBehaviour
{
    TevloEngine::Vector3 tilt;
    float speed;
    float circ;
    TevloEngine::Vector3 previousPosition;

    void Start();
    void Update();
    void LateUpdate();
    void Main() {}
};

void RegisterControlSchemes(ScriptImage* image);
