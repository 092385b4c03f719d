/*
 * Turns player input into movement and view rotation. Two of the controllers read the axes each
 * frame, shape them with ShapeInputDirection, rotate the result into world space and leave it with
 * the jump state in the CharacterMotor found in Awake; they do not move the character themselves.
 * The third writes mouse motion straight into its own transform. One motor controller works from
 * the character's rotation, the other from the main camera's, and the latter can also turn the
 * character.
 */
#include "Samples/InputControllers.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Samples/CharacterMotor.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
float InputAxisValue(const char* name) { return Input::GetAxis(ScriptStringNew(name)); }
bool JumpHeld() { return Input::GetButton(ScriptStringNew("Jump")); }
} // namespace

Vector3 ShapeInputDirection(Vector3 v)
{
    // A zero vector has no direction, and the division by its length below would be 0/0.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
        return v;
    float length = Vector3::Magnitude(v);
    v = Vector3::op_Division(v, length);
    // The clamp has to come before the squaring. Two full axes give a length of about 1.41, which
    // would otherwise square to 2 and make diagonals twice as fast.
    length = Mathf::Min(1.0f, length);
    length = length * length;
    return Mul(v, length);
}

void FPSInputController::Awake() { motor = get_gameObject()->GetComponent<CharacterMotor>(); }

void FPSInputController::Update()
{
    // Sideways input goes to x and forward input to z; y stays 0, so the input adds no climb of
    // its own.
    const Vector3 direction = ShapeInputDirection(Vector3{InputAxisValue("Horizontal"), 0.0f, InputAxisValue("Vertical")});
    CharacterMotor* fed = ScriptNullCheck(motor);
    // The input is relative to the character, and its rotation turns it into a world direction for
    // the motor.
    fed->inputMoveDirection = Rotate(get_transform()->get_rotation(), direction);
    fed->inputJump = JumpHeld();
}

void PlatformInputController::Construct()
{
    MonoBehaviour::Construct();
    autoRotate = true;
    maxRotationSpeed = 360.0f;
}

void PlatformInputController::Awake() { motor = get_gameObject()->GetComponent<CharacterMotor>(); }

void PlatformInputController::Update()
{
    // Here the vertical axis goes to y, because the direction is first meant in the plane of the
    // screen.
    Vector3 direction = ShapeInputDirection(Vector3{InputAxisValue("Horizontal"), InputAxisValue("Vertical"), 0.0f});
    Transform* view = ScriptNullCheck(Camera::get_main())->get_transform();
    direction = Rotate(view->get_rotation(), direction);
    Transform* own = get_transform();
    // Lays the screen plane onto the character's ground plane. For a camera looking level along +z
    // this turns (0, 0, -1) into (0, 1, 0), and with it screen up into +z, so pushing up walks
    // away from the camera.
    const Quaternion cameraToCharacter = Quaternion::FromToRotation(Vector3::op_UnaryNegation(view->get_forward()), own->get_up());
    direction = Rotate(cameraToCharacter, direction);
    CharacterMotor* fed = ScriptNullCheck(motor);
    fed->inputMoveDirection = direction;
    fed->inputJump = JumpHeld();
    // The squared limit means a length above 0.1. As the input was squared too, that is a stick
    // deflection of about 0.32; below it the facing is left alone.
    if (autoRotate && Vector3::SqrMagnitude(direction) > 0.01f)
    {
        // The speed is in degrees per second, so 360 at 0.02 s per frame allows 7.2 degrees in
        // this frame.
        Vector3 newForward = ConstantSlerp(own->get_forward(), direction, maxRotationSpeed * Time::get_deltaTime());
        // A turn between nearly opposite directions can leave the ground plane; removing the part
        // along up keeps the character from leaning.
        newForward = ProjectOntoPlane(newForward, own->get_up());
        own->set_rotation(Quaternion::LookRotation(newForward, own->get_up()));
    }
}

// Subtracts the part of v that runs along the normal: (1, 2, 3) with normal (0, 1, 0) gives (1, 0,
// 3).
Vector3 PlatformInputController::ProjectOntoPlane(Vector3 v, Vector3 normal) { return Sub(v, Vector3::Project(v, normal)); }

// Turns at a steady rate by converting the allowed angle into a share of the angle that is left:
// 7.2 of 90 degrees is 0.08.
Vector3 PlatformInputController::ConstantSlerp(Vector3 from, Vector3 to, float angle)
{
    // Directions that already agree (an angle of 0 between them) keep the
    // facing; the ratio below would be 0/0.
    const float between = Vector3::Angle(from, to);
    if (!(between > 0.0f))
        return from;
    // Stops at the target instead of passing it: 7.2 allowed with 3 left would be 2.4 and becomes
    // 1.
    const float value = Mathf::Min(1.0f, angle / between);
    return Vector3::Slerp(from, to, value);
}

void MouseLook::Construct()
{
    MonoBehaviour::Construct();
    sensitivityX = 15.0f;
    sensitivityY = 15.0f;
    minimumX = -360.0f;
    maximumX = 360.0f;
    minimumY = -60.0f;
    maximumY = 60.0f;
}

void MouseLook::Start()
{
    Rigidbody* body = get_rigidbody();
    // The body is optional. Where there is one, physics must not turn the object against the
    // mouse.
    if (Object::op_Implicit(body))
        body->set_freezeRotation(true);
}

void MouseLook::Update()
{
    Transform* own = get_transform();
    switch (axes)
    {
    case RotationAxes::MouseXAndY:
    {
        const float rotationX = own->get_localEulerAngles().y + InputAxisValue("Mouse X") * sensitivityX;
        // Pitch is summed in its own field rather than read back, as Euler angles may come back as
        // 350 for -10, which the clamp would take for a value above the maximum.
        rotationY += InputAxisValue("Mouse Y") * sensitivityY;
        rotationY = Mathf::Clamp(rotationY, minimumY, maximumY);
        // The sign is flipped because a positive x rotation tips the view down, while moving the
        // mouse up should raise it. Roll is set to 0.
        own->set_localEulerAngles(Vector3{-rotationY, rotationX, 0.0f});
        break;
    }
    case RotationAxes::MouseX: own->Rotate(0.0f, InputAxisValue("Mouse X") * sensitivityX, 0.0f); break;
    // Pitch only: the yaw is read back and written unchanged, so other code may turn the object.
    default:
        rotationY += InputAxisValue("Mouse Y") * sensitivityY;
        rotationY = Mathf::Clamp(rotationY, minimumY, maximumY);
        own->set_localEulerAngles(Vector3{-rotationY, own->get_localEulerAngles().y, 0.0f});
        break;
    }
}

void RegisterInputControllers(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;

    // The record asks for a CharacterMotor on the same object, which is what Awake relies on. The
    // motor field is not serialized, since Awake fills it.
    ScriptClassBuilder<FPSInputController>(image, "", "FPSInputController", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<CharacterMotor>))
        .Record(AddComponentMenuRecord("Character/FPS Input Controller"))
        .Field("motor", &FPSInputController::motor, kHidden)
        .Method<&FPSInputController::Awake>("Awake", kOverridable)
        .Method<&FPSInputController::Update>("Update", kOverridable)
        .Method<&FPSInputController::Main>("Main", kOverridable);

    ScriptClassBuilder<PlatformInputController>(image, "", "PlatformInputController", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<CharacterMotor>))
        .Record(AddComponentMenuRecord("Character/Platform Input Controller"))
        .Field("autoRotate", &PlatformInputController::autoRotate)
        .Field("maxRotationSpeed", &PlatformInputController::maxRotationSpeed)
        .Field("motor", &PlatformInputController::motor, kHidden)
        .Method<&PlatformInputController::Construct>(".ctor")
        .Method<&PlatformInputController::Awake>("Awake", kOverridable)
        .Method<&PlatformInputController::Update>("Update", kOverridable)
        .Method<&PlatformInputController::ProjectOntoPlane>("ProjectOntoPlane", kOverridable)
        .Method<&PlatformInputController::ConstantSlerp>("ConstantSlerp", kOverridable)
        .Method<&PlatformInputController::Main>("Main", kOverridable);

    ScriptRegisterEnum<MouseLook::RotationAxes>(image, "", "MouseLook/RotationAxes",
        {{"MouseXAndY", MouseLook::RotationAxes::MouseXAndY}, {"MouseX", MouseLook::RotationAxes::MouseX},
            {"MouseY", MouseLook::RotationAxes::MouseY}});
    ScriptClassBuilder<MouseLook>(image, "", "MouseLook", monoBehaviour)
        .Record(AddComponentMenuRecord("Camera-Control/Mouse Look"))
        .Field("axes", &MouseLook::axes)
        .Field("sensitivityX", &MouseLook::sensitivityX)
        .Field("sensitivityY", &MouseLook::sensitivityY)
        .Field("minimumX", &MouseLook::minimumX)
        .Field("maximumX", &MouseLook::maximumX)
        .Field("minimumY", &MouseLook::minimumY)
        .Field("maximumY", &MouseLook::maximumY)
        .Field("rotationY", &MouseLook::rotationY, kHidden)
        .Method<&MouseLook::Construct>(".ctor")
        .Method<&MouseLook::Start>("Start", kScriptMethodPrivate)
        .Method<&MouseLook::Update>("Update", kScriptMethodPrivate);
}
