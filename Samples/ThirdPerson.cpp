/*
 * Turns input into motion for a character, and then trails a camera behind it. The controller's
 * Update goes from input to direction and speed, then gravity, then jumping, makes a single Move
 * call, and from the result picks the clip, the facing and the landing. The collision flags that
 * Move returns are the ground test, so code ahead of Move sees the previous frame's contact. The
 * camera works in LateUpdate and reads the controller's jump, backwards and lock-timer state to
 * decide how eagerly to follow. Both classes are bound by name to the script runtime at the end,
 * and the jump events travel by those names.
 */
#include "Samples/ThirdPerson.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
constexpr KeyCode kThirdPersonLeftShift = KeyCode(304);
constexpr KeyCode kThirdPersonRightShift = KeyCode(303);
constexpr float kThirdPersonDegToRad = 0.0174533f;

ScriptString* ThirdPersonText(const char* text) { return ScriptStringNew(text); }

void SayPlain(const char* text) { Debug::Log(ThirdPersonText(text)); }

// An exact test, not a tolerance: raw axes at rest give plain zeros, so even a slight deflection
// counts as a direction to turn to.
bool IsStill(Vector3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Delivers an event by method name to the scripts on the same object, which is how ApplyJumping
// reaches DidJump. No receiver is required, so an event that nobody handles, such as DidLand,
// passes quietly.
void SendToOwnObject(MonoBehaviour* self, const char* message)
{
    self->get_gameObject()->SendMessage(ThirdPersonText(message), nullptr, SendMessageOptions::DontRequireReceiver);
}

// The state of a clip on the component, by the clip's name.
AnimationState* ClipStateOf(Animation* animation, AnimationClip* clip)
{
    // The lookup goes by name, so the clip must have been added to the Animation component under
    // its own name; assigning it to the controller's field is not enough.
    return ScriptNullCheck(animation->get_Item(ScriptNullCheck(clip)->get_name()));
}

void CrossFadeToClip(Animation* animation, AnimationClip* clip) { animation->CrossFadeName(ScriptNullCheck(clip)->get_name()); }
} // namespace

void ThirdPersonController::Construct()
{
    MonoBehaviour::Construct();
    walkMaxAnimationSpeed = 0.75f;
    trotMaxAnimationSpeed = 1.0f;
    runMaxAnimationSpeed = 1.0f;
    jumpAnimationSpeed = 1.15f;
    landAnimationSpeed = 1.0f;
    walkSpeed = 2.0f;
    trotSpeed = 4.0f;
    runSpeed = 6.0f;
    inAirControlAcceleration = 3.0f;
    jumpHeight = 0.5f;
    gravity = 20.0f;
    speedSmoothing = 10.0f;
    rotateSpeed = 500.0f;
    trotAfterSeconds = 3.0f;
    canJump = true;
    jumpRepeatTime = 0.05f;
    // A press stays valid this long, so one made at 10.00 s still jumps on landing at 10.10 s, but
    // not at 10.20 s.
    jumpTimeout = 0.15f;
    groundedTimeout = 0.25f;
    // Far enough in the past that no press seems pending at time zero: 0 < -10 + 0.15 is false.
    lastJumpButtonTime = -10.0f;
    // Likewise keeps the repeat delay from blocking a first jump: 0 < -1 + 0.05 is false.
    lastJumpTime = -1.0f;
    isControllable = true;
}

// Takes the starting heading and decides whether clips are played at all. If _animation is still
// set afterwards, the idle, walk and run clips were present, and the jump clip too if canJump was
// on; Update relies on this and tests _animation alone.
void ThirdPersonController::Awake()
{
    moveDirection = get_transform()->get_forward();
    _animation = get_gameObject()->GetComponent<Animation>();
    if (!Object::op_Implicit(_animation))
        SayPlain("The character you would like to control doesn't have animations. Moving her might look weird.");
    if (!Object::op_Implicit(idleAnimation))
    {
        _animation = nullptr;
        SayPlain("No idle animation found. Turning off animations.");
    }
    if (!Object::op_Implicit(walkAnimation))
    {
        _animation = nullptr;
        SayPlain("No walk animation found. Turning off animations.");
    }
    if (!Object::op_Implicit(runAnimation))
    {
        _animation = nullptr;
        SayPlain("No run animation found. Turning off animations.");
    }
    // The jump clip matters only to a character that can jump. canJump is read here once, so code
    // that turns it on later must see to the clip itself.
    if (!Object::op_Implicit(jumpPoseAnimation) && canJump)
    {
        _animation = nullptr;
        SayPlain("No jump animation found and the character has canJump enabled. Turning off animations.");
    }
}

// Reads the axes relative to the camera and updates heading, speed and state. On the ground it
// steers directly; in the air moveDirection and moveSpeed keep their values and input adds to
// inAirVelocity instead.
void ThirdPersonController::UpdateSmoothedMovementDirection()
{
    Transform* cameraTransform = ScriptNullCheck(Camera::get_main())->get_transform();
    const bool grounded = IsGrounded();
    const float dt = Time::get_deltaTime();

    Vector3 forward = cameraTransform->TransformDirection(Vector3::get_forward());
    // Flattening and then normalizing keeps the camera's pitch from slowing the character or
    // steering it into the ground.
    forward.y = 0.0f;
    forward = Vector3::Normalize(forward);
    // A quarter turn clockwise seen from above: forward (0, 0, 1) gives right (1, 0, 0).
    const Vector3 right{forward.z, 0.0f, -forward.x};

    const float v = Input::GetAxisRaw(ThirdPersonText("Vertical"));
    const float h = Input::GetAxisRaw(ThirdPersonText("Horizontal"));
    movingBack = v < -0.2f;
    // Must be saved before isMoving is overwritten, since the change between the two is what
    // restarts the camera lock timer.
    const bool wasMoving = isMoving;
    isMoving = Mathf::Abs(h) > 0.1f || Mathf::Abs(v) > 0.1f;
    const Vector3 targetDirection = Add(Mul(right, h), Mul(forward, v));

    if (grounded)
    {
        // Counts the seconds on the ground since the character last started or stopped.
        // ThirdPersonCamera compares it with lockCameraTimeout, and the airborne branch holds it
        // at zero during a jump.
        lockCameraTimer += dt;
        if (isMoving != wasMoving)
            lockCameraTimer = 0.0f;

        if (!IsStill(targetDirection))
        {
            // Slow, the character turns at once; at speed it swings round.
            if (moveSpeed < walkSpeed * 0.9f)
                moveDirection = Vector3::Normalize(targetDirection);
            else
                moveDirection = Vector3::Normalize(
                    Vector3::RotateTowards(moveDirection, targetDirection, rotateSpeed * kThirdPersonDegToRad * dt, 1000.0f));
        }

        // Capped at 1 so diagonals are no faster: both axes at 1 give a length of about 1.41. A
        // half-pressed stick still gives a proportionally lower speed.
        float targetSpeed = Mathf::Min(Vector3::Magnitude(targetDirection), 1.0f);
        _characterState = CharacterState::Idle;
        const float now = Time::get_time();
        // Shift wins over the trot timer. With the defaults, if moveSpeed was last below 0.6 at 10
        // s, trotting begins just after 13 s.
        if (Input::GetKey(kThirdPersonLeftShift) || Input::GetKey(kThirdPersonRightShift))
        {
            targetSpeed *= runSpeed;
            _characterState = CharacterState::Running;
        }
        else if (now - trotAfterSeconds > walkTimeStart)
        {
            targetSpeed *= trotSpeed;
            _characterState = CharacterState::Trotting;
        }
        else
        {
            targetSpeed *= walkSpeed;
            _characterState = CharacterState::Walking;
        }
        // Closes a share of the gap each frame: at a 0.02 s step the factor is 10 * 0.02 = 0.2, so
        // from rest towards 2 the speed becomes 0.4, then 0.72.
        moveSpeed = Mathf::Lerp(moveSpeed, targetSpeed, speedSmoothing * dt);
        // Trotting starts only after that long at walking pace.
        if (moveSpeed < walkSpeed * 0.3f)
            walkTimeStart = now;
    }
    else
    {
        if (jumping)
            lockCameraTimer = 0.0f;
        // Input accelerates rather than sets the drift, so half a second of steady input at the
        // default 3 adds 1.5 units per second. Update clears the sum on the ground.
        if (isMoving)
            inAirVelocity = Add(inAirVelocity, Mul(Vector3::Normalize(targetDirection), dt * inAirControlAcceleration));
    }
}

// Starts a jump if the character stands on something and a recent press is pending. It sets only
// the upward speed; flags and times are set in DidJump, which the message reaches.
void ThirdPersonController::ApplyJumping()
{
    const float now = Time::get_time();
    // Two jumps stay this far apart.
    if (now < lastJumpTime + jumpRepeatTime)
        return;
    if (IsGrounded() && canJump && now < lastJumpButtonTime + jumpTimeout)
    {
        verticalSpeed = CalculateJumpVerticalSpeed(jumpHeight);
        SendToOwnObject(this, "DidJump");
    }
}

void ThirdPersonController::ApplyGravity()
{
    if (!isControllable)
        return;
    // Tested before this frame's gravity is applied, so it judges the speed left by the previous
    // frame. The flag limits the event to one per jump until DidJump clears it.
    if (jumping && !jumpingReachedApex && verticalSpeed <= 0.0f)
    {
        jumpingReachedApex = true;
        SendToOwnObject(this, "DidJumpReachApex");
    }
    if (IsGrounded())
        verticalSpeed = 0.0f;
    else
        verticalSpeed -= gravity * Time::get_deltaTime();
}

// The take-off speed that gravity uses up exactly at the wanted height, v = sqrt(2 * h * g). The
// defaults give sqrt(2 * 0.5 * 20), about 4.47 units per second.
float ThirdPersonController::CalculateJumpVerticalSpeed(float targetJumpHeight)
{
    // No height or no gravity gives no jump rather than the root of a
    // negative number, which would leave the character nowhere.
    const float product = 2.0f * targetJumpHeight * gravity;
    return product > 0.0f ? std::sqrt(product) : 0.0f;
}

// Receives the message from ApplyJumping and records the jump. It holds the state that the camera,
// the clip choice and the landing test depend on, so it must stay registered under this exact
// name.
void ThirdPersonController::DidJump()
{
    jumping = true;
    jumpingReachedApex = false;
    lastJumpTime = Time::get_time();
    lastJumpStartHeight = get_transform()->get_position().y;
    // Uses up the press, so that one press cannot start a second jump on a quick landing.
    lastJumpButtonTime = -10.0f;
    _characterState = CharacterState::Jumping;
}

void ThirdPersonController::Update()
{
    // Clears the input before anything reads it, so the steps below see no axes and no jump press
    // while control is off.
    if (!isControllable)
        Input::ResetInputAxes();
    if (Input::GetButtonDown(ThirdPersonText("Jump")))
        lastJumpButtonTime = Time::get_time();

    // These three steps depend on their order. Steering comes first because on the ground it
    // overwrites _characterState, which would wipe out the Jumping state that DidJump sets.
    UpdateSmoothedMovementDirection();
    // Gravity must precede jumping: on the take-off frame IsGrounded is still true, and gravity
    // run afterwards would set the new jump speed back to zero.
    ApplyGravity();
    ApplyJumping();

    Vector3 movement = Add(Add(Mul(moveDirection, moveSpeed), Vector3{0.0f, verticalSpeed, 0.0f}), inAirVelocity);
    // From here on movement is a displacement for this frame, not a velocity; the airborne facing
    // test below uses it as such.
    movement = Mul(movement, Time::get_deltaTime());
    auto* character = ScriptNullCheck(get_gameObject()->GetComponent<TevloEngine::CharacterController>());
    // Refreshes the ground contact. IsGrounded calls below this line can therefore answer
    // differently from those made earlier in the same frame.
    collisionFlags = character->Move(movement);

    if (Object::op_Implicit(_animation))
    {
        if (_characterState == CharacterState::Jumping)
        {
            // The pose plays forwards up to the apex, then backwards down.
            AnimationState* pose = ClipStateOf(_animation, jumpPoseAnimation);
            // A negative speed runs the clip backwards during the descent. ClampForever holds the
            // last pose if the clip ends before the apex, so there is something to reverse from.
            pose->set_speed(jumpingReachedApex ? -landAnimationSpeed : jumpAnimationSpeed);
            pose->set_wrapMode(WrapMode::ClampForever);
            CrossFadeToClip(_animation, jumpPoseAnimation);
        }
        else
        {
            const Vector3 velocity = character->get_velocity();
            const float speed = Vector3::Magnitude(velocity);
            // Standing still is judged by the velocity actually reached, not by the state, so a
            // character pressed against a wall shows the idle clip. The limit is a squared length,
            // about 0.32 units per second.
            if (Vector3::SqrMagnitude(velocity) < 0.1f)
                CrossFadeToClip(_animation, idleAnimation);
            else if (_characterState == CharacterState::Running)
            {
                ClipStateOf(_animation, runAnimation)->set_speed(Mathf::Clamp(speed, 0.0f, runMaxAnimationSpeed));
                CrossFadeToClip(_animation, runAnimation);
            }
            else if (_characterState == CharacterState::Trotting || _characterState == CharacterState::Walking)
            {
                // Trotting and walking share the walk clip and differ only in how fast it may
                // play. At 4 units per second a trot is limited to speed 1.0, a walk to 0.75.
                const float limit = _characterState == CharacterState::Trotting ? trotMaxAnimationSpeed : walkMaxAnimationSpeed;
                ClipStateOf(_animation, walkAnimation)->set_speed(Mathf::Clamp(speed, 0.0f, limit));
                CrossFadeToClip(_animation, walkAnimation);
            }
        }
    }

    Transform* own = get_transform();
    if (IsGrounded())
        own->set_rotation(Quaternion::LookRotationForward(moveDirection));
    else
    {
        const Vector3 flat{movement.x, 0.0f, movement.z};
        // Turning towards a tiny displacement would make the facing jitter, and a zero one has no
        // direction. The limit is squared, so the frame's horizontal step must exceed about 0.032
        // units.
        if (Vector3::SqrMagnitude(flat) > 0.001f)
            own->set_rotation(Quaternion::LookRotationForward(flat));
    }

    if (IsGrounded())
    {
        lastGroundedTime = Time::get_time();
        inAirVelocity = Vector3::get_zero();
        // Only a jump reports a landing; stepping off a ledge and coming down does not send
        // DidLand.
        if (jumping)
        {
            jumping = false;
            SendToOwnObject(this, "DidLand");
        }
    }
}

void ThirdPersonController::OnControllerColliderHit(ControllerColliderHit* hit)
{
    // The hit's direction is read, and nothing follows from it.
    (void)ScriptNullCheck(hit)->get_moveDirection();
}

// Tests one bit, because the flags may also report contact at the sides or above. The answer is as
// old as the last Move.
bool ThirdPersonController::IsGrounded() { return (int32_t(collisionFlags) & int32_t(CollisionFlags::CollidedBelow)) != 0; }

// Stricter than the isMoving field, which accepts either axis above 0.1: here the two are summed,
// so 0.3 and 0.3 pass while 0.2 alone does not.
bool ThirdPersonController::IsMoving()
{
    return Mathf::Abs(Input::GetAxisRaw(ThirdPersonText("Vertical"))) + Mathf::Abs(Input::GetAxisRaw(ThirdPersonText("Horizontal"))) > 0.5f;
}

// Stays true for groundedTimeout seconds after the last contact, which bridges brief gaps such as
// small bumps.
bool ThirdPersonController::IsGroundedWithTimeout() { return Time::get_time() < lastGroundedTime + groundedTimeout; }

void ThirdPersonController::Reset() { get_gameObject()->set_tag(ThirdPersonText("Player")); }

void ThirdPersonCamera::Construct()
{
    MonoBehaviour::Construct();
    distance = 7.0f;
    height = 3.0f;
    angularSmoothLag = 0.3f;
    angularMaxSpeed = 15.0f;
    heightSmoothLag = 0.3f;
    snapSmoothLag = 0.2f;
    snapMaxSpeed = 720.0f;
    clampHeadPositionScreenSpace = 0.75f;
    lockCameraTimeout = 0.2f;
    // Far above ordinary heights, so the first height Apply computes is lower and is taken even if
    // the character is jumping.
    targetHeight = 100000.0f;
}

// Finds the camera, falling back to the main one, and measures the character. Without a controller
// the offsets are not measured, and Apply returns at once.
void ThirdPersonCamera::Awake()
{
    if (!Object::op_Implicit(cameraTransform))
    {
        Camera* main = Camera::get_main();
        if (Object::op_Implicit(main))
            cameraTransform = main->get_transform();
    }
    if (!Object::op_Implicit(cameraTransform))
    {
        SayPlain("Please assign a camera to the ThirdPersonCamera script.");
        set_enabled(false);
    }

    _target = get_transform();
    controller = _target->GetComponent<ThirdPersonController>();
    if (Object::op_Implicit(controller))
    {
        auto* character = ScriptNullCheck(_target->GetComponent<TevloEngine::CharacterController>());
        const Bounds bounds = character->get_bounds();
        const Vector3 at = _target->get_position();
        // Offsets are kept relative to the transform so that Apply can add them to its current
        // position. With the origin at the feet and bounds 2 units tall, the centre lies 1 above
        // it and the head 2.
        centerOffset = Sub(bounds.m_Center, at);
        headOffset = centerOffset;
        headOffset.y = Vector3::op_Addition(bounds.m_Center, bounds.m_Extents).y - at.y;
    }
    else
        SayPlain("Please assign a target to the camera that has a ThirdPersonController script attached.");

    Cut(_target, centerOffset);
}

void ThirdPersonCamera::DebugDrawStuff()
{
    const Vector3 at = ScriptNullCheck(_target)->get_position();
    Debug::DrawLineWhite(at, Add(at, headOffset));
}

float ThirdPersonCamera::AngleDistance(float a, float b)
{
    // The shorter way round: 350 against 10 is 20, not 340, so the rules
    // below read the same near north as anywhere else.
    return Mathf::Abs(Mathf::DeltaAngle(a, b));
}

// Moves the camera one smoothed step and then aims it. Both arguments are ignored: the work is
// based on _target and the offsets measured in Awake.
void ThirdPersonCamera::Apply(Transform* /*dummyTarget*/, Vector3 /*dummyCenter*/)
{
    if (!Object::op_Implicit(controller))
        return;
    Transform* camera = ScriptNullCheck(cameraTransform);
    const Vector3 at = ScriptNullCheck(_target)->get_position();
    const Vector3 targetCenter = Add(at, centerOffset);
    const Vector3 targetHead = Add(at, headOffset);

    const float facingAngle = _target->get_eulerAngles().y;
    float currentAngle = camera->get_eulerAngles().y;
    float targetAngle = facingAngle;

    if (Input::GetButton(ThirdPersonText("Fire2")))
        snap = true;

    if (snap)
    {
        // Compares the angle before this frame's step, so the frame that ends the snap still moves
        // at snap speed and the next one uses the ordinary smoothing. Both share angleVelocity, so
        // the change-over does not jerk.
        if (AngleDistance(currentAngle, facingAngle) < 3.0f)
            snap = false;
        currentAngle = Mathf::SmoothDampAngleMaxSpeed(currentAngle, targetAngle, &angleVelocity, snapSmoothLag, snapMaxSpeed);
    }
    else
    {
        // Just after the character starts or stops, the camera stays put.
        if (controller->GetLockCameraTimer() < lockCameraTimeout)
            targetAngle = currentAngle;
        // Walking towards the camera does not swing it round.
        if (AngleDistance(currentAngle, targetAngle) > 160.0f && controller->IsMovingBackwards())
            targetAngle += 180.0f;
        // With the camera at 0 and the character backing towards it at 170, the target becomes
        // 350, so the camera drifts 10 degrees the short way instead of swinging 170. While the
        // lock holds, the target equals the current angle and the 160-degree test cannot pass.
        currentAngle = Mathf::SmoothDampAngleMaxSpeed(currentAngle, targetAngle, &angleVelocity, angularSmoothLag, angularMaxSpeed);
    }

    const float newHeight = targetCenter.y + height;
    if (controller->IsJumping())
    {
        // Small hops leave the camera where it is; any descent is followed.
        if (newHeight < targetHeight || newHeight - targetHeight > 5.0f)
            targetHeight = newHeight;
    }
    else
        targetHeight = newHeight;
    const float currentHeight = Mathf::SmoothDampShort(camera->get_position().y, targetHeight, &heightVelocity, heightSmoothLag);

    const Quaternion currentRotation = Quaternion::Euler(0.0f, currentAngle, 0.0f);
    Vector3 position = Add(targetCenter, Mul(Rotate(currentRotation, Vector3::get_back()), distance));
    // Height is smoothed separately and replaces the orbit's own, so distance is measured
    // horizontally. With 7 and 3 the settled camera is about 7.6 units from the centre.
    position.y = currentHeight;
    camera->set_position(position);

    // Must follow set_position, because the aim is worked out from the camera's new place.
    SetUpRotation(targetCenter, targetHead);
}

void ThirdPersonCamera::LateUpdate() { Apply(get_transform(), Vector3::get_zero()); }

// Runs a single Apply with very short lags and a high snap speed limit, then puts the configured
// values back for LateUpdate. snap is not restored: it stays on until Apply finds the angle within
// 3 degrees.
void ThirdPersonCamera::Cut(Transform* dummyTarget, Vector3 dummyCenter)
{
    const float oldHeightSmooth = heightSmoothLag;
    const float oldSnapMaxSpeed = snapMaxSpeed;
    const float oldSnapSmooth = snapSmoothLag;
    heightSmoothLag = 0.001f;
    snapMaxSpeed = 10000.0f;
    snapSmoothLag = 0.001f;
    snap = true;
    Apply(dummyTarget, dummyCenter);
    heightSmoothLag = oldHeightSmooth;
    snapMaxSpeed = oldSnapMaxSpeed;
    snapSmoothLag = oldSnapSmooth;
}

// Aims in two stages: first a fixed downward pitch towards the character, then an upward tilt if
// centerPos lies above the clamp line on the screen.
void ThirdPersonCamera::SetUpRotation(Vector3 centerPos, Vector3 /*headPos*/)
{
    Transform* cameraTr = ScriptNullCheck(cameraTransform);
    const Vector3 offsetToCenter = Sub(centerPos, cameraTr->get_position());
    const Quaternion yRotation = Quaternion::LookRotationForward(Vector3{offsetToCenter.x, 0.0f, offsetToCenter.z});
    // The pitch comes from the configured distance and height, not from the smoothed position, so
    // it holds steady while the camera is still catching up. With 7 and 3 it is about 23 degrees
    // down.
    const Vector3 relativeOffset = Add(Mul(Vector3::get_forward(), distance), Mul(Vector3::get_down(), height));
    cameraTr->set_rotation(Mul(yRotation, Quaternion::LookRotationForward(relativeOffset)));

    auto* camera = static_cast<Camera*>(ScriptNullCheck(cameraTr->get_camera()));
    // The rays depend on the rotation just set, so they must be taken after it.
    Ray centerRay = camera->ViewportPointToRay(Vector3{0.5f, 0.5f, 1.0f});
    Ray topRay = camera->ViewportPointToRay(Vector3{0.5f, clampHeadPositionScreenSpace, 1.0f});
    const Vector3 centerRayPos = centerRay.GetPoint(distance);
    const Vector3 topRayPos = topRay.GetPoint(distance);

    const float centerToTopAngle = Vector3::Angle(centerRay.get_direction(), topRay.get_direction());
    // Both points at one height (no distance, or a clamp line through the
    // centre) give no measure of height per degree: no tilt.
    const float span = centerRayPos.y - topRayPos.y;
    if (span == 0.0f)
        return;
    // Degrees per unit of height, negative when the clamp line is above the centre. With 15
    // degrees between the rays, heights 1 and 3, and the character's centre at 4, it is -7.5, the
    // extra angle is 22.5, and the camera tilts up by the 7.5 beyond the line.
    const float heightToAngle = centerToTopAngle / span;
    const float extraLookAngle = heightToAngle * (centerRayPos.y - centerPos.y);
    // A very small span can overflow the division to infinity, which would pass the comparison and
    // spoil the rotation, hence the finite test.
    if (extraLookAngle >= centerToTopAngle && std::isfinite(extraLookAngle))
        cameraTr->set_rotation(Mul(cameraTr->get_rotation(), Quaternion::Euler(-(extraLookAngle - centerToTopAngle), 0.0f, 0.0f)));
}

// Publishes the enum and both classes to the script runtime. The strings are what scripts and
// messages look up, so renaming a C++ member must not change its string by accident.
void RegisterThirdPerson(ScriptImage* image)
{
    // Read from the class slot, so MonoBehaviour must be registered before this runs.
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // Marks working state that the methods compute while running; the tunable settings are
    // registered without it.
    constexpr uint32_t kRuntime = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;

    ScriptRegisterEnum<CharacterState>(image, "", "CharacterState",
        {{"Idle", CharacterState::Idle}, {"Walking", CharacterState::Walking}, {"Trotting", CharacterState::Trotting},
            {"Running", CharacterState::Running}, {"Jumping", CharacterState::Jumping}});

    using C = ThirdPersonController;
    // The required-component record names the CharacterController that Update fetches and
    // null-checks each frame.
    ScriptClassBuilder<C>(image, "", "ThirdPersonController", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::CharacterController>))
        .Field("idleAnimation", &C::idleAnimation)
        .Field("walkAnimation", &C::walkAnimation)
        .Field("runAnimation", &C::runAnimation)
        .Field("jumpPoseAnimation", &C::jumpPoseAnimation)
        .Field("walkMaxAnimationSpeed", &C::walkMaxAnimationSpeed)
        .Field("trotMaxAnimationSpeed", &C::trotMaxAnimationSpeed)
        .Field("runMaxAnimationSpeed", &C::runMaxAnimationSpeed)
        .Field("jumpAnimationSpeed", &C::jumpAnimationSpeed)
        .Field("landAnimationSpeed", &C::landAnimationSpeed)
        .Field("_animation", &C::_animation, kRuntime)
        .Field("_characterState", &C::_characterState, kRuntime)
        .Field("walkSpeed", &C::walkSpeed)
        .Field("trotSpeed", &C::trotSpeed)
        .Field("runSpeed", &C::runSpeed)
        .Field("inAirControlAcceleration", &C::inAirControlAcceleration)
        .Field("jumpHeight", &C::jumpHeight)
        .Field("gravity", &C::gravity)
        .Field("speedSmoothing", &C::speedSmoothing)
        .Field("rotateSpeed", &C::rotateSpeed)
        .Field("trotAfterSeconds", &C::trotAfterSeconds)
        .Field("canJump", &C::canJump)
        .Field("jumpRepeatTime", &C::jumpRepeatTime, kRuntime)
        .Field("jumpTimeout", &C::jumpTimeout, kRuntime)
        .Field("groundedTimeout", &C::groundedTimeout, kRuntime)
        .Field("lockCameraTimer", &C::lockCameraTimer, kRuntime)
        .Field("moveDirection", &C::moveDirection, kRuntime)
        .Field("verticalSpeed", &C::verticalSpeed, kRuntime)
        .Field("moveSpeed", &C::moveSpeed, kRuntime)
        .Field("collisionFlags", &C::collisionFlags, kRuntime)
        .Field("jumping", &C::jumping, kRuntime)
        .Field("jumpingReachedApex", &C::jumpingReachedApex, kRuntime)
        .Field("movingBack", &C::movingBack, kRuntime)
        .Field("isMoving", &C::isMoving, kRuntime)
        .Field("walkTimeStart", &C::walkTimeStart, kRuntime)
        .Field("lastJumpButtonTime", &C::lastJumpButtonTime, kRuntime)
        .Field("lastJumpTime", &C::lastJumpTime, kRuntime)
        .Field("lastJumpStartHeight", &C::lastJumpStartHeight, kRuntime)
        .Field("inAirVelocity", &C::inAirVelocity, kRuntime)
        .Field("lastGroundedTime", &C::lastGroundedTime, kRuntime)
        .Field("isControllable", &C::isControllable, kRuntime)
        .Method<&C::Construct>(".ctor")
        .Method<&C::Awake>("Awake", kOverridable)
        .Method<&C::UpdateSmoothedMovementDirection>("UpdateSmoothedMovementDirection", kOverridable)
        .Method<&C::ApplyJumping>("ApplyJumping", kOverridable)
        .Method<&C::ApplyGravity>("ApplyGravity", kOverridable)
        .Method<&C::CalculateJumpVerticalSpeed>("CalculateJumpVerticalSpeed", kOverridable)
        .Method<&C::DidJump>("DidJump", kOverridable)
        .Method<&C::Update>("Update", kOverridable)
        .Method<&C::OnControllerColliderHit>("OnControllerColliderHit", kOverridable)
        .Method<&C::GetSpeed>("GetSpeed", kOverridable)
        .Method<&C::IsJumping>("IsJumping", kOverridable)
        .Method<&C::IsGrounded>("IsGrounded", kOverridable)
        .Method<&C::GetDirection>("GetDirection", kOverridable)
        .Method<&C::IsMovingBackwards>("IsMovingBackwards", kOverridable)
        .Method<&C::GetLockCameraTimer>("GetLockCameraTimer", kOverridable)
        .Method<&C::IsMoving>("IsMoving", kOverridable)
        .Method<&C::HasJumpReachedApex>("HasJumpReachedApex", kOverridable)
        .Method<&C::IsGroundedWithTimeout>("IsGroundedWithTimeout", kOverridable)
        .Method<&C::Reset>("Reset", kOverridable)
        .Method<&C::Main>("Main", kOverridable);

    using K = ThirdPersonCamera;
    ScriptClassBuilder<K>(image, "", "ThirdPersonCamera", monoBehaviour)
        .Field("cameraTransform", &K::cameraTransform)
        .Field("_target", &K::_target, kRuntime)
        .Field("distance", &K::distance)
        .Field("height", &K::height)
        .Field("angularSmoothLag", &K::angularSmoothLag)
        .Field("angularMaxSpeed", &K::angularMaxSpeed)
        .Field("heightSmoothLag", &K::heightSmoothLag)
        .Field("snapSmoothLag", &K::snapSmoothLag)
        .Field("snapMaxSpeed", &K::snapMaxSpeed)
        .Field("clampHeadPositionScreenSpace", &K::clampHeadPositionScreenSpace)
        .Field("lockCameraTimeout", &K::lockCameraTimeout)
        .Field("headOffset", &K::headOffset, kRuntime)
        .Field("centerOffset", &K::centerOffset, kRuntime)
        .Field("heightVelocity", &K::heightVelocity, kRuntime)
        .Field("angleVelocity", &K::angleVelocity, kRuntime)
        .Field("snap", &K::snap, kRuntime)
        .Field("controller", &K::controller, kRuntime)
        .Field("targetHeight", &K::targetHeight, kRuntime)
        .Method<&K::Construct>(".ctor")
        .Method<&K::Awake>("Awake", kOverridable)
        .Method<&K::DebugDrawStuff>("DebugDrawStuff", kOverridable)
        .Method<&K::AngleDistance>("AngleDistance", kOverridable)
        .Method<&K::Apply>("Apply", kOverridable)
        .Method<&K::LateUpdate>("LateUpdate", kOverridable)
        .Method<&K::Cut>("Cut", kOverridable)
        .Method<&K::SetUpRotation>("SetUpRotation", kOverridable)
        .Method<&K::GetCenterOffset>("GetCenterOffset", kOverridable)
        .Method<&K::Main>("Main", kOverridable);
}
