/*
 * Drives a set of small camera components and registers them with the script runtime. Each one
 * reads a target or plane transform and writes its own transform or, for ObliqueNear, the camera's
 * projection. The orbit, follow and look-at scripts and RotationConstraint write in LateUpdate,
 * SmoothFollow2D, FollowTransform and ZoomCamera in Update, and ObliqueNear in OnPreCull. Where a
 * class has a Start, it caches or seeds what the frame methods use, so it has to run first.
 * RegisterCameraScripts binds the members to script names.
 */
#include "Samples/CameraScripts.h"
#include "Samples/SampleMath.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

using namespace TevloEngine;
using namespace SampleMath;

namespace
{
// Every layer but 2 and 8.
constexpr int32_t kZoomLineLayers = ~((1 << 2) | (1 << 8));

// A body is optional, hence the test. With its rotation frozen, physics no longer turns an object
// whose rotation the script writes itself.
void FreezeBodyRotation(MonoBehaviour* self)
{
    Rigidbody* body = self->get_rigidbody();
    if (Object::op_Implicit(body))
        body->set_freezeRotation(true);
}
} // namespace

// These are starting values for the public fields. The pitch limits are whole degrees and are
// turned into floats where LateUpdate clamps.
void MouseOrbit::Construct()
{
    MonoBehaviour::Construct();
    distance = 10.0f;
    xSpeed = 250.0f;
    ySpeed = 120.0f;
    yMinLimit = -20;
    yMaxLimit = 80;
}

// Seeds the orbit from the present rotation, so the first LateUpdate continues from there. The
// names follow the mouse and not the Euler axes: x holds the yaw (Euler y) and y holds the pitch
// (Euler x).
void MouseOrbit::Start()
{
    const Vector3 angles = get_transform()->get_eulerAngles();
    x = angles.y;
    y = angles.x;
    FreezeBodyRotation(this);
}

void MouseOrbit::LateUpdate()
{
    if (!Object::op_Implicit(target))
        return;
    // The step uses the fixed factor 0.02 and not the frame time: an axis value of 1 at the
    // default xSpeed turns 250 * 0.02 = 5 degrees, and 120 * 0.02 = 2.4 degrees for the pitch.
    x += Input::GetAxis(ScriptStringNew("Mouse X")) * xSpeed * 0.02f;
    y -= Input::GetAxis(ScriptStringNew("Mouse Y")) * ySpeed * 0.02f;
    // Only the pitch is limited; the yaw may grow through any number of turns.
    y = ClampAngle(y, float(yMinLimit), float(yMaxLimit));
    // The pitch goes first and the yaw second, undoing the swap made in Start. The offset (0, 0,
    // -distance) is then turned by this rotation, which puts the camera behind the target and
    // looking at it.
    const Quaternion rotation = Quaternion::Euler(y, x, 0.0f);
    const Vector3 position = Add(Rotate(rotation, Vector3{0.0f, 0.0f, -distance}), target->get_position());
    Transform* own = get_transform();
    own->set_rotation(rotation);
    own->set_position(position);
}

// One turn at most is added or removed before the clamp. With limits -20 and 80, 370 becomes 10
// and stays 10, while 725 becomes 365 and ends at 80.
float MouseOrbit::ClampAngle(float angle, float min, float max)
{
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    return Mathf::Clamp(angle, min, max);
}

void SmoothFollow::Construct()
{
    MonoBehaviour::Construct();
    distance = 10.0f;
    height = 5.0f;
    heightDamping = 2.0f;
    rotationDamping = 3.0f;
}

// Yaw and height are damped separately, while the horizontal distance is applied in full every
// frame. Without a target the camera stays where it is.
void SmoothFollow::LateUpdate()
{
    if (!Object::op_Implicit(target))
        return;
    Transform* own = get_transform();
    const float wantedAngle = target->get_eulerAngles().y;
    const float wantedHeight = target->get_position().y + height;
    float currentAngle = own->get_eulerAngles().y;
    float currentHeight = own->get_position().y;
    const float dt = Time::get_deltaTime();
    // Each frame closes a share of the remaining gap: at damping 3 and a frame of 0.02 s the share
    // is 0.06. LerpAngle is used for the yaw so that the turn from 350 to 10 degrees is 20 and not
    // 340.
    currentAngle = Mathf::LerpAngle(currentAngle, wantedAngle, rotationDamping * dt);
    currentHeight = Mathf::Lerp(currentHeight, wantedHeight, heightDamping * dt);
    const Quaternion currentRotation = Quaternion::Euler(0.0f, currentAngle, 0.0f);
    // The rotation is a pure yaw, so this offset is horizontal. The height is therefore the
    // target's until the damped height replaces it on the next line.
    Vector3 position = Sub(target->get_position(), Mul(Rotate(currentRotation, Vector3::get_forward()), distance));
    position.y = currentHeight;
    own->set_position(position);
    // Must follow set_position, since the direction to the target depends on where the camera now
    // stands.
    own->LookAt(target);
}

void SmoothLookAt::Construct()
{
    MonoBehaviour::Construct();
    damping = 6.0f;
    smooth = true;
}

// With smooth set, a share of the remaining turn is made each frame, 6 * 0.02 = 0.12 at the
// defaults and 50 frames a second. Otherwise the camera faces the target at once.
void SmoothLookAt::LateUpdate()
{
    if (!Object::op_Implicit(target))
        return;
    Transform* own = get_transform();
    if (smooth)
    {
        const Quaternion wanted = Quaternion::LookRotationForward(Sub(target->get_position(), own->get_position()));
        own->set_rotation(Quaternion::Slerp(own->get_rotation(), wanted, Time::get_deltaTime() * damping));
    }
    else
        own->LookAt(target);
}

void SmoothLookAt::Start() { FreezeBodyRotation(this); }

void SmoothFollow2D::Construct()
{
    MonoBehaviour::Construct();
    smoothTime = 0.3f;
}

void SmoothFollow2D::Start() { thisTransform = get_transform(); }

// Unlike the scripts that return quietly without a target, this one demands it through
// ScriptNullCheck. z is read and written back unchanged.
void SmoothFollow2D::Update()
{
    Transform* followed = ScriptNullCheck(target);
    Vector3 position = thisTransform->get_position();
    // The velocity member is the damping's memory for each axis and must survive between frames.
    // Resetting it would restart the movement from rest.
    position.x = Mathf::SmoothDampShort(position.x, followed->get_position().x, &velocity.x, smoothTime);
    thisTransform->set_position(position);
    position = thisTransform->get_position();
    position.y = Mathf::SmoothDampShort(position.y, followed->get_position().y, &velocity.y, smoothTime);
    thisTransform->set_position(position);
}

void FollowTransform::Start() { thisTransform = get_transform(); }

// Copies the position outright, without smoothing or offset. Only the forward direction is taken
// over, not the full rotation, so any roll of the target is not copied.
void FollowTransform::Update()
{
    Transform* followed = ScriptNullCheck(targetTransform);
    thisTransform->set_position(followed->get_position());
    if (faceForward)
        thisTransform->set_forward(followed->get_forward());
}

void ZoomCamera::Construct()
{
    MonoBehaviour::Construct();
    zoomMin = -5.0f;
    zoomMax = 5.0f;
    seekTime = 1.0f;
}

// The local position at this moment is the zero point of all zooming. Starting currentZoom at zoom
// places the camera directly, with no glide from 0 on the first frame.
void ZoomCamera::Start()
{
    thisTransform = get_transform();
    defaultLocalPosition = thisTransform->get_localPosition();
    currentZoom = zoom;
}

void ZoomCamera::Update()
{
    zoom = Mathf::Clamp(zoom, zoomMin, zoomMax);
    // The zoom is applied in the parent's space, so the camera needs a parent to work under.
    Transform* parent = ScriptNullCheck(thisTransform->get_parent());
    const Vector3 forward = thisTransform->get_forward();
    // The forward vector is in world space and the default position in the parent's, so the vector
    // is converted before they are added. The sum then goes back to world space for the line test.
    const Vector3 wanted = parent->TransformPoint(Add(defaultLocalPosition, parent->InverseTransformDirection(Mul(forward, zoom))));
    RaycastHit hit{};
    // When something blocks the line, the zoom becomes the distance from the unzoomed position to
    // the point one forward vector beyond the hit. A clear line keeps the requested zoom.
    if (Physics::Linecast(ScriptNullCheck(origin)->get_position(), wanted, &hit, kZoomLineLayers))
        targetZoom = Vector3::Magnitude(Sub(Add(hit.get_point(), forward), parent->TransformPoint(defaultLocalPosition)));
    else
        targetZoom = zoom;
    // The blocked distance was not bounded by the earlier clamp, so the limits are applied again.
    targetZoom = Mathf::Clamp(targetZoom, zoomMin, zoomMax);
    // An increase jumps straight to its value unless smoothZoomIn is set; a decrease is damped in
    // either case.
    if (!smoothZoomIn && targetZoom > currentZoom)
        currentZoom = targetZoom;
    else
        currentZoom = Mathf::SmoothDampShort(currentZoom, targetZoom, &zoomVelocity, seekTime);
    // Rebuilt from the default position each frame, so zooms do not add up.
    thisTransform->set_localPosition(Add(defaultLocalPosition, parent->InverseTransformDirection(Mul(forward, currentZoom))));
}

// Works in camera space, the space in which the projection takes its points. The matrix has to be
// replaced before culling, so that culling and drawing use the same one.
void ObliqueNear::OnPreCull()
{
    auto* camera = static_cast<Camera*>(get_camera());
    if (!Object::op_Implicit(camera))
        return;
    const Matrix4x4 projection = camera->get_projectionMatrix();
    Matrix4x4 view = camera->get_worldToCameraMatrix();
    const Vector3 p = view.MultiplyPoint(ScriptNullCheck(plane)->get_position());
    // The normal points down, so the kept side is below the plane. For an unrotated camera 2 units
    // above it, p is (0, -2, 0), n is (0, -1, 0) and the fourth component is -2: a point at y = -3
    // gives 3 - 2 = 1, positive and kept.
    const Vector3 n = Vector3::Normalize(view.MultiplyVector(Vector3::get_down()));
    const Vector4 clipPlane{n.x, n.y, n.z, -Vector3::Dot(n, p)};
    camera->set_projectionMatrix(CalculateObliqueMatrix(projection, clipPlane));
}

// Swaps the near plane but holds one far corner of the view in place, so that depth is still
// spread over the visible space. The matrix comes in by value, so the caller's copy is untouched.
Matrix4x4 ObliqueNear::CalculateObliqueMatrix(Matrix4x4 projection, Vector4 clipPlane)
{
    const Vector4 corner{Mathf::Sign(clipPlane.x), Mathf::Sign(clipPlane.y), 1.0f, 1.0f};
    // The far corner on the side the plane faces, taken back from clip space to camera space.
    const Vector4 q = Matrix4x4::op_MultiplyVector(Matrix4x4::Inverse(projection), corner);
    // Scaled so that c dot q is 2. The new third row then gives 2 - 1 = 1 at q, equal to its w,
    // which keeps that corner on the far plane.
    const Vector4 c = Vector4::op_Multiply(clipPlane, 2.0f / Vector4::Dot(clipPlane, q));
    // The near plane of a clip space running from -w to w is the third row plus the fourth. Taking
    // the fourth row away here makes that sum exactly c.
    projection.m20 = c.x - projection.m30;
    projection.m21 = c.y - projection.m31;
    projection.m22 = c.z - projection.m32;
    projection.m23 = c.w - projection.m33;
    return projection;
}

// Works out the limits once, relative to the angle at the start: a start of 20 with min -30 and
// max 45 allows -10 to 65. Later changes to axis, min or max do not move the stored limits.
void RotationConstraint::Start()
{
    thisTransform = get_transform();
    switch (axis)
    {
    case ConstraintAxis::X: rotateAround = Vector3::get_right(); break;
    case ConstraintAxis::Y: rotateAround = Vector3::get_up(); break;
    default: rotateAround = Vector3::get_forward(); break;
    }
    Vector3 euler = thisTransform->get_localEulerAngles();
    const Quaternion axisRotation = Quaternion::AngleAxis(Axis(euler, int(axis)), rotateAround);
    minQuaternion = Mul(axisRotation, Quaternion::AngleAxis(min, rotateAround));
    maxQuaternion = Mul(axisRotation, Quaternion::AngleAxis(max, rotateAround));
    range = max - min;
}

// Builds the present angle as a rotation about the same axis and compares it with both limits,
// which avoids trouble where Euler angles wrap at 360.
void RotationConstraint::LateUpdate()
{
    Vector3 euler = thisTransform->get_localEulerAngles();
    const Quaternion current = Quaternion::AngleAxis(Axis(euler, int(axis)), rotateAround);
    const float fromMin = Quaternion::Angle(current, minQuaternion);
    const float fromMax = Quaternion::Angle(current, maxQuaternion);
    // Inside the limits, neither end is further away than the whole range. With limits -30 and 45
    // the range is 75: an angle of 60 is 90 from the minimum, so it is outside.
    if (fromMin <= range && fromMax <= range)
        return;
    // The further limit is the one not crossed, so the nearer one is taken: 60 is 15 from the
    // maximum and goes back to 45. Only the constrained component is replaced.
    Vector3 limit = fromMin > fromMax ? maxQuaternion.get_eulerAngles() : minQuaternion.get_eulerAngles();
    Axis(euler, int(axis)) = Axis(limit, int(axis));
    thisTransform->set_localEulerAngles(euler);
}

// MonoBehaviour's class slot must be filled before this runs, since it is read here as the parent
// of each class. Classes without a Construct register no constructor.
void RegisterCameraScripts(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // For state that Start or the frame methods compute: hidden from other scripts and left out of
    // saved data.
    constexpr uint32_t kRuntime = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kStatic = kScriptMethodPublic;

    ScriptClassBuilder<MouseOrbit>(image, "", "MouseOrbit", monoBehaviour)
        .Record(AddComponentMenuRecord("Camera-Control/Mouse Orbit"))
        .Field("target", &MouseOrbit::target)
        .Field("distance", &MouseOrbit::distance)
        .Field("xSpeed", &MouseOrbit::xSpeed)
        .Field("ySpeed", &MouseOrbit::ySpeed)
        .Field("yMinLimit", &MouseOrbit::yMinLimit)
        .Field("yMaxLimit", &MouseOrbit::yMaxLimit)
        .Field("x", &MouseOrbit::x, kRuntime)
        .Field("y", &MouseOrbit::y, kRuntime)
        .Method<&MouseOrbit::Construct>(".ctor")
        .Method<&MouseOrbit::Start>("Start", kOverridable)
        .Method<&MouseOrbit::LateUpdate>("LateUpdate", kOverridable)
        .Method<&MouseOrbit::ClampAngle>("ClampAngle", kStatic)
        .Method<&MouseOrbit::Main>("Main", kOverridable);

    ScriptClassBuilder<SmoothFollow>(image, "", "SmoothFollow", monoBehaviour)
        .Record(AddComponentMenuRecord("Camera-Control/Smooth Follow"))
        .Field("target", &SmoothFollow::target)
        .Field("distance", &SmoothFollow::distance)
        .Field("height", &SmoothFollow::height)
        .Field("heightDamping", &SmoothFollow::heightDamping)
        .Field("rotationDamping", &SmoothFollow::rotationDamping)
        .Method<&SmoothFollow::Construct>(".ctor")
        .Method<&SmoothFollow::LateUpdate>("LateUpdate", kOverridable)
        .Method<&SmoothFollow::Main>("Main", kOverridable);

    ScriptClassBuilder<SmoothLookAt>(image, "", "SmoothLookAt", monoBehaviour)
        .Record(AddComponentMenuRecord("Camera-Control/Smooth Look At"))
        .Field("target", &SmoothLookAt::target)
        .Field("damping", &SmoothLookAt::damping)
        .Field("smooth", &SmoothLookAt::smooth)
        .Method<&SmoothLookAt::Construct>(".ctor")
        .Method<&SmoothLookAt::LateUpdate>("LateUpdate", kOverridable)
        .Method<&SmoothLookAt::Start>("Start", kOverridable)
        .Method<&SmoothLookAt::Main>("Main", kOverridable);

    ScriptClassBuilder<SmoothFollow2D>(image, "", "SmoothFollow2D", monoBehaviour)
        .Field("target", &SmoothFollow2D::target)
        .Field("smoothTime", &SmoothFollow2D::smoothTime)
        .Field("thisTransform", &SmoothFollow2D::thisTransform, kRuntime)
        .Field("velocity", &SmoothFollow2D::velocity, kRuntime)
        .Method<&SmoothFollow2D::Construct>(".ctor")
        .Method<&SmoothFollow2D::Start>("Start", kOverridable)
        .Method<&SmoothFollow2D::Update>("Update", kOverridable)
        .Method<&SmoothFollow2D::Main>("Main", kOverridable);

    ScriptClassBuilder<FollowTransform>(image, "", "FollowTransform", monoBehaviour)
        .Field("targetTransform", &FollowTransform::targetTransform)
        .Field("faceForward", &FollowTransform::faceForward)
        .Field("thisTransform", &FollowTransform::thisTransform, kRuntime)
        .Method<&FollowTransform::Start>("Start", kOverridable)
        .Method<&FollowTransform::Update>("Update", kOverridable)
        .Method<&FollowTransform::Main>("Main", kOverridable);

    ScriptClassBuilder<ZoomCamera>(image, "", "ZoomCamera", monoBehaviour)
        .Field("origin", &ZoomCamera::origin)
        .Field("zoom", &ZoomCamera::zoom)
        .Field("zoomMin", &ZoomCamera::zoomMin)
        .Field("zoomMax", &ZoomCamera::zoomMax)
        .Field("seekTime", &ZoomCamera::seekTime)
        .Field("smoothZoomIn", &ZoomCamera::smoothZoomIn)
        .Field("defaultLocalPosition", &ZoomCamera::defaultLocalPosition, kRuntime)
        .Field("thisTransform", &ZoomCamera::thisTransform, kRuntime)
        .Field("currentZoom", &ZoomCamera::currentZoom, kRuntime)
        .Field("targetZoom", &ZoomCamera::targetZoom, kRuntime)
        .Field("zoomVelocity", &ZoomCamera::zoomVelocity, kRuntime)
        .Method<&ZoomCamera::Construct>(".ctor")
        .Method<&ZoomCamera::Start>("Start", kOverridable)
        .Method<&ZoomCamera::Update>("Update", kOverridable)
        .Method<&ZoomCamera::Main>("Main", kOverridable);

    ScriptClassBuilder<ObliqueNear>(image, "", "ObliqueNear", monoBehaviour)
        .Field("plane", &ObliqueNear::plane)
        .Method<&ObliqueNear::OnPreCull>("OnPreCull", kOverridable)
        .Method<&ObliqueNear::CalculateObliqueMatrix>("CalculateObliqueMatrix", kOverridable)
        .Method<&ObliqueNear::Main>("Main", kOverridable);

    // The enum is registered before the class whose axis field uses it, under a nested name. Its
    // values double as component indices for Axis, so they must stay 0, 1 and 2.
    ScriptRegisterEnum<RotationConstraint::ConstraintAxis>(image, "", "RotationConstraint/ConstraintAxis",
        {{"X", RotationConstraint::ConstraintAxis::X}, {"Y", RotationConstraint::ConstraintAxis::Y},
            {"Z", RotationConstraint::ConstraintAxis::Z}});
    ScriptClassBuilder<RotationConstraint>(image, "", "RotationConstraint", monoBehaviour)
        .Field("axis", &RotationConstraint::axis)
        .Field("min", &RotationConstraint::min)
        .Field("max", &RotationConstraint::max)
        .Field("thisTransform", &RotationConstraint::thisTransform, kRuntime)
        .Field("rotateAround", &RotationConstraint::rotateAround, kRuntime)
        .Field("minQuaternion", &RotationConstraint::minQuaternion, kRuntime)
        .Field("maxQuaternion", &RotationConstraint::maxQuaternion, kRuntime)
        .Field("range", &RotationConstraint::range, kRuntime)
        .Method<&RotationConstraint::Start>("Start", kOverridable)
        .Method<&RotationConstraint::LateUpdate>("LateUpdate", kOverridable)
        .Method<&RotationConstraint::Main>("Main", kOverridable);
}
