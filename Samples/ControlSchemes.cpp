/*
 * Drives a character from on-screen joysticks in four different schemes, rolls a ball by tilting
 * the device, and registers all five components with the script runtime. In the character schemes
 * Start caches the transform and controller, and Update turns the stick into a horizontal speed,
 * adds a jump or a fall, and moves the controller once. The velocity field holds only the jump and
 * fall part between frames; the stick's part is worked out anew in each Update. Shared helpers do
 * the start, move and shutdown, so a change there reaches all four schemes. Start has to run
 * before Update, which uses the cached pointers.
 */
#include "Samples/ControlSchemes.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Samples/Joystick.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
// The shared start: the own transform and controller, placed at
// "PlayerSpawn" when the scene has one.
void StartScheme(MonoBehaviour* self, Transform*& thisTransform, TevloEngine::CharacterController*& character)
{
    // Both parameters are references to the component's own fields, so these assignments are what
    // Update later relies on.
    thisTransform = self->get_transform();
    character = self->get_gameObject()->GetComponent<TevloEngine::CharacterController>();
    GameObject* spawn = GameObject::Find(ScriptStringNew("PlayerSpawn"));
    // Without a spawn object the character stays where the scene placed it.
    if (Object::op_Implicit(spawn))
        thisTransform->set_position(spawn->get_transform()->get_position());
}

// The shared end of an update: the scheme's velocity and gravity over the
// frame; on the ground the velocity stops.
void MoveScheme(TevloEngine::CharacterController* character, Vector3 movement, Vector3& velocity)
{
    // The sum is in units per second until it is multiplied by the frame time. Gravity goes in
    // here as a constant downward speed, which also presses a standing character onto the ground
    // so that the controller keeps reporting contact. A jump therefore rises only while velocity.y
    // is larger than gravity: with 16 against -10 the character climbs at 6, or 0.12 units in a
    // frame of 0.02 s.
    movement = Add(movement, velocity);
    movement = Add(movement, Physics::get_gravity());
    movement = Mul(movement, Time::get_deltaTime());
    ScriptNullCheck(character)->Move(movement);
    // Read after Move, so it tells of the step just made. A jump that has left the ground keeps
    // its velocity; a landing clears both the fall and the sideways carry.
    if (character->get_isGrounded())
        velocity = Vector3::get_zero();
}

void Jump(TevloEngine::CharacterController* character, Vector3& velocity, float jumpSpeed)
{
    // Takes over the speed the controller really had, so the run-up carries on through the air.
    // The stick's own movement is still added on top: a run at 4 with the stick held and a
    // multiplier of 0.25 gives 4 + 1 = 5 in flight.
    velocity = character->get_velocity();
    velocity.y = jumpSpeed;
}

void FallInAir(Vector3& movement, Vector3& velocity, float inAirMultiplier)
{
    // This part builds up from frame to frame, unlike the constant gravity in MoveScheme. With
    // gravity -10 and a frame of 0.02 s, a velocity.y of 16 drops to 15.8. It has to run before
    // MoveScheme, which uses the result.
    velocity.y += Physics::get_gravity().y * Time::get_deltaTime();
    movement.x *= inAirMultiplier;
    movement.z *= inAirMultiplier;
}

Vector3 Flattened(Vector3 v)
{
    // Dropping the height before normalizing keeps the full speed along the ground even when the
    // camera looks down: (3, 5, 4) becomes (0.6, 0, 0.8). The caller then scales the unit vector
    // by its speed.
    v.y = 0.0f;
    return Vector3::Normalize(v);
}

// Both joysticks off (the second only when set, unless it is required),
// then the scheme itself.
void EndScheme(MonoBehaviour* self, Joystick* first, Joystick* second, bool secondRequired)
{
    ScriptNullCheck(first)->Disable();
    // A scheme that can work without its second pad passes false, and an unset pad is then
    // skipped.
    if (secondRequired || Object::op_Implicit(second))
        ScriptNullCheck(second)->Disable();
    self->set_enabled(false);
}
} // namespace

void CameraRelativeControl::Construct()
{
    MonoBehaviour::Construct();
    speed = 5.0f;
    jumpSpeed = 8.0f;
    inAirMultiplier = 0.25f;
    // Degrees per second for one unit of stick position, x for turning sideways and y for looking
    // up and down.
    rotationSpeed = Vector2{50.0f, 25.0f};
    canJump = true;
}

void CameraRelativeControl::Start() { StartScheme(this, thisTransform, character); }

void CameraRelativeControl::OnEndGame() { EndScheme(this, moveJoystick, rotateJoystick, true); }

void CameraRelativeControl::FaceMovementDirection()
{
    // Uses the speed the controller reached and not the stick, so the character faces the way it
    // really moved. Update calls this after MoveScheme, which makes it the current frame's
    // movement, and after the null check on character.
    Vector3 horizontal = character->get_velocity();
    horizontal.y = 0.0f;
    // Below this speed the old facing stays, so a character that stops does not swing round on a
    // tiny leftover movement.
    if (Vector3::Magnitude(horizontal) > 0.1f)
        thisTransform->set_forward(Vector3::Normalize(horizontal));
}

void CameraRelativeControl::Update()
{
    const Vector2 stick = ScriptNullCheck(moveJoystick)->position;
    Vector3 movement = ScriptNullCheck(cameraTransform)->TransformDirection(Vector3{stick.x, 0.0f, stick.y});
    // The larger stick axis sets the speed, not the stick's length: (0.6, 0.8) at speed 5 gives 4,
    // and (0.7, 0.7) gives 3.5.
    movement = Mul(Flattened(movement), speed * Mathf::Max(std::fabs(stick.x), std::fabs(stick.y)));
    Joystick* rotate = ScriptNullCheck(rotateJoystick);
    if (ScriptNullCheck(character)->get_isGrounded())
    {
        // The latch is set again only on the ground with the finger up. Without it a tap count
        // that stays at 2 under a resting finger would start a new jump at each landing. The test
        // reads the finger's state, so a finger lifted in mid-air and still up at landing counts
        // as well.
        if (!rotate->IsFingerDown())
            canJump = true;
        if (canJump && rotate->tapCount == 2)
        {
            Jump(character, velocity, jumpSpeed);
            canJump = false;
        }
    }
    else
        FallInAir(movement, velocity, inAirMultiplier);
    MoveScheme(character, movement, velocity);
    FaceMovementDirection();
    const float dt = Time::get_deltaTime();
    // A stick at (1, 0.5) with speeds (50, 25) and a frame of 0.02 s gives 1 degree sideways and
    // 0.25 degrees of pitch.
    const Vector2 turn{rotate->position.x * rotationSpeed.x * dt, rotate->position.y * rotationSpeed.y * dt};
    Transform* pivot = ScriptNullCheck(cameraPivot);
    // Turning sideways about the world's vertical axis keeps the horizon level; about the pivot's
    // own axis it would roll the view once the pivot is pitched. The pitch below then uses the
    // pivot's own sideways axis.
    pivot->Rotate(0.0f, turn.x, 0.0f, Space::World);
    pivot->Rotate(turn.y, 0.0f, 0.0f);
}

void FirstPersonControl::Construct()
{
    MonoBehaviour::Construct();
    forwardSpeed = 4.0f;
    backwardSpeed = 1.0f;
    sidestepSpeed = 1.0f;
    jumpSpeed = 8.0f;
    inAirMultiplier = 0.25f;
    rotationSpeed = Vector2{50.0f, 25.0f};
    // Between the two pitch thresholds, 0.4 and 0.6, lies a band in which the view does not pitch.
    // Keep the negative one below the positive one, or the band disappears.
    tiltPositiveYAxis = 0.6f;
    tiltNegativeYAxis = 0.4f;
    tiltXAxisMinimum = 0.1f;
    canJump = true;
}

void FirstPersonControl::Start() { StartScheme(this, thisTransform, character); }

// The rotate pad is optional in this scheme, because Update falls back on tilting the device.
void FirstPersonControl::OnEndGame() { EndScheme(this, moveTouchPad, rotateTouchPad, false); }

// Turns a device acceleration into a pad-like pair, x for turning and y for pitch, so that the
// caller can scale both sources with the same rotation speeds. Past a threshold the value grows in
// proportion, starting from 0 at the threshold itself, so the view does not jerk when the tilt
// crosses it.
Vector2 TiltTurn(Vector3 a, float positiveY, float negativeY, float xMinimum)
{
    // A threshold of 0 or 1 leaves no range to scale the tilt over: that
    // rule turns nothing rather than dividing by zero.
    Vector2 turn{};
    // The pitch is read only while both of these axes are negative; in any other pose turn.y stays
    // 0.
    if (a.z < 0.0f && a.x < 0.0f)
    {
        // With thresholds 0.6 and 0.4, a side of 0.8 gives 0.2 / 0.4 = 0.5, a side of 0.1 gives
        // -0.3 / 0.4 = -0.75, and 0.5 falls between them and gives 0.
        const float side = std::fabs(a.x);
        if (side >= positiveY)
            turn.y = 1.0f - positiveY != 0.0f ? (side - positiveY) / (1.0f - positiveY) : 0.0f;
        else if (side <= negativeY)
            turn.y = negativeY != 0.0f ? -(negativeY - side) / negativeY : 0.0f;
    }
    if (std::fabs(a.y) >= xMinimum)
        turn.x = 1.0f - xMinimum != 0.0f ? -(a.y - xMinimum) / (1.0f - xMinimum) : 0.0f;
    return turn;
}

void FirstPersonControl::Update()
{
    const Vector2 pad = ScriptNullCheck(moveTouchPad)->position;
    Vector3 movement = Flattened(thisTransform->TransformDirection(Vector3{pad.x, 0.0f, pad.y}));
    // The stronger axis picks the speed, while the direction stays diagonal. With the default
    // speeds a pad at (0.3, 0.8) moves at 4 * 0.8 = 3.2 and one at (0.3, -0.8) at 1 * 0.8 = 0.8.
    // Equal axes count as a sidestep.
    if (std::fabs(pad.y) > std::fabs(pad.x))
        movement = Mul(movement, (pad.y > 0.0f ? forwardSpeed : backwardSpeed) * std::fabs(pad.y));
    else
        movement = Mul(movement, sidestepSpeed * std::fabs(pad.x));
    const bool hasRotatePad = Object::op_Implicit(rotateTouchPad);
    if (ScriptNullCheck(character)->get_isGrounded())
    {
        // Without a rotate pad the move pad takes the double tap too. Its null check has already
        // been made at the top of Update.
        Joystick* jumpPad = hasRotatePad ? rotateTouchPad : moveTouchPad;
        if (!jumpPad->IsFingerDown())
            canJump = true;
        // Accepts further taps after the second; the latch still holds this to one jump until the
        // finger is lifted.
        if (canJump && jumpPad->tapCount >= 2)
        {
            canJump = false;
            Jump(character, velocity, jumpSpeed);
        }
    }
    else
        FallInAir(movement, velocity, inAirMultiplier);
    MoveScheme(character, movement, velocity);
    // Turning is for the ground only. The state is the one after this frame's move, so the frame
    // that takes off does not turn either.
    if (!character->get_isGrounded())
        return;
    Vector2 turn = hasRotatePad ? rotateTouchPad->position
                                : TiltTurn(Input::get_acceleration(), tiltPositiveYAxis, tiltNegativeYAxis, tiltXAxisMinimum);
    const float dt = Time::get_deltaTime();
    turn = Vector2{turn.x * rotationSpeed.x * dt, turn.y * rotationSpeed.y * dt};
    // The sideways turn goes to the character itself, since the next Update takes its walking
    // direction from this transform. The pitch goes to the camera pivot alone, so looking up or
    // down does not tilt the character.
    thisTransform->Rotate(0.0f, turn.x, 0.0f, Space::World);
    ScriptNullCheck(cameraPivot)->Rotate(-turn.y, 0.0f, 0.0f);
}

void PlayerRelativeControl::Construct()
{
    MonoBehaviour::Construct();
    forwardSpeed = 4.0f;
    backwardSpeed = 1.0f;
    sidestepSpeed = 1.0f;
    jumpSpeed = 8.0f;
    inAirMultiplier = 0.25f;
    rotationSpeed = Vector2{50.0f, 25.0f};
}

void PlayerRelativeControl::Start() { StartScheme(this, thisTransform, character); }

void PlayerRelativeControl::OnEndGame() { EndScheme(this, moveJoystick, rotateJoystick, true); }

void PlayerRelativeControl::Update()
{
    const Vector2 stick = ScriptNullCheck(moveJoystick)->position;
    Vector3 movement = Flattened(thisTransform->TransformDirection(Vector3{stick.x, 0.0f, stick.y}));
    // Offset the camera pivot should drift to, in its parent's space. It starts at zero, so
    // walking forward brings the pivot back to the centre.
    Vector3 cameraTarget{};
    if (std::fabs(stick.y) > std::fabs(stick.x))
    {
        if (stick.y > 0.0f)
            movement = Mul(movement, forwardSpeed * std::fabs(stick.y));
        else
        {
            movement = Mul(movement, backwardSpeed * std::fabs(stick.y));
            // The stick is negative or zero here, so the pivot moves back: -0.8 gives -0.6.
            cameraTarget.z = stick.y * 0.75f;
        }
    }
    else
    {
        movement = Mul(movement, sidestepSpeed * std::fabs(stick.x));
        // Shifts the pivot against the sidestep: 0.8 to the right gives -0.4.
        cameraTarget.x = stick.x * -0.5f;
    }
    Joystick* rotate = ScriptNullCheck(rotateJoystick);
    if (ScriptNullCheck(character)->get_isGrounded())
    {
        // No latch: every frame of a double tap jumps.
        if (rotate->tapCount == 2)
            Jump(character, velocity, jumpSpeed);
    }
    else
    {
        // In the air this replaces the z target set above, -2 for a jump speed of 8, while a
        // sideways offset stays in force.
        cameraTarget.z = -jumpSpeed * 0.25f;
        FallInAir(movement, velocity, inAirMultiplier);
    }
    MoveScheme(character, movement, velocity);
    Transform* pivot = ScriptNullCheck(cameraPivot);
    Vector3 local = pivot->get_localPosition();
    // The smoothing keeps its current rate in cameraVelocity, which therefore has to last between
    // frames and needs its own component for each axis. The height is written back as it was read.
    local.x = Mathf::SmoothDampShort(local.x, cameraTarget.x, &cameraVelocity.x, 0.3f);
    local.z = Mathf::SmoothDampShort(local.z, cameraTarget.z, &cameraVelocity.z, 0.5f);
    pivot->set_localPosition(local);
    // The check comes after the smoothing, so the pivot keeps drifting in flight and only the
    // turning stops.
    if (!character->get_isGrounded())
        return;
    const float dt = Time::get_deltaTime();
    const Vector2 turn{rotate->position.x * rotationSpeed.x * dt, rotate->position.y * rotationSpeed.y * dt};
    thisTransform->Rotate(0.0f, turn.x, 0.0f, Space::World);
    pivot->Rotate(turn.y, 0.0f, 0.0f);
}

void SidescrollControl::Construct()
{
    MonoBehaviour::Construct();
    forwardSpeed = 4.0f;
    backwardSpeed = 4.0f;
    jumpSpeed = 16.0f;
    inAirMultiplier = 0.25f;
    canJump = true;
}

void SidescrollControl::Start() { StartScheme(this, thisTransform, character); }

void SidescrollControl::OnEndGame() { EndScheme(this, moveTouchPad, jumpTouchPad, true); }

void SidescrollControl::Update()
{
    const float x = ScriptNullCheck(moveTouchPad)->position.x;
    // Moves along the fixed world axis, whatever way the character faces, so nothing needs
    // flattening. The sign of x gives the direction: -0.5 with a backward speed of 4 gives -2, a
    // move to the left.
    Vector3 movement = Mul(Vector3::get_right(), (x > 0.0f ? forwardSpeed : backwardSpeed) * x);
    Joystick* jumpPad = ScriptNullCheck(jumpTouchPad);
    if (ScriptNullCheck(character)->get_isGrounded())
    {
        // Here a plain press jumps, without a double tap. The finger has to be seen up on the
        // ground first, so holding the pad gives one jump and not one at each landing.
        if (!jumpPad->IsFingerDown())
            canJump = true;
        if (canJump && jumpPad->IsFingerDown())
        {
            canJump = false;
            Jump(character, velocity, jumpSpeed);
        }
    }
    else
    {
        // Does the work of FallInAir for one axis, as the movement has no z part to weaken.
        velocity.y += Physics::get_gravity().y * Time::get_deltaTime();
        movement.x *= inAirMultiplier;
    }
    MoveScheme(character, movement, velocity);
}

void RollABall::Start()
{
    Collider* collider = get_gameObject()->GetComponent<Collider>();
    // The extents are half the size of the bounds, so x is the ball's radius and this is its
    // circumference: 0.5 gives about 3.14. It is measured once, so a later change of size does not
    // alter the spin.
    circ = 6.2831855f * ScriptNullCheck(collider)->get_bounds().get_extents().x;
    // Gives the first LateUpdate a real starting point; otherwise the ball would spin for the
    // whole distance from the field's initial value.
    previousPosition = get_transform()->get_position();
}

void RollABall::Update()
{
    const Vector3 a = Input::get_acceleration();
    // Maps the device's axes onto the ground plane. The y part is not written here, so a value set
    // in that field goes into the force as well.
    tilt.x = -a.y;
    tilt.z = a.x;
    ScriptNullCheck(get_rigidbody())->AddForce(Mul(tilt, speed * Time::get_deltaTime()));
}

void RollABall::LateUpdate()
{
    Transform* own = get_transform();
    // Spins the ball by the distance it really covered, so that it looks as if it rolls. One
    // circumference makes 360 degrees; with a radius of 0.5, a step of 0.1 along x turns it about
    // 11.5 degrees around negative z. Height is left out, so a falling ball does not spin from the
    // fall.
    const Vector3 d = Sub(own->get_position(), previousPosition);
    // A ball without width (circ 0) has nothing to spin by.
    if (circ != 0.0f)
        own->Rotate(Mul(Vector3{d.z, 0.0f, -d.x}, 360.0f / circ), Space::World);
    // Has to come last and also runs for a ball without width, so that the next difference covers
    // one frame only.
    previousPosition = own->get_position();
}

void RegisterControlSchemes(ScriptImage* image)
{
    // Read when this function runs, so the base class has to be registered before it.
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // Marks working state that Start and Update fill in, which is kept out of the saved data.
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;
    // Called anew for each character scheme, so each class gets the record from its own call.
    ScriptAttributeRecord* (*needsController)() = [] { return RequireComponentRecord(&ScriptClassOf<TevloEngine::CharacterController>); };

    // The strings are the names the runtime sees. Renaming a C++ member leaves them as they are,
    // and a new field or method stays unknown to the runtime until it is added to its chain.
    ScriptClassBuilder<CameraRelativeControl>(image, "", "CameraRelativeControl", monoBehaviour)
        .Record(needsController())
        .Field("moveJoystick", &CameraRelativeControl::moveJoystick)
        .Field("rotateJoystick", &CameraRelativeControl::rotateJoystick)
        .Field("cameraPivot", &CameraRelativeControl::cameraPivot)
        .Field("cameraTransform", &CameraRelativeControl::cameraTransform)
        .Field("speed", &CameraRelativeControl::speed)
        .Field("jumpSpeed", &CameraRelativeControl::jumpSpeed)
        .Field("inAirMultiplier", &CameraRelativeControl::inAirMultiplier)
        .Field("rotationSpeed", &CameraRelativeControl::rotationSpeed)
        .Field("thisTransform", &CameraRelativeControl::thisTransform, kHidden)
        .Field("character", &CameraRelativeControl::character, kHidden)
        .Field("velocity", &CameraRelativeControl::velocity, kHidden)
        .Field("canJump", &CameraRelativeControl::canJump, kHidden)
        .Method<&CameraRelativeControl::Construct>(".ctor")
        .Method<&CameraRelativeControl::Start>("Start", kOverridable)
        .Method<&CameraRelativeControl::OnEndGame>("OnEndGame", kOverridable)
        .Method<&CameraRelativeControl::FaceMovementDirection>("FaceMovementDirection", kOverridable)
        .Method<&CameraRelativeControl::Update>("Update", kOverridable)
        .Method<&CameraRelativeControl::Main>("Main", kOverridable);

    ScriptClassBuilder<FirstPersonControl>(image, "", "FirstPersonControl", monoBehaviour)
        .Record(needsController())
        .Field("moveTouchPad", &FirstPersonControl::moveTouchPad)
        .Field("rotateTouchPad", &FirstPersonControl::rotateTouchPad)
        .Field("cameraPivot", &FirstPersonControl::cameraPivot)
        .Field("forwardSpeed", &FirstPersonControl::forwardSpeed)
        .Field("backwardSpeed", &FirstPersonControl::backwardSpeed)
        .Field("sidestepSpeed", &FirstPersonControl::sidestepSpeed)
        .Field("jumpSpeed", &FirstPersonControl::jumpSpeed)
        .Field("inAirMultiplier", &FirstPersonControl::inAirMultiplier)
        .Field("rotationSpeed", &FirstPersonControl::rotationSpeed)
        .Field("tiltPositiveYAxis", &FirstPersonControl::tiltPositiveYAxis)
        .Field("tiltNegativeYAxis", &FirstPersonControl::tiltNegativeYAxis)
        .Field("tiltXAxisMinimum", &FirstPersonControl::tiltXAxisMinimum)
        .Field("thisTransform", &FirstPersonControl::thisTransform, kHidden)
        .Field("character", &FirstPersonControl::character, kHidden)
        .Field("cameraVelocity", &FirstPersonControl::cameraVelocity, kHidden)
        .Field("velocity", &FirstPersonControl::velocity, kHidden)
        .Field("canJump", &FirstPersonControl::canJump, kHidden)
        .Method<&FirstPersonControl::Construct>(".ctor")
        .Method<&FirstPersonControl::Start>("Start", kOverridable)
        .Method<&FirstPersonControl::OnEndGame>("OnEndGame", kOverridable)
        .Method<&FirstPersonControl::Update>("Update", kOverridable)
        .Method<&FirstPersonControl::Main>("Main", kOverridable);

    // Has no canJump entry, because this scheme jumps without a latch.
    ScriptClassBuilder<PlayerRelativeControl>(image, "", "PlayerRelativeControl", monoBehaviour)
        .Record(needsController())
        .Field("moveJoystick", &PlayerRelativeControl::moveJoystick)
        .Field("rotateJoystick", &PlayerRelativeControl::rotateJoystick)
        .Field("cameraPivot", &PlayerRelativeControl::cameraPivot)
        .Field("forwardSpeed", &PlayerRelativeControl::forwardSpeed)
        .Field("backwardSpeed", &PlayerRelativeControl::backwardSpeed)
        .Field("sidestepSpeed", &PlayerRelativeControl::sidestepSpeed)
        .Field("jumpSpeed", &PlayerRelativeControl::jumpSpeed)
        .Field("inAirMultiplier", &PlayerRelativeControl::inAirMultiplier)
        .Field("rotationSpeed", &PlayerRelativeControl::rotationSpeed)
        .Field("thisTransform", &PlayerRelativeControl::thisTransform, kHidden)
        .Field("character", &PlayerRelativeControl::character, kHidden)
        .Field("cameraVelocity", &PlayerRelativeControl::cameraVelocity, kHidden)
        .Field("velocity", &PlayerRelativeControl::velocity, kHidden)
        .Method<&PlayerRelativeControl::Construct>(".ctor")
        .Method<&PlayerRelativeControl::Start>("Start", kOverridable)
        .Method<&PlayerRelativeControl::OnEndGame>("OnEndGame", kOverridable)
        .Method<&PlayerRelativeControl::Update>("Update", kOverridable)
        .Method<&PlayerRelativeControl::Main>("Main", kOverridable);

    ScriptClassBuilder<SidescrollControl>(image, "", "SidescrollControl", monoBehaviour)
        .Record(needsController())
        .Field("moveTouchPad", &SidescrollControl::moveTouchPad)
        .Field("jumpTouchPad", &SidescrollControl::jumpTouchPad)
        .Field("forwardSpeed", &SidescrollControl::forwardSpeed)
        .Field("backwardSpeed", &SidescrollControl::backwardSpeed)
        .Field("jumpSpeed", &SidescrollControl::jumpSpeed)
        .Field("inAirMultiplier", &SidescrollControl::inAirMultiplier)
        .Field("thisTransform", &SidescrollControl::thisTransform, kHidden)
        .Field("character", &SidescrollControl::character, kHidden)
        .Field("velocity", &SidescrollControl::velocity, kHidden)
        .Field("canJump", &SidescrollControl::canJump, kHidden)
        .Method<&SidescrollControl::Construct>(".ctor")
        .Method<&SidescrollControl::Start>("Start", kOverridable)
        .Method<&SidescrollControl::OnEndGame>("OnEndGame", kOverridable)
        .Method<&SidescrollControl::Update>("Update", kOverridable)
        .Method<&SidescrollControl::Main>("Main", kOverridable);

    // The record asks for a Rigidbody only, but Start also reads a Collider, so the object has to
    // carry one.
    ScriptClassBuilder<RollABall>(image, "", "RollABall", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<Rigidbody>))
        .Field("tilt", &RollABall::tilt)
        .Field("speed", &RollABall::speed)
        .Field("circ", &RollABall::circ, kHidden)
        .Field("previousPosition", &RollABall::previousPosition, kHidden)
        .Method<&RollABall::Start>("Start", kOverridable)
        .Method<&RollABall::Update>("Update", kOverridable)
        .Method<&RollABall::LateUpdate>("LateUpdate", kOverridable)
        .Method<&RollABall::Main>("Main", kOverridable);
}
