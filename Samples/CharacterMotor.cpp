/*
 * Moves a character through its controller and keeps its velocity, jump, slide and moving-platform
 * state in four script records. Each step, UpdateFunction turns input into a velocity, adds
 * gravity and jumping, carries the character with its platform, moves the controller and then
 * derives the real velocity and the ground state from the outcome. The controller's Move reports
 * contacts to OnControllerColliderHit, which fills in the ground normal and platform that the rest
 * of the step reads. FixedUpdate measures the platform's speed beforehand, and a coroutine removes
 * that speed from the character after a landing. Awake must come first, as it fetches the
 * controller and transform.
 */
#include "Samples/CharacterMotor.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
const Vector3 kMotorUp{0.0f, 1.0f, 0.0f};

ScriptString* MotorText(const char* text) { return ScriptStringNew(text); }

// Allocation and construction are separate steps for script objects, so Construct is called by
// hand. The class slot of T must already be registered.
template<class T>
T* NewMotorRecord()
{
    auto* record = static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
    record->Construct();
    return record;
}

// PermaLocked is left out because such a character keeps being moved along with the platform in
// the air; adding the platform's velocity too would count the motion twice.
bool TransfersOnJump(const CharacterMotorMovingPlatform* platform)
{
    return platform->enabled && (platform->movementTransfer == MovementTransferOnJump::InitTransfer ||
                                    platform->movementTransfer == MovementTransferOnJump::PermaTransfer);
}

// An exact comparison, used to detect vectors that were set to zero or had no movement, not ones
// that are merely small.
bool IsZeroVector(Vector3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
} // namespace

void CharacterMotorMovement::Construct()
{
    maxForwardSpeed = 10.0f;
    maxSidewaysSpeed = 10.0f;
    maxBackwardsSpeed = 10.0f;
    // The curve maps the slope walked, in degrees, to a speed factor: full speed from straight
    // down to level, falling to 0 at straight up.
    auto* keys = static_cast<ScriptArrayOf<Keyframe>*>(ScriptArrayNew(ScriptClassSlot<Keyframe>::klass, 3));
    const float times[] = {-90.0f, 0.0f, 90.0f}, values[] = {1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        keys->Data()[i].Construct(times[i], values[i]);
    slopeSpeedMultiplier = static_cast<AnimationCurve*>(ScriptObjectNew(ScriptClassSlot<AnimationCurve>::klass));
    slopeSpeedMultiplier->ConstructWithKeys(keys);
    maxGroundAcceleration = 30.0f;
    maxAirAcceleration = 20.0f;
    gravity = 10.0f;
    maxFallSpeed = 20.0f;
    // An infinitely distant last hit makes the first contact count as a new point, so its own
    // normal is used.
    lastHitPoint = Vector3{std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
}

void CharacterMotorJumping::Construct()
{
    enabled = true;
    baseHeight = 1.0f;
    extraHeight = 4.1f;
    steepPerpAmount = 0.5f;
    // A negative time means that no press is waiting. It also lies far outside the 0.2 second
    // window that starts a jump.
    lastButtonDownTime = -100.0f;
    jumpDir = kMotorUp;
}

void CharacterMotorMovingPlatform::Construct()
{
    enabled = true;
    movementTransfer = MovementTransferOnJump::PermaTransfer;
}

void CharacterMotorSliding::Construct()
{
    enabled = true;
    slidingSpeed = 15.0f;
    sidewaysControl = 1.0f;
    speedControl = 0.4f;
}

// The base part is built first, then one record of each kind, so the step methods can use the
// records without null tests. The character starts as grounded; the first step without a ground
// contact turns that into a fall.
void CharacterMotor::Construct()
{
    MonoBehaviour::Construct();
    canControl = true;
    useFixedUpdate = true;
    movement = NewMotorRecord<CharacterMotorMovement>();
    jumping = NewMotorRecord<CharacterMotorJumping>();
    movingPlatform = NewMotorRecord<CharacterMotorMovingPlatform>();
    sliding = NewMotorRecord<CharacterMotorSliding>();
    grounded = true;
}

void CharacterMotor::Awake()
{
    controller = get_gameObject()->GetComponent<TevloEngine::CharacterController>();
    tr = get_transform();
}

// The order matters throughout: velocity first, then the platform's motion, then the character's
// own move, and only then the measurements. FixedUpdate or Update calls it, depending on
// useFixedUpdate.
void CharacterMotor::UpdateFunction()
{
    const float dt = Time::get_deltaTime();
    // A frame without time (a paused clock) moves nothing: the achieved
    // velocity below divides by it.
    if (!(dt > 0.0f))
        return;
    // A working copy. The member keeps the velocity achieved in the last step, which
    // ApplyGravityAndJumping still needs for the vertical speed in the air.
    Vector3 velocity = movement->velocity;
    velocity = ApplyInputVelocityChange(velocity);
    velocity = ApplyGravityAndJumping(velocity);

    // Done before lastPosition is read, so the ride on the platform does not show up as the
    // character's own velocity.
    if (MoveWithPlatform())
    {
        Transform* platform = movingPlatform->activePlatform;
        // The point recorded last step is put through the platform's present transform. If the
        // platform has gone 0.1 along x since then, the difference is (0.1, 0, 0) and the
        // character moves by that much.
        const Vector3 moveDistance = Sub(platform->TransformPoint(movingPlatform->activeLocalPoint), movingPlatform->activeGlobalPoint);
        if (!IsZeroVector(moveDistance))
            controller->Move(moveDistance);
        // The recorded global rotation cancels out, which leaves the platform's turn since the
        // last step. Only its yaw is applied, so a tilting platform does not tip the character
        // over.
        Quaternion rotationDiff = Mul(Mul(platform->get_rotation(), movingPlatform->activeLocalRotation),
            Quaternion::Inverse(movingPlatform->activeGlobalRotation));
        const float yaw = rotationDiff.get_eulerAngles().y;
        if (yaw != 0.0f)
            tr->Rotate(0.0f, yaw, 0.0f);
    }

    const Vector3 lastPosition = tr->get_position();
    Vector3 offset = Mul(velocity, dt);
    // Pressing down by at least the horizontal distance keeps contact on descents of up to 45
    // degrees, and the step offset covers stairs. At speed 10 and 0.02 s the distance is 0.2, so a
    // step offset of 0.3 wins.
    const float pushDownOffset = Mathf::Max(controller->get_stepOffset(), Vector3::Magnitude(Vector3{offset.x, 0.0f, offset.z}));
    if (grounded)
        offset = Sub(offset, Mul(kMotorUp, pushDownOffset));

    // Cleared right before Move because the contact callback fills them during it. A normal still
    // zero afterwards means that no ground was touched.
    movingPlatform->hitPlatform = nullptr;
    groundNormal = Vector3::get_zero();
    movement->collisionFlags = controller->Move(offset);

    // Saved after the move, so that the contacts of the next one can be compared with this one.
    movement->lastHitPoint = movement->hitPoint;
    lastGroundNormal = groundNormal;

    // Standing on something else switches platforms, but touching nothing keeps the old one.
    // newPlatform tells FixedUpdate that the matrix saved here is not yet a basis for a speed.
    if (movingPlatform->enabled && movingPlatform->activePlatform != movingPlatform->hitPlatform &&
        movingPlatform->hitPlatform != nullptr)
    {
        movingPlatform->activePlatform = movingPlatform->hitPlatform;
        movingPlatform->lastMatrix = movingPlatform->hitPlatform->get_localToWorldMatrix();
        movingPlatform->newPlatform = true;
    }

    const Vector3 oldH{velocity.x, 0.0f, velocity.z};
    // The velocity is taken from the distance really covered, so a wall or obstacle slows the
    // character down.
    movement->velocity = Vector3::op_Division(Sub(tr->get_position(), lastPosition), dt);
    const Vector3 newH{movement->velocity.x, 0.0f, movement->velocity.z};
    // With no horizontal speed intended, any sideways shift came from collisions and is dropped.
    // This also keeps the division below from dividing by zero.
    if (IsZeroVector(oldH))
        movement->velocity = Vector3{0.0f, movement->velocity.y, 0.0f};
    else
    {
        // Keeps only the part of the motion along the intended direction, between none and all of
        // it. Intended (4, 0, 0) and achieved (3, 0, 1) give 12 / 16 = 0.75, so (3, 0, 0) remains.
        const float projected = Vector3::Dot(newH, oldH) / Vector3::SqrMagnitude(oldH);
        movement->velocity = Add(Mul(oldH, Mathf::Clamp01(projected)), Mul(kMotorUp, movement->velocity.y));
    }

    // The character ended lower than asked for. If it is going down, the cause can be the push to
    // the ground, which must not build up as falling speed, so the requested value returns. If it
    // is not, something stopped the rise, and the extra jump height ends.
    if (movement->velocity.y < velocity.y - 0.001f)
    {
        if (movement->velocity.y < 0.0f)
            movement->velocity.y = velocity.y;
        else
            jumping->holdingJumpButton = false;
    }

    // The move met no ground, so a fall begins. A jump does not come through here, since it has
    // already cleared grounded and added the platform's velocity itself.
    if (grounded && !IsGroundedTest())
    {
        grounded = false;
        if (TransfersOnJump(movingPlatform))
        {
            movement->frameVelocity = movingPlatform->platformVelocity;
            movement->velocity = Add(movement->velocity, movingPlatform->platformVelocity);
        }
        get_gameObject()->SendMessage(MotorText("OnFall"), nullptr, SendMessageOptions::DontRequireReceiver);
        // Takes back the push towards the ground, which would otherwise appear as a sudden drop at
        // the edge.
        tr->set_position(Add(tr->get_position(), Mul(kMotorUp, pushDownOffset)));
    }
    else if (!grounded && IsGroundedTest())
    {
        // Landing. Ending the jump here stops the held button from giving more height.
        grounded = true;
        jumping->jumping = false;
        // The character's velocity still contains what it had relative to the world, so the
        // platform's share has to come off. The text must match the name registered for the
        // method.
        StartCoroutineByName(MotorText("SubtractNewPlatformVelocity"), nullptr);
        get_gameObject()->SendMessage(MotorText("OnLand"), nullptr, SendMessageOptions::DontRequireReceiver);
    }

    // Tested again because the ground state and the platform may have changed during the step.
    // What is stored here is the starting point for the next step's platform motion.
    if (MoveWithPlatform())
    {
        // The centre of the capsule's lower sphere, as a height from the character's origin: a
        // centre at 0, height 2 and radius 0.5 give -0.5.
        const float bottom = controller->get_center().y - controller->get_height() * 0.5f + controller->get_radius();
        movingPlatform->activeGlobalPoint = Add(tr->get_position(), Mul(kMotorUp, bottom));
        movingPlatform->activeLocalPoint = movingPlatform->activePlatform->InverseTransformPoint(movingPlatform->activeGlobalPoint);
        movingPlatform->activeGlobalRotation = tr->get_rotation();
        movingPlatform->activeLocalRotation =
            Mul(Quaternion::Inverse(movingPlatform->activePlatform->get_rotation()), movingPlatform->activeGlobalRotation);
    }
}

// The platform's speed is measured before the character moves, so a jump in this step gets a
// current value. This part also runs when the character itself is moved from Update.
void CharacterMotor::FixedUpdate()
{
    if (movingPlatform->enabled)
    {
        if (movingPlatform->activePlatform != nullptr)
        {
            Matrix4x4 current = movingPlatform->activePlatform->get_localToWorldMatrix();
            const float dt = Time::get_deltaTime();
            // A frame without time keeps the last measured speed rather than
            // dividing by nothing.
            if (!movingPlatform->newPlatform && dt > 0.0f)
            {
                // The same local point through the new and the old matrix gives the speed at the
                // character's place, so a turning platform counts too. A shift of 0.1 in 0.02 s is
                // a speed of 5.
                const Vector3 now = current.MultiplyPoint3x4(movingPlatform->activeLocalPoint);
                const Vector3 before = movingPlatform->lastMatrix.MultiplyPoint3x4(movingPlatform->activeLocalPoint);
                movingPlatform->platformVelocity = Vector3::op_Division(Sub(now, before), dt);
            }
            // Stored on every pass, including the first on a new platform, which measures nothing
            // but gives the next pass its basis.
            movingPlatform->lastMatrix = current;
            movingPlatform->newPlatform = false;
        }
        else
            movingPlatform->platformVelocity = Vector3::get_zero();
    }
    if (useFixedUpdate)
        UpdateFunction();
}

void CharacterMotor::Update()
{
    if (!useFixedUpdate)
        UpdateFunction();
}

// Steers the horizontal velocity towards the wish from input, by no more than the acceleration
// allows. The vertical part is left to ApplyGravityAndJumping.
Vector3 CharacterMotor::ApplyInputVelocityChange(Vector3 velocity)
{
    if (!canControl)
        inputMoveDirection = Vector3::get_zero();
    Vector3 desired;
    if (grounded && TooSteep())
    {
        // The horizontal part of the ground normal points downhill. Input is split into a part
        // along it and a part across it, each with its own weight.
        const Vector3 d = Vector3::Normalize(Vector3{groundNormal.x, 0.0f, groundNormal.z});
        const Vector3 p = Vector3::Project(inputMoveDirection, d);
        desired = Add(Add(d, Mul(p, sliding->speedControl)), Mul(Sub(inputMoveDirection, p), sliding->sidewaysControl));
        // With the default values, input straight uphill slows the slide to (1 - 0.4) * 15 = 9,
        // and input downhill raises it to 1.4 * 15 = 21.
        desired = Mul(desired, sliding->slidingSpeed);
    }
    else
        desired = GetDesiredHorizontalVelocity();

    // The speed taken over from the platform stays part of the wish, so steering in the air does
    // not brake it away.
    if (movingPlatform->enabled && movingPlatform->movementTransfer == MovementTransferOnJump::PermaTransfer)
    {
        desired = Add(desired, movement->frameVelocity);
        desired.y = 0.0f;
    }
    // On the ground the wish is tilted along the surface. In the air y is zeroed, so that falling
    // speed does not use up the allowed change; the next method restores it from the movement
    // record.
    if (grounded)
        desired = AdjustGroundVelocityToNormal(desired, groundNormal);
    else
        velocity.y = 0.0f;

    // The limit for this step: 30 * 0.02 = 0.6 on the ground at the default values. A larger
    // change is shortened to that length and keeps its direction.
    const float maxChange = GetMaxAcceleration(grounded) * Time::get_deltaTime();
    Vector3 change = Sub(desired, velocity);
    if (Vector3::SqrMagnitude(change) > maxChange * maxChange)
        change = Mul(Vector3::Normalize(change), maxChange);
    // Without control in the air, the character keeps its horizontal velocity instead of being
    // braked to a stop.
    if (grounded || canControl)
        velocity = Add(velocity, change);
    // An upward part from walking uphill is removed, so that it does not lift the character off
    // the slope.
    if (grounded)
        velocity.y = Mathf::Min(velocity.y, 0.0f);
    return velocity;
}

Vector3 CharacterMotor::ApplyGravityAndJumping(Vector3 velocity)
{
    const float now = Time::get_time();
    const float dt = Time::get_deltaTime();
    // Letting go of the button ends the extra height and also discards a press that has not yet
    // led to a jump.
    if (!inputJump || !canControl)
    {
        jumping->holdingJumpButton = false;
        jumping->lastButtonDownTime = -100.0f;
    }
    // Notes the first moment of a press only, as later frames find a time that is not negative. A
    // press shortly before landing thus still counts, if held, but gets too old after 0.2 seconds.
    if (inputJump && jumping->lastButtonDownTime < 0.0f && canControl)
        jumping->lastButtonDownTime = now;

    // A grounded character gets one step's worth of gravity afresh each time, so no falling speed
    // gathers while it stands.
    if (grounded)
        velocity.y = Mathf::Min(0.0f, velocity.y) - movement->gravity * dt;
    else
    {
        // Starts from the achieved vertical speed, because the horizontal step set the y of the
        // working copy to 0.
        velocity.y = movement->velocity.y - movement->gravity * dt;
        // A jump without speed (no height or no gravity) has no boost.
        const float jumpSpeed = CalculateJumpVerticalSpeed(jumping->baseHeight);
        // While the button is held, gravity is cancelled along the jump direction for as long as
        // extraHeight takes at the starting speed. The defaults give 4.1 / 4.47, about 0.92
        // seconds, and so up to 4.1 more height in a jump straight up.
        if (jumping->jumping && jumping->holdingJumpButton && jumpSpeed > 0.0f &&
            now < jumping->lastStartTime + jumping->extraHeight / jumpSpeed)
            velocity = Add(velocity, Mul(jumping->jumpDir, movement->gravity * dt));
        velocity.y = Mathf::Max(velocity.y, -movement->maxFallSpeed);
    }

    if (grounded)
    {
        if (jumping->enabled && canControl && now - jumping->lastButtonDownTime < 0.2f)
        {
            // Clearing this now keeps UpdateFunction from pushing the character down to the ground
            // in the very step in which it jumps.
            grounded = false;
            jumping->jumping = true;
            jumping->lastStartTime = now;
            jumping->lastButtonDownTime = -100.0f;
            jumping->holdingJumpButton = true;
            // Blends between straight up at 0 and the ground normal at 1. The steep amount of 0.5
            // sends a jump from a steep slope halfway away from it.
            jumping->jumpDir = Vector3::Slerp(kMotorUp, groundNormal, TooSteep() ? jumping->steepPerpAmount : jumping->perpAmount);
            // Removes gravity and downhill speed first, so the jump has its full height whatever
            // the character was doing.
            velocity.y = 0.0f;
            velocity = Add(velocity, Mul(jumping->jumpDir, CalculateJumpVerticalSpeed(jumping->baseHeight)));
            if (TransfersOnJump(movingPlatform))
            {
                // Remembered apart from the velocity, so that PermaTransfer can go on adding it to
                // the wish in later steps.
                movement->frameVelocity = movingPlatform->platformVelocity;
                velocity = Add(velocity, movingPlatform->platformVelocity);
            }
            get_gameObject()->SendMessage(MotorText("OnJump"), nullptr, SendMessageOptions::DontRequireReceiver);
        }
        else
            jumping->holdingJumpButton = false;
    }
    return velocity;
}

// Runs for contacts during Move. Only one that faces up more than the best so far, met while
// moving down, can become the ground; walls and ceilings are passed over.
void CharacterMotor::OnControllerColliderHit(ControllerColliderHit* hit)
{
    const Vector3 normal = hit->get_normal();
    if (!(normal.y > 0.0f && normal.y > groundNormal.y && hit->get_moveDirection().y < 0.0f))
        return;
    // A contact within about 0.03 units of the last one (0.001 is the square) keeps the earlier
    // normal, which steadies the ground when the reported normal flickers at one spot. With no
    // earlier normal, the new one is used.
    if (Vector3::SqrMagnitude(Sub(hit->get_point(), movement->lastHitPoint)) > 0.001f || IsZeroVector(lastGroundNormal))
        groundNormal = normal;
    else
        groundNormal = lastGroundNormal;
    // Whatever was stood on counts as the platform. One that does not move simply measures a speed
    // of zero.
    movingPlatform->hitPlatform = ScriptNullCheck(hit->get_collider())->get_transform();
    movement->hitPoint = hit->get_point();
    // Ground contact ends the velocity carried over from a jump, so it no longer enters the wish.
    movement->frameVelocity = Vector3::get_zero();
}

// Only creates the iterator; the work happens in MoveNext, one call for each resumption. The cast
// relies on the class being registered with the enumerator interface.
IEnumeratorObject* CharacterMotor::SubtractNewPlatformVelocity()
{
    auto* steps = static_cast<CharacterMotorPlatformSteps*>(ScriptObjectNew(ScriptClassSlot<CharacterMotorPlatformSteps>::klass));
    steps->owner = this;
    return reinterpret_cast<IEnumeratorObject*>(steps);
}

// A coroutine written as a state machine, with step telling where to go on. Returning true waits
// on current, and returning false ends it. The subtraction below the switch happens once, and step
// 4 marks it as done.
bool CharacterMotorPlatformSteps::MoveNext()
{
    CharacterMotorMovingPlatform* platformRecord = owner->movingPlatform;
    current = nullptr;
    switch (step)
    {
    case 0:
        if (!TransfersOnJump(platformRecord))
            return false;
        // On a platform already known the speed has been measured, so it is subtracted at once.
        if (!platformRecord->newPlatform)
            break;
        platform = platformRecord->activePlatform;
        // Two waits are needed on a new platform: the first FixedUpdate after landing merely
        // stores its matrix, and the second can measure a speed.
        step = 1;
        current = ScriptObjectNew(ScriptClassSlot<WaitForFixedUpdate>::klass);
        return true;
    case 1:
        step = 2;
        current = ScriptObjectNew(ScriptClassSlot<WaitForFixedUpdate>::klass);
        return true;
    case 2:
        step = 3;
        // If the character still stands on the same platform, one more resumption passes before
        // the subtraction. If it has left, the speed is taken off straight away.
        if (owner->grounded && platform == platformRecord->activePlatform)
        {
            const int32_t one = 1;
            current = ScriptValueBox(ScriptGetCorlib().int32Class, &one);
            return true;
        }
        break;
    default: break;
    }
    if (step == 4)
        return false;
    step = 4;
    owner->movement->velocity = Sub(owner->movement->velocity, platformRecord->platformVelocity);
    return false;
}

float CharacterMotor::GetMaxAcceleration(bool isGrounded) { return isGrounded ? movement->maxGroundAcceleration : movement->maxAirAcceleration; }

// The speed that just reaches a height under gravity, the root of 2 * height * gravity. Height 1
// and gravity 10 give about 4.47.
float CharacterMotor::CalculateJumpVerticalSpeed(float targetJumpHeight)
{
    // No height (or no gravity) gives no jump rather than the root of a
    // negative number.
    const float product = 2.0f * targetJumpHeight * movement->gravity;
    return product > 0.0f ? std::sqrt(product) : 0.0f;
}

bool CharacterMotor::IsJumping() { return jumping->jumping; }

// Being on steep ground is not enough: the character must also be grounded and sliding enabled.
bool CharacterMotor::IsSliding() { return grounded && sliding->enabled && TooSteep(); }

// The flags are those of the latest Move, so the answer holds until the next step.
bool CharacterMotor::IsTouchingCeiling() { return (int32_t(movement->collisionFlags) & int32_t(CollisionFlags::CollidedAbove)) != 0; }

bool CharacterMotor::IsGrounded() { return grounded; }

// The y of a unit normal is the cosine of the slope, so no angle is needed. With a limit of 45
// degrees the bound is about 0.707, and a 60 degree slope, at 0.5, is too steep. A zero normal
// also passes, which is why callers check grounded as well.
bool CharacterMotor::TooSteep() { return groundNormal.y <= std::cos(ScriptNullCheck(controller)->get_slopeLimit() * 0.0174533f); }

Vector3 CharacterMotor::GetDirection() { return inputMoveDirection; }

void CharacterMotor::SetControllable(bool controllable) { canControl = controllable; }

float CharacterMotor::MaxSpeedInDirection(Vector3 desiredMovementDirection)
{
    // The ellipse with the sideways speed on x and the forward or backward
    // speed on z, in its closed form for the unit direction: 1 / sqrt((x /
    // sideways)^2 + (z / along)^2). A direction with a part along an axis
    // whose speed is 0 gets 0, where the ratio of the two speeds would not
    // be a number.
    const float length = std::sqrt(desiredMovementDirection.x * desiredMovementDirection.x + desiredMovementDirection.z * desiredMovementDirection.z);
    // Written as a negated test so that a length that is not a number also gives 0.
    if (!(length > 0.0f))
        return 0.0f;
    const float x = desiredMovementDirection.x / length, z = desiredMovementDirection.z / length;
    const float along = z > 0.0f ? movement->maxForwardSpeed : movement->maxBackwardsSpeed;
    const float sideways = movement->maxSidewaysSpeed;
    if ((x != 0.0f && !(sideways > 0.0f)) || (z != 0.0f && !(along > 0.0f)))
        return 0.0f;
    // For the direction (0.6, 0.8) with a sideways speed of 5 and a forward speed of 10, the parts
    // are 0.12 and 0.08, and the result is about 6.93. Unused axes are skipped, so a zero speed
    // there is not divided by.
    const float tx = x != 0.0f ? x / sideways : 0.0f, tz = z != 0.0f ? z / along : 0.0f;
    const float sum = tx * tx + tz * tz;
    return sum > 0.0f && std::isfinite(sum) ? 1.0f / std::sqrt(sum) : 0.0f;
}

// Leaving the ground makes the next step take the given vertical speed as it is, without the push
// downwards. Velocity inherited from a platform is dropped. The message asks for a receiver,
// unlike those for jumping, falling and landing.
void CharacterMotor::SetVelocity(Vector3 velocity)
{
    grounded = false;
    movement->velocity = velocity;
    movement->frameVelocity = Vector3::get_zero();
    get_gameObject()->SendMessage(MotorText("OnExternalVelocity"), nullptr, SendMessageOptions::RequireReceiver);
}

// PermaLocked carries the character along in the air as well; the other modes need it to be
// grounded.
bool CharacterMotor::MoveWithPlatform()
{
    return movingPlatform->enabled &&
           (grounded || movingPlatform->movementTransfer == MovementTransferOnJump::PermaLocked) &&
           movingPlatform->activePlatform != nullptr;
}

// Relies on the normal being zeroed before Move, so it answers for the latest move, while grounded
// still holds the earlier state until UpdateFunction compares the two.
bool CharacterMotor::IsGroundedTest() { return groundNormal.y > 0.01f; }

// The speed limit depends on the direction relative to the character, so input is turned into
// local space and back. The limit ignores the input's length, which then scales the result: input
// of length 0.5 gives half the speed.
Vector3 CharacterMotor::GetDesiredHorizontalVelocity()
{
    Vector3 local = tr->InverseTransformDirection(inputMoveDirection);
    float maxSpeed = MaxSpeedInDirection(local);
    if (grounded)
    {
        // Rounding can leave the normalised y a hair past 1, where the
        // arc sine has no value.
        const float slope = std::asin(Mathf::Clamp(Vector3::Normalize(movement->velocity).y, -1.0f, 1.0f)) * 57.29578f;
        // The slope comes from the direction of the last achieved velocity, positive uphill, and
        // is looked up in the curve in degrees.
        maxSpeed *= movement->slopeSpeedMultiplier->Evaluate(slope);
    }
    return tr->TransformDirection(Mul(local, maxSpeed));
}

// The first product points sideways, and crossing it with the normal gives the direction of travel
// within the surface. The length is put back afterwards, so speed along a slope equals speed on
// the level, and flat ground returns the input unchanged.
Vector3 CharacterMotor::AdjustGroundVelocityToNormal(Vector3 hVelocity, Vector3 normal)
{
    const Vector3 sideways = Vector3::Cross(kMotorUp, hVelocity);
    return Mul(Vector3::Normalize(Vector3::Cross(sideways, normal)), Vector3::Magnitude(hVelocity));
}

// Must run before a motor is created, as the constructors allocate through the class slots filled
// here. MonoBehaviour's slot must be set even earlier.
void RegisterCharacterMotor(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClass* object = ScriptGetCorlib().objectClass;
    constexpr uint32_t kRecord = kScriptClassPublic | kScriptClassSerializable;
    // Other scripts may read and write these fields, but they are not saved. kHidden is for those
    // meant for the motor alone.
    constexpr uint32_t kRuntime = kScriptFieldPublic | kScriptFieldNotSerialized;
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kPrivate = kScriptMethodPrivate;

    ScriptRegisterEnum<MovementTransferOnJump>(image, "", "MovementTransferOnJump",
        {{"None", MovementTransferOnJump::None}, {"InitTransfer", MovementTransferOnJump::InitTransfer},
            {"PermaTransfer", MovementTransferOnJump::PermaTransfer}, {"PermaLocked", MovementTransferOnJump::PermaLocked}});

    ScriptClassBuilder<CharacterMotorMovement>(image, "", "CharacterMotorMovement", object, kRecord)
        .Field("maxForwardSpeed", &CharacterMotorMovement::maxForwardSpeed)
        .Field("maxSidewaysSpeed", &CharacterMotorMovement::maxSidewaysSpeed)
        .Field("maxBackwardsSpeed", &CharacterMotorMovement::maxBackwardsSpeed)
        .Field("slopeSpeedMultiplier", &CharacterMotorMovement::slopeSpeedMultiplier)
        .Field("maxGroundAcceleration", &CharacterMotorMovement::maxGroundAcceleration)
        .Field("maxAirAcceleration", &CharacterMotorMovement::maxAirAcceleration)
        .Field("gravity", &CharacterMotorMovement::gravity)
        .Field("maxFallSpeed", &CharacterMotorMovement::maxFallSpeed)
        .Field("collisionFlags", &CharacterMotorMovement::collisionFlags, kRuntime)
        .Field("velocity", &CharacterMotorMovement::velocity, kRuntime)
        .Field("frameVelocity", &CharacterMotorMovement::frameVelocity, kRuntime)
        .Field("hitPoint", &CharacterMotorMovement::hitPoint, kRuntime)
        .Field("lastHitPoint", &CharacterMotorMovement::lastHitPoint, kRuntime)
        .Method<&CharacterMotorMovement::Construct>(".ctor");
    ScriptClassBuilder<CharacterMotorJumping>(image, "", "CharacterMotorJumping", object, kRecord)
        .Field("enabled", &CharacterMotorJumping::enabled)
        .Field("baseHeight", &CharacterMotorJumping::baseHeight)
        .Field("extraHeight", &CharacterMotorJumping::extraHeight)
        .Field("perpAmount", &CharacterMotorJumping::perpAmount)
        .Field("steepPerpAmount", &CharacterMotorJumping::steepPerpAmount)
        .Field("jumping", &CharacterMotorJumping::jumping, kRuntime)
        .Field("holdingJumpButton", &CharacterMotorJumping::holdingJumpButton, kRuntime)
        .Field("lastStartTime", &CharacterMotorJumping::lastStartTime, kRuntime)
        .Field("lastButtonDownTime", &CharacterMotorJumping::lastButtonDownTime, kRuntime)
        .Field("jumpDir", &CharacterMotorJumping::jumpDir, kRuntime)
        .Method<&CharacterMotorJumping::Construct>(".ctor");
    ScriptClassBuilder<CharacterMotorMovingPlatform>(image, "", "CharacterMotorMovingPlatform", object, kRecord)
        .Field("enabled", &CharacterMotorMovingPlatform::enabled)
        .Field("movementTransfer", &CharacterMotorMovingPlatform::movementTransfer)
        .Field("hitPlatform", &CharacterMotorMovingPlatform::hitPlatform, kRuntime)
        .Field("activePlatform", &CharacterMotorMovingPlatform::activePlatform, kRuntime)
        .Field("activeLocalPoint", &CharacterMotorMovingPlatform::activeLocalPoint, kRuntime)
        .Field("activeGlobalPoint", &CharacterMotorMovingPlatform::activeGlobalPoint, kRuntime)
        .Field("activeLocalRotation", &CharacterMotorMovingPlatform::activeLocalRotation, kRuntime)
        .Field("activeGlobalRotation", &CharacterMotorMovingPlatform::activeGlobalRotation, kRuntime)
        .Field("lastMatrix", &CharacterMotorMovingPlatform::lastMatrix, kRuntime)
        .Field("platformVelocity", &CharacterMotorMovingPlatform::platformVelocity, kRuntime)
        .Field("newPlatform", &CharacterMotorMovingPlatform::newPlatform, kRuntime)
        .Method<&CharacterMotorMovingPlatform::Construct>(".ctor");
    ScriptClassBuilder<CharacterMotorSliding>(image, "", "CharacterMotorSliding", object, kRecord)
        .Field("enabled", &CharacterMotorSliding::enabled)
        .Field("slidingSpeed", &CharacterMotorSliding::slidingSpeed)
        .Field("sidewaysControl", &CharacterMotorSliding::sidewaysControl)
        .Field("speedControl", &CharacterMotorSliding::speedControl)
        .Method<&CharacterMotorSliding::Construct>(".ctor");

    // The iterator's fields are registered as well, among them the references to the motor and the
    // platform that it holds between waits. The interface entry lets the runtime treat it as a
    // coroutine.
    ScriptClassBuilder<CharacterMotorPlatformSteps>(image, "", "CharacterMotor/SubtractNewPlatformVelocityIterator", object, kScriptClassSealed)
        .Field("owner", &CharacterMotorPlatformSteps::owner, kScriptFieldPrivate)
        .Field("platform", &CharacterMotorPlatformSteps::platform, kScriptFieldPrivate)
        .Field("step", &CharacterMotorPlatformSteps::step, kScriptFieldPrivate)
        .Field("current", &CharacterMotorPlatformSteps::current, kScriptFieldPrivate)
        .Method<&CharacterMotorPlatformSteps::MoveNext>("MoveNext", kOverridable)
        .Method<&CharacterMotorPlatformSteps::get_Current>("get_Current", kOverridable)
        .Interface(ScriptGetCorlib().enumeratorInterface);

    // The required CharacterController is what Awake looks up and each step moves. Input reaches
    // the motor through inputMoveDirection and inputJump, which other scripts set and which are
    // not saved.
    ScriptClassBuilder<CharacterMotor>(image, "", "CharacterMotor", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<TevloEngine::CharacterController>))
        .Record(AddComponentMenuRecord("Character/Character Motor"))
        .Field("canControl", &CharacterMotor::canControl)
        .Field("useFixedUpdate", &CharacterMotor::useFixedUpdate)
        .Field("inputMoveDirection", &CharacterMotor::inputMoveDirection, kRuntime)
        .Field("inputJump", &CharacterMotor::inputJump, kRuntime)
        .Field("movement", &CharacterMotor::movement)
        .Field("jumping", &CharacterMotor::jumping)
        .Field("movingPlatform", &CharacterMotor::movingPlatform)
        .Field("sliding", &CharacterMotor::sliding)
        .Field("grounded", &CharacterMotor::grounded, kRuntime)
        .Field("groundNormal", &CharacterMotor::groundNormal, kRuntime)
        .Field("lastGroundNormal", &CharacterMotor::lastGroundNormal, kHidden)
        .Field("tr", &CharacterMotor::tr, kHidden)
        .Field("controller", &CharacterMotor::controller, kHidden)
        .Method<&CharacterMotor::Construct>(".ctor")
        .Method<&CharacterMotor::Awake>("Awake", kOverridable)
        .Method<&CharacterMotor::FixedUpdate>("FixedUpdate", kOverridable)
        .Method<&CharacterMotor::Update>("Update", kOverridable)
        .Method<&CharacterMotor::OnControllerColliderHit>("OnControllerColliderHit", kOverridable)
        .Method<&CharacterMotor::GetMaxAcceleration>("GetMaxAcceleration", kOverridable)
        .Method<&CharacterMotor::CalculateJumpVerticalSpeed>("CalculateJumpVerticalSpeed", kOverridable)
        .Method<&CharacterMotor::IsJumping>("IsJumping", kOverridable)
        .Method<&CharacterMotor::IsSliding>("IsSliding", kOverridable)
        .Method<&CharacterMotor::IsTouchingCeiling>("IsTouchingCeiling", kOverridable)
        .Method<&CharacterMotor::IsGrounded>("IsGrounded", kOverridable)
        .Method<&CharacterMotor::TooSteep>("TooSteep", kOverridable)
        .Method<&CharacterMotor::GetDirection>("GetDirection", kOverridable)
        .Method<&CharacterMotor::SetControllable>("SetControllable", kOverridable)
        .Method<&CharacterMotor::MaxSpeedInDirection>("MaxSpeedInDirection", kOverridable)
        .Method<&CharacterMotor::SetVelocity>("SetVelocity", kOverridable)
        .Method<&CharacterMotor::Main>("Main", kOverridable)
        .Method<&CharacterMotor::UpdateFunction>("UpdateFunction", kPrivate)
        .Method<&CharacterMotor::ApplyInputVelocityChange>("ApplyInputVelocityChange", kPrivate)
        .Method<&CharacterMotor::ApplyGravityAndJumping>("ApplyGravityAndJumping", kPrivate)
        .Method<&CharacterMotor::MoveWithPlatform>("MoveWithPlatform", kPrivate)
        .Method<&CharacterMotor::IsGroundedTest>("IsGroundedTest", kPrivate)
        .Method<&CharacterMotor::SubtractNewPlatformVelocity>("SubtractNewPlatformVelocity", kPrivate)
        .Method<&CharacterMotor::GetDesiredHorizontalVelocity>("GetDesiredHorizontalVelocity", kPrivate)
        .Method<&CharacterMotor::AdjustGroundVelocityToNormal>("AdjustGroundVelocityToNormal", kPrivate);
}
