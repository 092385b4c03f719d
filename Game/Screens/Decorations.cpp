/*
 * Dims a light, steps through child effects, spins or slides an object and drives an orbiting
 * camera, and registers these classes with the script runtime. The behaviours share no state with
 * one another. Awake fixes the times that the light's Update reads, and the effect cycler's Start
 * fills the array that its stepping methods index. For the camera, Init derives angles, distances
 * and rotations from the transform; LateUpdate then turns input into desired values, eases the
 * current ones towards them and sets the position last.
 */
#include "Game/Screens/Decorations.h"
#include <algorithm>
#include <cmath>
#include "Game/Battle/BattleText.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
using V3 = Vector3;
V3 Add(V3 a, V3 b) { return V3::op_Addition(a, b); }
V3 Sub(V3 a, V3 b) { return V3::op_Subtraction(a, b); }
V3 Mul(V3 a, float d) { return V3::op_Multiply(a, d); }
// Stands in for the frame time in the orbit camera: dragging, zooming and easing advance by a
// fixed amount per LateUpdate call, however long the frame took.
constexpr float kStep = 0.02f;
constexpr int32_t kLeftAlt = 308;
constexpr int32_t kLeftControl = 306;
// The orbit's working state: set up by Init, never stored with a scene.
constexpr uint32_t kOrbitState = kScriptFieldPrivate | kScriptFieldNotSerialized;
} // namespace

// ---- FadeLight ----

void FadeLight::Construct()
{
    MonoBehaviour::Construct();
    maxTime = 30.0f;
}

void FadeLight::Awake()
{
    mStartTime = Time::get_time();
    mEndTime = mStartTime + maxTime;
}

// The end time is passed as the lower bound, so the fraction runs backwards: 1 at the start and 0
// at the end. With maxTime 30, 15 seconds in gives 0.5 and an intensity of 2.
float FadeLight::IntensityAt(float now) const { return 4.0f * Mathf::InverseLerp(mEndTime, mStartTime, now); }

void FadeLight::Update()
{
    if (Object::op_Implicit(lightToDim))
        lightToDim->set_intensity(IntensityAt(Time::get_time()));
}

// ---- ParticleManager ----

void ParticleManager::Start()
{
    Transform* own = get_transform();
    pLength = own->get_childCount();
    particles = static_cast<ScriptArrayOf<GameObject*>*>(ScriptArrayNew(ScriptClassSlot<GameObject>::klass, pLength));
    pTest = 0;
    // pTest serves as the write index and ends equal to pLength. Children keep the active state
    // they had in the scene; Start activates only the first one.
    for (int32_t i = 0; i < pLength; ++i)
        particles->Data()[pTest++] = own->GetChild(i)->get_gameObject();
    pLength = int32_t(ScriptArrayLength(particles));
    pCurrent = 0;
    // An effect cycler without children has nothing to show.
    if (pLength == 0)
        return;
    particles->Data()[0]->SetActive(true);
    ShowName();
    if (disableObject)
        ScriptNullCheck(goToDisable)->SetActive(false);
}

void ParticleManager::ShowName()
{
    if (Object::op_Implicit(pText))
        pText->set_text(particles->Data()[pCurrent]->get_name());
}

void ParticleManager::GoForward()
{
    // Guards the indexing below, since an empty array has no element at pCurrent.
    if (pLength == 0)
        return;
    particles->Data()[pCurrent]->SetActive(false);
    // Wraps past the end: with three children the index goes 0, 1, 2, 0. With a single child the
    // same object is switched off and on again.
    pCurrent = pCurrent + 1 < pLength ? pCurrent + 1 : 0;
    particles->Data()[pCurrent]->SetActive(true);
    ShowName();
}

void ParticleManager::GoBackward()
{
    if (pLength == 0)
        return;
    particles->Data()[pCurrent]->SetActive(false);
    // Wraps the other way, so stepping back from 0 with three children lands on 2.
    pCurrent = pCurrent < 1 ? pLength - 1 : pCurrent - 1;
    particles->Data()[pCurrent]->SetActive(true);
    ShowName();
}

// ---- RotateObject, TranslateObject ----

void RotateObject::Construct()
{
    MonoBehaviour::Construct();
    rotate = true;
}

void RotateObject::Update()
{
    // Scaling by the frame time keeps the turning rate independent of the frame rate.
    if (rotate)
        get_transform()->Rotate(V3{0.0f, 7.0f * Time::get_deltaTime(), 0.0f});
}

void TranslateObject::Update()
{
    Transform* t = get_transform();
    const V3 at = t->get_position();
    // x is computed from game time alone, so the object's placed x is overwritten while y and z
    // are kept. At time 0 it is -7, at 3.5 it is 0, at 7 it is 7, and at 14 it is back at -7.
    t->set_position(V3{Mathf::PingPong(2.0f * Time::get_time(), 14.0f) - 7.0f, at.y, at.z});
}

// ---- SmoothCameraOrbit ----

void SmoothCameraOrbit::Construct()
{
    MonoBehaviour::Construct();
    distance = 5.0f;
    maxDistance = 20.0f;
    minDistance = 0.6f;
    xSpeed = 200.0f;
    ySpeed = 200.0f;
    yMinLimit = -80;
    yMaxLimit = 80;
    zoomRate = 40;
    panSpeed = 0.3f;
    zoomDampening = 5.0f;
    autoRotate = 1.0f;
    autoRotateSpeed = 0.1f;
    currentRotation = desiredRotation = rotation = Quaternion::get_identity();
}

// Takes off at most one full turn before clamping. With limits -80 and 80, 400 becomes 40, while
// 100 is not wrapped and ends at 80.
float SmoothCameraOrbit::ClampAngle(float angle, float min, float max)
{
    if (angle < -360.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    return Mathf::Clamp(angle, min, max);
}

// Steps back from the target along the view direction, using the eased distance. With no rotation,
// no offset, the target at the origin and distance 5, the result is (0, 0, -5). targetOffset is
// subtracted too, so a positive y lowers the camera. Only the position field changes; LateUpdate
// copies it to the transform.
void SmoothCameraOrbit::PlaceBehindTarget()
{
    position = Sub(ScriptNullCheck(target)->get_position(), Add(Mul(Quaternion::op_MultiplyPoint(rotation, V3::get_forward()), currentDistance), targetOffset));
}

// Runs from both Start and OnEnable, so it must be repeatable: a target made by an earlier call is
// found again and reused, while angles and distances are taken afresh.
void SmoothCameraOrbit::Init()
{
    Transform* own = get_transform();
    if (!Object::op_Implicit(target))
    {
        auto* made = static_cast<GameObject*>(ScriptObjectNew(ScriptClassSlot<GameObject>::klass));
        made->ConstructWithName(S("Cam Target"));
        // Puts the made target straight ahead at the configured distance, so the orbit begins
        // around what the camera already faces.
        made->get_transform()->set_position(Add(own->get_position(), Mul(own->get_forward(), distance)));
        target = made->get_transform();
    }
    currentDistance = desiredDistance = distance;
    position = own->get_position();
    rotation = currentRotation = desiredRotation = own->get_rotation();
    xDeg = V3::Angle(V3::get_right(), own->get_right());
    yDeg = V3::Angle(V3::get_up(), own->get_up());
    PlaceBehindTarget();
}

void SmoothCameraOrbit::LateUpdate()
{
    Transform* own = get_transform();
    if (Input::GetMouseButton(2) && Input::GetKeyInt(kLeftAlt) && Input::GetKeyInt(kLeftControl))
    {
        // The step is proportional to the distance, so zooming slows close to the target. This
        // branch leaves the rotation and the idle timer untouched.
        desiredDistance -= Input::GetAxis(S("Mouse Y")) * kStep * float(zoomRate) * std::abs(desiredDistance);
    }
    else if (Input::GetMouseButton(0))
    {
        xDeg += Input::GetAxis(S("Mouse X")) * xSpeed * kStep;
        yDeg -= Input::GetAxis(S("Mouse Y")) * ySpeed * kStep;
        yDeg = ClampAngle(yDeg, float(yMinLimit), float(yMaxLimit));
        desiredRotation = Quaternion::Euler(yDeg, xDeg, 0.0f);
        currentRotation = own->get_rotation();
        // Closes a tenth of the remaining gap per call with the default dampening (0.02 * 5),
        // which makes the camera trail the mouse.
        rotation = Quaternion::Lerp(currentRotation, desiredRotation, kStep * zoomDampening);
        own->set_rotation(rotation);
        idleTimer = 0.0f;
        idleSmooth = 0.0f;
    }
    else
    {
        idleTimer += kStep;
        // autoRotate is both the idle delay and the switch: zero or less turns the slow spin off.
        // With 0.02 added per call, the default of 1 takes about 50 idle frames.
        if (idleTimer > autoRotate && autoRotate > 0.0f)
        {
            // Builds up from almost nothing, 0.0001 on the first step, and faster as it grows, up
            // to 1. At full strength the defaults give 20 degrees a second (200 * 0.1).
            idleSmooth = Mathf::Clamp01(idleSmooth + (idleSmooth + kStep) * 0.005f);
            xDeg += xSpeed * Time::get_deltaTime() * idleSmooth * autoRotateSpeed;
        }
        yDeg = ClampAngle(yDeg, float(yMinLimit), float(yMaxLimit));
        desiredRotation = Quaternion::Euler(yDeg, xDeg, 0.0f);
        currentRotation = own->get_rotation();
        // Also finishes the easing left over when a drag ends, at twice the drag's rate.
        rotation = Quaternion::Lerp(currentRotation, desiredRotation, 2.0f * kStep * zoomDampening);
        own->set_rotation(rotation);
    }
    desiredDistance -= Input::GetAxis(S("Mouse ScrollWheel")) * kStep * float(zoomRate) * std::abs(desiredDistance);
    // Clamped after both zoom inputs, so the eased distance never heads for a value outside the
    // limits. For example, a wheel reading of 0.1 at distance 5 gives 5 - 0.1 * 0.02 * 40 * 5 =
    // 4.6.
    desiredDistance = Mathf::Clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = Mathf::Lerp(currentDistance, desiredDistance, kStep * zoomDampening);
    // Needs this frame's rotation and currentDistance, so it has to follow both updates.
    PlaceBehindTarget();
    own->set_position(position);
}

void RegisterDecorationClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClassBuilder<FadeLight>(image, "", "FadeLight", monoBehaviour)
        .Field("lightToDim", &FadeLight::lightToDim)
        .Field("maxTime", &FadeLight::maxTime)
        .Field("mEndTime", &FadeLight::mEndTime)
        .Field("mStartTime", &FadeLight::mStartTime)
        .Method<&FadeLight::Construct>(".ctor")
        .Method<&FadeLight::Awake>("Awake", kScriptMethodPrivate)
        .Method<&FadeLight::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<ParticleManager>(image, "", "ParticleManager", monoBehaviour)
        .Field("particles", &ParticleManager::particles)
        .Field("pLength", &ParticleManager::pLength)
        .Field("pCurrent", &ParticleManager::pCurrent)
        .Field("pTest", &ParticleManager::pTest)
        .Field("pText", &ParticleManager::pText)
        .Field("disableObject", &ParticleManager::disableObject)
        .Field("goToDisable", &ParticleManager::goToDisable)
        .Method<&ParticleManager::Start>("Start", kScriptMethodPrivate)
        .Method<&ParticleManager::GoForward>("GoForward")
        .Method<&ParticleManager::GoBackward>("GoBackward");
    ScriptClassBuilder<RotateObject>(image, "", "RotateObject", monoBehaviour)
        .Field("rotate", &RotateObject::rotate)
        .Method<&RotateObject::Construct>(".ctor")
        .Method<&RotateObject::Start>("Start", kScriptMethodPrivate)
        .Method<&RotateObject::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<TranslateObject>(image, "", "TranslateObject", monoBehaviour)
        .Method<&TranslateObject::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<AudioMasterBehavior>(image, "", "AudioMasterBehavior", monoBehaviour)
        .Method<&AudioMasterBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&AudioMasterBehavior::Update>("Update", kScriptMethodPrivate);
    using O = SmoothCameraOrbit;
    // The fields marked kOrbitState are the ones Init or LateUpdate recomputes; the settings above
    // them keep the default flags. Init and PlaceBehindTarget are not registered as script
    // methods.
    ScriptClassBuilder<O>(image, "", "SmoothCameraOrbit", monoBehaviour)
        .Field("target", &O::target)
        .Field("targetOffset", &O::targetOffset)
        .Field("distance", &O::distance)
        .Field("maxDistance", &O::maxDistance)
        .Field("minDistance", &O::minDistance)
        .Field("xSpeed", &O::xSpeed)
        .Field("ySpeed", &O::ySpeed)
        .Field("yMinLimit", &O::yMinLimit)
        .Field("yMaxLimit", &O::yMaxLimit)
        .Field("zoomRate", &O::zoomRate)
        .Field("panSpeed", &O::panSpeed)
        .Field("zoomDampening", &O::zoomDampening)
        .Field("autoRotate", &O::autoRotate)
        .Field("autoRotateSpeed", &O::autoRotateSpeed)
        .Field("xDeg", &O::xDeg, kOrbitState)
        .Field("yDeg", &O::yDeg, kOrbitState)
        .Field("currentDistance", &O::currentDistance, kOrbitState)
        .Field("desiredDistance", &O::desiredDistance, kOrbitState)
        .Field("currentRotation", &O::currentRotation, kOrbitState)
        .Field("desiredRotation", &O::desiredRotation, kOrbitState)
        .Field("rotation", &O::rotation, kOrbitState)
        .Field("position", &O::position, kOrbitState)
        .Field("idleTimer", &O::idleTimer, kOrbitState)
        .Field("idleSmooth", &O::idleSmooth, kOrbitState)
        .Method<&O::Construct>(".ctor")
        .Method<&O::Start>("Start", kScriptMethodPrivate)
        .Method<&O::OnEnable>("OnEnable", kScriptMethodPrivate)
        .Method<&O::LateUpdate>("LateUpdate", kScriptMethodPrivate)
        .Method<&O::ClampAngle>("ClampAngle");
}
