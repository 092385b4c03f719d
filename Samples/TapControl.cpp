/*
 * Turns screen touches into walking, jumping and camera gestures. Update runs a state machine that
 * latches a first finger, then either leaves a lone finger to CharacterControl or compares a
 * finger pair with its starting positions to choose twisting or pinching, which CameraControl
 * applies. CharacterControl ends every Update, so walking and falling go on whatever the fingers
 * do. LateUpdate eases the pivot towards the angle the twists have built up. Construct makes the
 * arrays that hold the fingers between frames, and Start must fetch the components before the
 * first Update.
 */
#include "Samples/TapControl.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Samples/CameraScripts.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
float Length2(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vector2 Minus(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}; }
// Ended counts, so a finger's last position still takes part in the frame it lifts; Began and
// Canceled do not.
bool Live(TouchPhase phase) { return phase == TouchPhase::Moved || phase == TouchPhase::Stationary || phase == TouchPhase::Ended; }
} // namespace

float TwistDegrees(Vector2 from, Vector2 to)
{
    // A vector too short to normalise has no direction: its normalised zero
    // vector would read as a quarter turn, so it gives no twist.
    const float a = Length2(from), b = Length2(to);
    if (!(a > 1e-5f) || !(b > 1e-5f))
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos returns NaN. From (1, 0) to (0, 2)
    // the dot product is 0, so the result is 90 degrees; the opposite turn gives 90 too, as the
    // angle has no sign.
    const float cosine = Mathf::Clamp((from.x * to.x + from.y * to.y) / (a * b), -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

void tapcontrol::Construct()
{
    MonoBehaviour::Construct();
    inAirMultiplier = 0.25f;
    minimumDistanceToMove = 1.0f;
    minimumTimeUntilMove = 0.25f;
    rotateEpsilon = 1.0f;
    // In all three arrays slot 0 belongs to the first finger and slot 1 to the second.
    // ResetControlState writes into them unchecked, so they have to exist before Start.
    fingerDown = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(ScriptGetCorlib().int32Class, 2));
    fingerDownPosition = static_cast<ScriptArrayOf<Vector2>*>(ScriptArrayNew(ScriptClassSlot<Vector2>::klass, 2));
    fingerDownFrame = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(ScriptGetCorlib().int32Class, 2));
}

void tapcontrol::Start()
{
    thisTransform = get_transform();
    GameObject* cameraHolder = ScriptNullCheck(cameraObject);
    zoomCamera = cameraHolder->GetComponent<ZoomCamera>();
    cam = cameraHolder->GetComponent<Camera>();
    character = get_gameObject()->GetComponent<TevloEngine::CharacterController>();
    ResetControlState();
    GameObject* spawn = GameObject::Find(ScriptStringNew("PlayerSpawn"));
    if (Object::op_Implicit(spawn))
        thisTransform->set_position(spawn->get_transform()->get_position());
}

void tapcontrol::OnEndGame() { set_enabled(false); }

// Uses the velocity the controller reports, flattened so that the body stays upright. At 0.1 or
// below the old facing is kept, since a near-zero vector has no usable direction.
void tapcontrol::FaceMovementDirection()
{
    Vector3 horizontal = character->get_velocity();
    horizontal.y = 0.0f;
    if (Vector3::Magnitude(horizontal) > 0.1f)
        thisTransform->set_forward(Vector3::Normalize(horizontal));
}

void tapcontrol::CameraControl(Touch touch0, Touch touch1)
{
    const Vector2 current = Minus(touch1.get_position(), touch0.get_position());
    // Each touch's delta is taken off its position to rebuild where the fingers were before, so
    // only the latest change is applied and not the whole gesture again.
    const Vector2 last = Minus(Minus(touch1.get_position(), touch1.get_deltaPosition()),
        Minus(touch0.get_position(), touch0.get_deltaPosition()));
    if (rotateEnabled && state == ControlState::RotatingCamera)
    {
        const float twist = TwistDegrees(current, last);
        if (twist > 0.0f)
        {
            // The sign of the turn: z of (current, 0) x (last, 0).
            const float z = current.x * last.y - current.y * last.x;
            // With last (1, 0) and current (0, 1), z is -1 and the twist 90, so a target of 30
            // becomes -60 and wraps to 300.
            rotationTarget += twist * (z > 0.0f ? 1.0f : (z < 0.0f ? -1.0f : 0.0f));
            // Both wraps, one after the other: a target a hair below 0 comes
            // back as 360 once rounded.
            if (rotationTarget < 0.0f)
                rotationTarget += 360.0f;
            if (rotationTarget >= 360.0f)
                rotationTarget -= 360.0f;
        }
    }
    else if (zoomEnabled && state == ControlState::ZoomingCamera)
    {
        const float pinch = Length2(current) - Length2(last);
        // A spread growing from 200 to 220 with a zoomRate of 1 and a frame of 0.02 s adds 0.4; a
        // closing pinch subtracts.
        ScriptNullCheck(zoomCamera)->zoom += pinch * zoomRate * Time::get_deltaTime();
    }
}

void tapcontrol::CharacterControl()
{
    const int32_t count = Input::get_touchCount();
    if (count == 1 && state == ControlState::MovingCharacter)
    {
        Touch touch = Input::GetTouch(0);
        const Vector3 at{touch.get_position().x, touch.get_position().y, 0.0f};
        const bool onButton = ScriptNullCheck(jumpButton)->HitTestScreen(at);
        // A finger on the button while the character is in the air takes neither branch, so it
        // does not send the character to the ground seen behind the button.
        if (ScriptNullCheck(character)->get_isGrounded() && onButton)
        {
            velocity = character->get_velocity();
            velocity.y = jumpSpeed;
        }
        else if (!onButton && touch.get_phase() != TouchPhase::Began)
        {
            RaycastHit hit{};
            const Ray ray = ScriptNullCheck(cam)->ScreenPointToRay(at);
            if (Physics::RaycastRay(ray, &hit, std::numeric_limits<float>::infinity(), Physics::kDefaultRaycastLayers))
            {
                if (Vector3::Distance(hit.get_point(), thisTransform->get_position()) > minimumDistanceToMove)
                    targetLocation = hit.get_point();
                moving = true;
            }
        }
    }
    Vector3 movement{};
    if (moving)
    {
        movement = Sub(targetLocation, thisTransform->get_position());
        // Height is ignored, so the walk ends within one unit of the target on the ground plane,
        // even above or below it.
        movement.y = 0.0f;
        if (Vector3::Magnitude(movement) < 1.0f)
            moving = false;
        else
            movement = Mul(Vector3::Normalize(movement), speed);
    }
    TevloEngine::CharacterController* controller = ScriptNullCheck(character);
    if (!controller->get_isGrounded())
    {
        velocity.y += Physics::get_gravity().y * Time::get_deltaTime();
        movement.x *= inAirMultiplier;
        movement.z *= inAirMultiplier;
    }
    movement = Add(movement, velocity);
    // Gravity is also added as a plain downward speed, which keeps a grounded character pressed to
    // the floor. It counts against a jump: with gravity at -9.81, a jumpSpeed of 16 starts the
    // rise at 6.19.
    movement = Add(movement, Physics::get_gravity());
    movement = Mul(movement, Time::get_deltaTime());
    controller->Move(movement);
    // Landing clears the jump and fall speed, which would otherwise be added to the next frame's
    // movement as well.
    if (controller->get_isGrounded())
        velocity = Vector3::get_zero();
    FaceMovementDirection();
}

// Leaves moving and targetLocation alone, so a walk begun by a tap goes on after the finger lifts.
// The value -1 marks a slot without a finger.
void tapcontrol::ResetControlState()
{
    state = ControlState::WaitingForFirstTouch;
    fingerDown->Data()[0] = -1;
    fingerDown->Data()[1] = -1;
}

// One call can pass through several states, because the blocks follow the order of a gesture: two
// fingers landing together are both latched in the same frame. MovingCharacter and
// WaitingForNoFingers have no block here and end only in a frame without touches.
void tapcontrol::Update()
{
    const int32_t count = Input::get_touchCount();
    if (count == 0)
    {
        // The controller must still be moved without touches, or a walk or fall would stop in
        // place.
        ResetControlState();
        CharacterControl();
        return;
    }
    const int32_t frame = Time::get_frameCount();
    const float now = Time::get_time();
    int32_t* fingers = fingerDown->Data();
    Vector2* positions = fingerDownPosition->Data();
    int32_t* frames = fingerDownFrame->Data();
    Touch touch0{}, touch1{};
    bool has0 = false, has1 = false;
    bool moveNow = false;

    if (state == ControlState::WaitingForFirstTouch)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Touch touch = Input::GetTouch(i);
            if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
                continue;
            state = ControlState::WaitingForSecondTouch;
            firstTouchTime = now;
            fingers[0] = touch.get_fingerId();
            positions[0] = touch.get_position();
            frames[0] = frame;
            break;
        }
    }
    if (state == ControlState::WaitingForSecondTouch)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Touch touch = Input::GetTouch(i);
            if (touch.get_phase() == TouchPhase::Canceled)
                continue;
            if (count >= 2 && touch.get_fingerId() != fingers[0])
            {
                state = ControlState::WaitingForMovement;
                fingers[1] = touch.get_fingerId();
                positions[1] = touch.get_position();
                frames[1] = frame;
                break;
            }
            // A lone finger moves the character once the wait for a second one has run out, or at
            // once when it lifts. Pressed at 10.0 s with the default 0.25, a held finger takes
            // effect after 10.25 s, a tap ending at 10.1 s in that very frame.
            if (count == 1 && touch.get_fingerId() == fingers[0] &&
                (now > firstTouchTime + minimumTimeUntilMove || touch.get_phase() == TouchPhase::Ended))
            {
                state = ControlState::MovingCharacter;
                moveNow = true;
                break;
            }
        }
    }
    if (!moveNow && state == ControlState::WaitingForMovement)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Touch touch = Input::GetTouch(i);
            const int32_t id = touch.get_fingerId();
            if (touch.get_phase() == TouchPhase::Began)
            {
                // A beginning touch counts as the first finger only in the frame it was latched.
                // The same id beginning later is a new press, and the gesture is then given up
                // below.
                if (id == fingers[0] && frames[0] == frame)
                {
                    touch0 = touch;
                    has0 = true;
                }
                else if (id != fingers[0] && id != fingers[1])
                {
                    fingers[1] = id;
                    touch1 = touch;
                    has1 = true;
                }
            }
            else if (Live(touch.get_phase()))
            {
                if (id == fingers[0])
                {
                    touch0 = touch;
                    has0 = true;
                }
                else if (id == fingers[1])
                {
                    touch1 = touch;
                    has1 = true;
                }
            }
        }
        // Without the first finger the gesture is over, and a finger still down cannot walk the
        // character until all are lifted.
        if (!has0)
            state = ControlState::WaitingForNoFingers;
        else if (has1)
        {
            // Measured from where the fingers landed, not from the last frame, so a slow gesture
            // still adds up to the threshold. Twist is tested first: an offset going from (100, 0)
            // to (100, 10) turns by about 5.7 degrees, past the default 1, and selects rotation
            // whatever the spread did.
            const Vector2 initial = Minus(positions[1], positions[0]);
            const Vector2 current = Minus(touch1.get_position(), touch0.get_position());
            const float twist = TwistDegrees(initial, current);
            if (twist > 0.0f && twist > rotateEpsilon)
                state = ControlState::RotatingCamera;
            else if (std::fabs(Length2(initial) - Length2(current)) > zoomEpsilon)
                state = ControlState::ZoomingCamera;
        }
    }
    if (!moveNow && (state == ControlState::ZoomingCamera || state == ControlState::RotatingCamera))
    {
        has0 = has1 = false;
        for (int32_t i = 0; i < count; ++i)
        {
            Touch touch = Input::GetTouch(i);
            if (!Live(touch.get_phase()))
                continue;
            if (touch.get_fingerId() == fingers[0])
            {
                touch0 = touch;
                has0 = true;
            }
            else if (touch.get_fingerId() == fingers[1])
            {
                touch1 = touch;
                has1 = true;
            }
        }
        // With only the second finger missing the state is kept, and the camera target simply
        // rests for the frame.
        if (has0 && has1)
            CameraControl(touch0, touch1);
        else if (!has0)
            state = ControlState::WaitingForNoFingers;
    }
    CharacterControl();
}

void tapcontrol::LateUpdate()
{
    Transform* pivot = ScriptNullCheck(cameraPivot);
    Vector3 euler = pivot->get_eulerAngles();
    // rotationVelocity carries the easing speed from one frame to the next. Easing as an angle
    // matters at the wrap: from 350 to a target of 10 the yaw turns by 20 degrees, not back by
    // 340.
    euler.y = Mathf::SmoothDampAngleShort(euler.y, rotationTarget, &rotationVelocity, 0.3f);
    pivot->set_eulerAngles(euler);
}

void RegisterTapControl(ScriptImage* image)
{
    // Marks the references and running state that the methods fill in themselves, as opposed to
    // the settings registered without flags.
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;
    using State = tapcontrol::ControlState;
    ScriptRegisterEnum<State>(image, "", "ControlState",
        {{"WaitingForFirstTouch", State::WaitingForFirstTouch}, {"WaitingForSecondTouch", State::WaitingForSecondTouch},
            {"MovingCharacter", State::MovingCharacter}, {"WaitingForMovement", State::WaitingForMovement},
            {"ZoomingCamera", State::ZoomingCamera}, {"RotatingCamera", State::RotatingCamera},
            {"WaitingForNoFingers", State::WaitingForNoFingers}});
    ScriptClassBuilder<tapcontrol>(image, "", "tapcontrol", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("cameraObject", &tapcontrol::cameraObject)
        .Field("cameraPivot", &tapcontrol::cameraPivot)
        .Field("jumpButton", &tapcontrol::jumpButton)
        .Field("speed", &tapcontrol::speed)
        .Field("jumpSpeed", &tapcontrol::jumpSpeed)
        .Field("inAirMultiplier", &tapcontrol::inAirMultiplier)
        .Field("minimumDistanceToMove", &tapcontrol::minimumDistanceToMove)
        .Field("minimumTimeUntilMove", &tapcontrol::minimumTimeUntilMove)
        .Field("zoomEnabled", &tapcontrol::zoomEnabled)
        .Field("zoomEpsilon", &tapcontrol::zoomEpsilon)
        .Field("zoomRate", &tapcontrol::zoomRate)
        .Field("rotateEnabled", &tapcontrol::rotateEnabled)
        .Field("rotateEpsilon", &tapcontrol::rotateEpsilon)
        .Field("zoomCamera", &tapcontrol::zoomCamera, kHidden)
        .Field("cam", &tapcontrol::cam, kHidden)
        .Field("thisTransform", &tapcontrol::thisTransform, kHidden)
        .Field("character", &tapcontrol::character, kHidden)
        .Field("targetLocation", &tapcontrol::targetLocation, kHidden)
        .Field("moving", &tapcontrol::moving, kHidden)
        .Field("rotationTarget", &tapcontrol::rotationTarget, kHidden)
        .Field("rotationVelocity", &tapcontrol::rotationVelocity, kHidden)
        .Field("velocity", &tapcontrol::velocity, kHidden)
        .Field("state", &tapcontrol::state, kHidden)
        .Field("fingerDown", &tapcontrol::fingerDown, kHidden)
        .Field("fingerDownPosition", &tapcontrol::fingerDownPosition, kHidden)
        .Field("fingerDownFrame", &tapcontrol::fingerDownFrame, kHidden)
        .Field("firstTouchTime", &tapcontrol::firstTouchTime, kHidden)
        .Method<&tapcontrol::Construct>(".ctor")
        .Method<&tapcontrol::Start>("Start", kOverridable)
        .Method<&tapcontrol::OnEndGame>("OnEndGame", kOverridable)
        .Method<&tapcontrol::FaceMovementDirection>("FaceMovementDirection", kOverridable)
        .Method<&tapcontrol::CameraControl>("CameraControl", kOverridable)
        .Method<&tapcontrol::CharacterControl>("CharacterControl", kOverridable)
        .Method<&tapcontrol::ResetControlState>("ResetControlState", kOverridable)
        .Method<&tapcontrol::Update>("Update", kOverridable)
        .Method<&tapcontrol::LateUpdate>("LateUpdate", kOverridable)
        .Method<&tapcontrol::Main>("Main", kOverridable);
}
