/*
 * Lays out the state and interface of a character motor as script objects: one component, plus
 * four blocks for walking, jumping, platforms and sliding that it reaches through pointers. The
 * blocks mix tunable settings with state that must last from frame to frame, such as the current
 * velocity and the platform being ridden. The velocity helpers take a vector and return a new one,
 * so the result of one step can feed the next. A small enumerator type carries the platform
 * coroutine from one step to the next.
 */
#pragma once
#include <cstdint>
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

struct ScriptImage;

// How a character keeps a platform's velocity when it jumps off.
enum class MovementTransferOnJump : int32_t
{
    None = 0,
    InitTransfer = 1,
    PermaTransfer = 2,
    PermaLocked = 3,
};

struct CharacterMotorMovement : ScriptObject
{
    float maxForwardSpeed;
    float maxSidewaysSpeed;
    float maxBackwardsSpeed;
    TevloEngine::AnimationCurve* slopeSpeedMultiplier;
    float maxGroundAcceleration;
    float maxAirAcceleration;
    float gravity;
    float maxFallSpeed;
    TevloEngine::CollisionFlags collisionFlags;
    TevloEngine::Vector3 velocity;
    TevloEngine::Vector3 frameVelocity;
    TevloEngine::Vector3 hitPoint;
    TevloEngine::Vector3 lastHitPoint;

    void Construct();
};

struct CharacterMotorJumping : ScriptObject
{
    bool enabled;
    float baseHeight;
    float extraHeight;
    float perpAmount;
    float steepPerpAmount;
    // This is the flag itself. The motor's own member of the same name is the pointer to this
    // block, so the state reads as jumping->jumping, and testing the pointer alone says nothing
    // about a jump.
    bool jumping;
    bool holdingJumpButton;
    float lastStartTime;
    float lastButtonDownTime;
    TevloEngine::Vector3 jumpDir;

    void Construct();
};

struct CharacterMotorMovingPlatform : ScriptObject
{
    bool enabled;
    MovementTransferOnJump movementTransfer;
    TevloEngine::Transform* hitPlatform;
    TevloEngine::Transform* activePlatform;
    TevloEngine::Vector3 activeLocalPoint;
    TevloEngine::Vector3 activeGlobalPoint;
    TevloEngine::Quaternion activeLocalRotation;
    TevloEngine::Quaternion activeGlobalRotation;
    TevloEngine::Matrix4x4 lastMatrix;
    TevloEngine::Vector3 platformVelocity;
    bool newPlatform;

    void Construct();
};

struct CharacterMotorSliding : ScriptObject
{
    bool enabled;
    float slidingSpeed;
    float sidewaysControl;
    float speedControl;

    void Construct();
};

// Moves a character through its CharacterController from the direction and
// jump button its input scripts write: acceleration limits, gravity,
// variable-height jumps, sliding on steep ground and moving platforms.
struct CharacterMotor : TevloEngine::MonoBehaviour
{
    bool canControl;
    bool useFixedUpdate;
    TevloEngine::Vector3 inputMoveDirection;
    bool inputJump;
    // These four blocks are held by pointer, so motors given the same block would share its
    // settings and its running state, velocity included.
    CharacterMotorMovement* movement;
    CharacterMotorJumping* jumping;
    CharacterMotorMovingPlatform* movingPlatform;
    CharacterMotorSliding* sliding;
    bool grounded;
    TevloEngine::Vector3 groundNormal;
    TevloEngine::Vector3 lastGroundNormal;
    TevloEngine::Transform* tr;
    TevloEngine::CharacterController* controller;

    void Construct();
    void Awake();
    void FixedUpdate();
    void Update();
    void OnControllerColliderHit(TevloEngine::ControllerColliderHit* hit);
    float GetMaxAcceleration(bool isGrounded);
    float CalculateJumpVerticalSpeed(float targetJumpHeight);
    bool IsJumping();
    bool IsSliding();
    bool IsTouchingCeiling();
    bool IsGrounded();
    bool TooSteep();
    TevloEngine::Vector3 GetDirection();
    void SetControllable(bool controllable);
    float MaxSpeedInDirection(TevloEngine::Vector3 desiredMovementDirection);
    void SetVelocity(TevloEngine::Vector3 velocity);
    void Main() {}

    void UpdateFunction();
    // The vector goes in by value, so the caller has to keep the returned one; changes to the
    // parameter do not reach the caller's copy.
    TevloEngine::Vector3 ApplyInputVelocityChange(TevloEngine::Vector3 velocity);
    TevloEngine::Vector3 ApplyGravityAndJumping(TevloEngine::Vector3 velocity);
    bool MoveWithPlatform();
    bool IsGroundedTest();
    TevloEngine::IEnumeratorObject* SubtractNewPlatformVelocity();
    TevloEngine::Vector3 GetDesiredHorizontalVelocity();
    TevloEngine::Vector3 AdjustGroundVelocityToNormal(TevloEngine::Vector3 hVelocity, TevloEngine::Vector3 normal);
};

// The body of SubtractNewPlatformVelocity.
struct CharacterMotorPlatformSteps : ScriptObject
{
    // Whatever a later step needs is kept in members, because the locals of MoveNext are gone once
    // it returns.
    CharacterMotor* owner;
    TevloEngine::Transform* platform;
    int32_t step;
    // get_Current hands this out as it stands, so MoveNext has to set it before it returns true.
    ScriptObject* current;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
};

void RegisterCharacterMotor(ScriptImage* image);
