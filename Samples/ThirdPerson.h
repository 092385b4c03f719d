#pragma once
#include <cstdint>
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

struct ScriptImage;

// What the third-person character is doing, which picks its clip.
enum class CharacterState : int32_t
{
    Idle = 0,
    Walking = 1,
    Trotting = 2,
    Running = 3,
    Jumping = 4,
};

// Moves a character relative to the main camera with walk, trot and run
// speeds, gravity and jumps, and cross-fades its legacy clips by state.
struct ThirdPersonController : TevloEngine::MonoBehaviour
{
    TevloEngine::AnimationClip* idleAnimation;
    TevloEngine::AnimationClip* walkAnimation;
    TevloEngine::AnimationClip* runAnimation;
    TevloEngine::AnimationClip* jumpPoseAnimation;
    float walkMaxAnimationSpeed;
    float trotMaxAnimationSpeed;
    float runMaxAnimationSpeed;
    float jumpAnimationSpeed;
    float landAnimationSpeed;
    TevloEngine::Animation* _animation;
    CharacterState _characterState;
    float walkSpeed;
    float trotSpeed;
    float runSpeed;
    float inAirControlAcceleration;
    float jumpHeight;
    float gravity;
    float speedSmoothing;
    float rotateSpeed;
    float trotAfterSeconds;
    bool canJump;
    float jumpRepeatTime;
    float jumpTimeout;
    float groundedTimeout;
    float lockCameraTimer;
    TevloEngine::Vector3 moveDirection;
    float verticalSpeed;
    float moveSpeed;
    TevloEngine::CollisionFlags collisionFlags;
    bool jumping;
    bool jumpingReachedApex;
    bool movingBack;
    bool isMoving;
    float walkTimeStart;
    float lastJumpButtonTime;
    float lastJumpTime;
    float lastJumpStartHeight;
    TevloEngine::Vector3 inAirVelocity;
    float lastGroundedTime;
    bool isControllable;

    void Construct();
    void Awake();
    void UpdateSmoothedMovementDirection();
    void ApplyJumping();
    void ApplyGravity();
    float CalculateJumpVerticalSpeed(float targetJumpHeight);
    void DidJump();
    void Update();
    void OnControllerColliderHit(TevloEngine::ControllerColliderHit* hit);
    float GetSpeed() { return moveSpeed; }
    bool IsJumping() { return jumping; }
    bool IsGrounded();
    TevloEngine::Vector3 GetDirection() { return moveDirection; }
    bool IsMovingBackwards() { return movingBack; }
    float GetLockCameraTimer() { return lockCameraTimer; }
    bool IsMoving();
    bool HasJumpReachedApex() { return jumpingReachedApex; }
    bool IsGroundedWithTimeout();
    void Reset();
    void Main() {}
};

// Drives a camera behind the character it sits on: smoothed angle and
// height, a snap behind on "Fire2", and a tilt that keeps the head below a
// line of the screen.
struct ThirdPersonCamera : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* cameraTransform;
    TevloEngine::Transform* _target;
    float distance;
    float height;
    float angularSmoothLag;
    float angularMaxSpeed;
    float heightSmoothLag;
    float snapSmoothLag;
    float snapMaxSpeed;
    float clampHeadPositionScreenSpace;
    float lockCameraTimeout;
    TevloEngine::Vector3 headOffset;
    TevloEngine::Vector3 centerOffset;
    float heightVelocity;
    float angleVelocity;
    bool snap;
    ThirdPersonController* controller;
    float targetHeight;

    void Construct();
    void Awake();
    void DebugDrawStuff();
    // The shortest angle between two headings, 0 to 180 degrees.
    float AngleDistance(float a, float b);
    void Apply(TevloEngine::Transform* dummyTarget, TevloEngine::Vector3 dummyCenter);
    void LateUpdate();
    void Cut(TevloEngine::Transform* dummyTarget, TevloEngine::Vector3 dummyCenter);
    void SetUpRotation(TevloEngine::Vector3 centerPos, TevloEngine::Vector3 headPos);
    TevloEngine::Vector3 GetCenterOffset() { return centerOffset; }
    void Main() {}
};

void RegisterThirdPerson(ScriptImage* image);
