/*
 * Small test-scene behaviours and the function that publishes them to the script runtime. The
 * behaviours call one another mostly by method name, through messages, delayed calls and a
 * coroutine started by name, so the strings used in the bodies must match the names given to the
 * class builders in RegisterUtilityScripts. A drag runs from a mouse press in Update to an
 * iterator object that the runtime steps until the button is released, with the spring joint as
 * the state they share. Score and achievement requests go from on-screen buttons by message to a
 * receiver on the same game object, which hands them to the Game Center platform.
 */
#include "Samples/UtilityScripts.h"
#include "Samples/SampleMath.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

using namespace TevloEngine;
using namespace SampleMath;
using TevloEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

namespace
{
ScriptString* S(const char* text) { return ScriptStringNew(text); }

GameObject* NewGameObject(const char* name)
{
    auto* object = static_cast<GameObject*>(ScriptObjectNew(ScriptClassSlot<GameObject>::klass));
    object->ConstructWithName(S(name));
    return object;
}
} // namespace

// The base constructor runs first and the defaults follow it. With a count of 1 the first entry
// already acts.
void ActivateTrigger::Construct()
{
    MonoBehaviour::Construct();
    action = Mode::Activate;
    triggerCount = 1;
}

// The count drops on each call, and the action runs when it lands exactly on 0. Starting from 3,
// the calls leave 2, 1 and 0, so the third one acts; the next leaves -1 and returns. With
// repeatTrigger set, the count no longer matters and each call acts.
void ActivateTrigger::DoActivateTrigger()
{
    --triggerCount;
    if (triggerCount != 0 && !repeatTrigger)
        return;
    // With no target set, the action falls on the game object that carries this component.
    Object* currentTarget = Object::op_Implicit(target) ? target : get_gameObject();
    // The target may be a behaviour or a game object, so both casts are tried and at most one is
    // expected to succeed. A target that is neither leaves both pointers null: Enable then does
    // nothing, while the cases that need a game object stop at ScriptNullCheck.
    auto* targetBehaviour = static_cast<Behaviour*>(AsClassOrNull(currentTarget, ScriptClassSlot<Behaviour>::klass));
    auto* targetGameObject = static_cast<GameObject*>(AsClassOrNull(currentTarget, ScriptClassSlot<GameObject>::klass));
    // A behaviour stands for its owner in the cases that work on a whole game object. Only Enable
    // uses the behaviour itself.
    if (targetBehaviour != nullptr)
        targetGameObject = targetBehaviour->get_gameObject();
    switch (action)
    {
    case Mode::Trigger:
        // The message carries this method's own registered name, so other ActivateTrigger
        // components that receive it run their own count and action.
        ScriptNullCheck(targetGameObject)->BroadcastMessage(S("DoActivateTrigger"), nullptr, SendMessageOptions::RequireReceiver);
        break;
    case Mode::Replace:
        // Without a source there is nothing to put in the target's place, so the target is left
        // standing.
        if (Object::op_Implicit(source))
        {
            // The target's transform supplies the position and rotation of the copy, so the copy
            // has to be made before the target is destroyed.
            Transform* placed = ScriptNullCheck(targetGameObject)->get_transform();
            Object::InstantiateAt(source, placed->get_position(), placed->get_rotation());
            Object::DestroyNow(targetGameObject);
        }
        break;
    case Mode::Activate: ScriptNullCheck(targetGameObject)->SetActive(true); break;
    case Mode::Enable:
        if (targetBehaviour != nullptr)
            targetBehaviour->set_enabled(true);
        break;
    case Mode::Animate:
    {
        auto* animation = ScriptNullCheck(targetGameObject)->GetComponent<Animation>();
        ScriptNullCheck(animation)->Play();
        break;
    }
    case Mode::Deactivate: ScriptNullCheck(targetGameObject)->SetActive(false); break;
    }
}

void ActivateTrigger::OnTriggerEnter(Collider*) { DoActivateTrigger(); }

void TimedObjectDestructor::Construct()
{
    MonoBehaviour::Construct();
    timeOut = 1.0f;
}

// The delayed call finds its method by name, so the string must stay equal to the name registered
// for DestroyNow. The delay is read here once; changing timeOut after Awake does not move the
// appointment.
void TimedObjectDestructor::Awake() { Invoke(S("DestroyNow"), timeOut); }

void TimedObjectDestructor::DestroyNow()
{
    // Children go down with their parent, so those meant to survive must be detached before the
    // destroy.
    if (detachChildren)
        get_transform()->DetachChildren();
    // The qualifier is needed because this class's own DestroyNow hides the inherited one that
    // takes an object.
    Object::DestroyNow(get_gameObject());
}

void DragRigidbody::Construct()
{
    MonoBehaviour::Construct();
    spring = 50.0f;
    damper = 5.0f;
    drag = 10.0f;
    angularDrag = 5.0f;
    distance = 0.2f;
}

// Work happens only in the frame the button goes down. It picks a non-kinematic body within 100
// units of the camera, ties it to the dragger's joint and hands the rest of the drag to the
// DragObject coroutine.
void DragRigidbody::Update()
{
    if (!Input::GetMouseButtonDown(0))
        return;
    Camera* camera = FindCamera();
    RaycastHit hit{};
    if (!Physics::RaycastRay(ScriptNullCheck(camera)->ScreenPointToRay(Input::get_mousePosition()), &hit, 100.0f,
            Physics::kDefaultRaycastLayers))
        return;
    Rigidbody* body = hit.get_rigidbody();
    if (!Object::op_Implicit(body) || body->get_isKinematic())
        return;
    // The dragger is built on the first successful pick and reused for later drags, so one joint
    // serves them all.
    if (!Object::op_Implicit(springJoint))
    {
        GameObject* dragger = NewGameObject("Rigidbody dragger");
        auto* draggerBody = static_cast<Rigidbody*>(dragger->AddComponent(S("Rigidbody")));
        // A kinematic body is not moved by joint forces, so the spring pulls the picked body
        // towards the dragger and not the other way round.
        ScriptNullCheck(draggerBody)->set_isKinematic(true);
        springJoint = static_cast<SpringJoint*>(dragger->AddComponent(S("SpringJoint")));
    }
    Transform* draggerTransform = springJoint->get_transform();
    // The dragger must be moved before the anchor is worked out, because InverseTransformPoint
    // below measures from its current position.
    draggerTransform->set_position(hit.get_point());
    if (attachToCenterOfMass)
    {
        Vector3 anchor = get_transform()->TransformDirection(body->get_centerOfMass());
        anchor = Add(anchor, body->get_transform()->get_position());
        // The joint takes its anchor in the dragger's local space, hence the conversion from a
        // world point. The zero anchor in the other branch is the dragger's origin, which is the
        // hit point.
        springJoint->set_anchor(draggerTransform->InverseTransformPoint(anchor));
    }
    else
        springJoint->set_anchor(Vector3::get_zero());
    // The settings are copied to the joint at each pick, so a changed field takes effect with the
    // next drag.
    springJoint->set_spring(spring);
    springJoint->set_damper(damper);
    springJoint->set_maxDistance(distance);
    // The body must be connected before the coroutine starts, since its first step gets the body
    // from the joint.
    springJoint->set_connectedBody(body);
    // The hit distance is boxed as a single to match DragObject's float parameter, and the string
    // must match that method's registered name.
    StartCoroutineByName(S("DragObject"), ScriptValueBox(ScriptGetCorlib().singleClass, &hit.m_Distance));
}

// Nothing is dragged here: the call only packs the arguments into an iterator, and the work is
// done in MoveNext. The step field is not set, so MoveNext relies on a new object reading 0.
IEnumeratorObject* DragRigidbody::DragObject(float hitDistance)
{
    auto* steps = static_cast<DragRigidbodySteps*>(ScriptObjectNew(ScriptClassSlot<DragRigidbodySteps>::klass));
    steps->owner = this;
    steps->distance = hitDistance;
    // DragRigidbodySteps does not derive from IEnumeratorObject in C++; it counts as an enumerator
    // through the interface named in its registration, hence the reinterpret_cast.
    return reinterpret_cast<IEnumeratorObject*>(steps);
}

// A small state machine: step 0 saves and replaces the body's drag values, step 1 follows the
// mouse, and step 2 is finished. The first call passes straight from step 0 into step 1, so the
// dragger already moves in that call. Returning true asks for another step; false ends the
// coroutine.
bool DragRigidbodySteps::MoveNext()
{
    SpringJoint* joint = owner->springJoint;
    if (step == 0)
    {
        Rigidbody* body = ScriptNullCheck(joint)->get_connectedBody();
        // The body's own values are saved before they are overwritten, because the release below
        // puts them back.
        oldDrag = ScriptNullCheck(body)->get_drag();
        oldAngularDrag = body->get_angularDrag();
        body->set_drag(owner->drag);
        body->set_angularDrag(owner->angularDrag);
        mainCamera = owner->FindCamera();
        step = 1;
    }
    if (step == 1)
    {
        if (Input::GetMouseButton(0))
        {
            const Ray ray = ScriptNullCheck(mainCamera)->ScreenPointToRay(Input::get_mousePosition());
            Ray copy = ray;
            // The joint stays at the depth where the body was picked. If the hit was 12 units
            // along the ray, the dragger sits 12 units along the current mouse ray, however the
            // mouse moves.
            ScriptNullCheck(joint)->get_transform()->set_position(copy.GetPoint(distance));
            return true;
        }
        step = 2;
        Rigidbody* body = ScriptNullCheck(joint)->get_connectedBody();
        // If the joint has no live body any more, there is nothing to restore or let go.
        if (Object::op_Implicit(body))
        {
            body->set_drag(oldDrag);
            body->set_angularDrag(oldAngularDrag);
            // Disconnecting frees the body from the spring while the dragger and its joint remain
            // for the next pick.
            joint->set_connectedBody(nullptr);
        }
    }
    return false;
}

// A camera on this game object wins over the main camera. The result can be null when neither
// exists, so callers check it before use.
Camera* DragRigidbody::FindCamera()
{
    auto* own = static_cast<Camera*>(get_camera());
    if (Object::op_Implicit(own))
        return own;
    return Camera::get_main();
}

// Each press that hits something within 200 units leaves one unrotated copy of ParticleA at the
// hit point. Every copy gets its own 12-second lifetime, so fast clicking can leave several alive
// together.
void FireParticles4::Update()
{
    if (!Input::GetMouseButtonDown(0))
        return;
    RaycastHit hit{};
    const Ray ray = ScriptNullCheck(Camera::get_main())->ScreenPointToRay(Input::get_mousePosition());
    if (!Physics::RaycastRay(ray, &hit, 200.0f, Physics::kDefaultRaycastLayers))
        return;
    Object* copy = Object::InstantiateAt(ParticleA, hit.get_point(), Quaternion::get_identity());
    auto* instance = static_cast<GameObject*>(AsClassChecked(copy, ScriptClassSlot<GameObject>::klass));
    Object::Destroy(instance, 12.0f);
}

void RotateTornado::Construct()
{
    MonoBehaviour::Construct();
    speed = 30.0f;
    pivot = Vector3{0.0f, 50.0f, 0.0f};
}

// The angle scales with frame time, so the turning rate does not depend on the frame rate: at
// speed 30, a frame of 0.02 seconds turns by 0.6. As the axis is vertical, only the pivot's x and
// z shape the circle.
void RotateTornado::Update()
{
    // A pivot or speed that is not a number (from the scene's data) turns
    // nothing, where it would leave the position not a number for ever.
    const float angle = speed * Time::get_deltaTime();
    // Testing the product instead of speed alone also catches a finite speed whose product
    // overflows.
    if (!std::isfinite(angle) || !std::isfinite(pivot.x) || !std::isfinite(pivot.y) || !std::isfinite(pivot.z))
        return;
    get_transform()->RotateAround(pivot, Vector3::get_up(), angle);
}

// The odd spelling is part of the contract: it must equal the name under which LeaderboardMessages
// registers the method. With no receiver on this game object, the message is dropped quietly.
void JSCall::Start() { get_gameObject()->SendMessage(S("InitGameCneter"), nullptr, SendMessageOptions::DontRequireReceiver); }

void JSCall::OnGUI()
{
    if (GUI::Button(Rect{10.0f, 10.0f, 150.0f, 40.0f}, S("Submit Score")))
    {
        const int32_t score = 100;
        // The score is boxed as a 32-bit integer because SubmitScore takes an int32_t.
        get_gameObject()->SendMessage(S("SubmitScore"), ScriptValueBox(ScriptGetCorlib().int32Class, &score),
            SendMessageOptions::DontRequireReceiver);
    }
    if (GUI::Button(Rect{10.0f, 60.0f, 150.0f, 40.0f}, S("Submit Achievement")))
        get_gameObject()->SendMessage(S("SubmitAchievement"), S("20.2|your.achievement.id1.here"), SendMessageOptions::DontRequireReceiver);
}

void LeaderboardMessages::Construct()
{
    MonoBehaviour::Construct();
    scoreCategory = S("sample.score");
}

void LeaderboardMessages::InitGameCneter() { GameCenterPlatform::Internal_Authenticate(); }

void LeaderboardMessages::SubmitScore(int32_t score) { GameCenterPlatform::Internal_ReportScore(int64_t(score), scoreCategory); }

// The outputs are written only on success, so a caller's values survive a refusal. "20.2|abc"
// gives 20.2 and "abc"; "|abc", "20x|abc" and "20|a|b" are refused. "20|" passes with an empty
// identifier. The text must not be null.
bool ParseAchievementMessage(const char* text, double& percent, std::string& identifier)
{
    const char* bar = std::strchr(text, '|');
    if (bar == nullptr || std::strchr(bar + 1, '|') != nullptr)
        return false;
    // from_chars reads the invariant format whatever the process's locale.
    double value = 0.0;
    const auto [end, error] = std::from_chars(text, bar, value);
    // Stopping short of the bar means stray characters after the number. The finite test is needed
    // because from_chars accepts "nan", which would slip through both range comparisons.
    if (error != std::errc() || end != bar || !std::isfinite(value) || value < 0.0 || value > 100.0)
        return false;
    percent = value;
    identifier.assign(bar + 1);
    return true;
}

// A malformed message is logged with its text and dropped; nothing is reported to the platform.
void LeaderboardMessages::SubmitAchievement(ScriptString* text)
{
    const RtString utf8 = ScriptStringToUtf8(text);
    double percent = 0.0;
    std::string identifier;
    if (!ParseAchievementMessage(utf8.c_str(), percent, identifier))
    {
        ErrorString(std::string("LeaderboardMessages: the achievement message \"") + utf8.c_str() +
            "\" is not a percentage from 0 to 100 and an identifier joined by \"|\"");
        return;
    }
    GameCenterPlatform::Internal_ReportProgress(S(identifier.c_str()), percent);
}

// The MonoBehaviour class slot and the core library must be ready before this runs, since both are
// read here as parents, interfaces or value classes. Renaming a method string also means changing
// the messages and delayed calls that use it.
void RegisterUtilityScripts(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // Used for springJoint, which is created during play and so is kept out of the serialized
    // data.
    constexpr uint32_t kRuntime = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;

    ScriptRegisterEnum<ActivateTrigger::Mode>(image, "", "ActivateTrigger/Mode",
        {{"Trigger", ActivateTrigger::Mode::Trigger}, {"Replace", ActivateTrigger::Mode::Replace},
            {"Activate", ActivateTrigger::Mode::Activate}, {"Enable", ActivateTrigger::Mode::Enable},
            {"Animate", ActivateTrigger::Mode::Animate}, {"Deactivate", ActivateTrigger::Mode::Deactivate}});
    ScriptClassBuilder<ActivateTrigger>(image, "", "ActivateTrigger", monoBehaviour)
        .Field("action", &ActivateTrigger::action)
        .Field("target", &ActivateTrigger::target)
        .Field("source", &ActivateTrigger::source)
        .Field("triggerCount", &ActivateTrigger::triggerCount)
        .Field("repeatTrigger", &ActivateTrigger::repeatTrigger)
        .Method<&ActivateTrigger::Construct>(".ctor")
        .Method<&ActivateTrigger::DoActivateTrigger>("DoActivateTrigger", kScriptMethodPrivate)
        .Method<&ActivateTrigger::OnTriggerEnter>("OnTriggerEnter", kScriptMethodPrivate);

    ScriptClassBuilder<TimedObjectDestructor>(image, "", "TimedObjectDestructor", monoBehaviour)
        .Field("timeOut", &TimedObjectDestructor::timeOut)
        .Field("detachChildren", &TimedObjectDestructor::detachChildren)
        .Method<&TimedObjectDestructor::Construct>(".ctor")
        .Method<&TimedObjectDestructor::Awake>("Awake", kOverridable)
        .Method<&TimedObjectDestructor::DestroyNow>("DestroyNow", kOverridable)
        .Method<&TimedObjectDestructor::Main>("Main", kOverridable);

    // The iterator is a plain object, not a behaviour. Its Interface row and its virtual MoveNext
    // and get_Current are what let the runtime step it as a coroutine.
    ScriptClassBuilder<DragRigidbodySteps>(image, "", "DragRigidbody/DragObjectIterator", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Field("owner", &DragRigidbodySteps::owner, kScriptFieldPrivate)
        .Field("distance", &DragRigidbodySteps::distance, kScriptFieldPrivate)
        .Field("step", &DragRigidbodySteps::step, kScriptFieldPrivate)
        .Field("oldDrag", &DragRigidbodySteps::oldDrag, kScriptFieldPrivate)
        .Field("oldAngularDrag", &DragRigidbodySteps::oldAngularDrag, kScriptFieldPrivate)
        .Field("mainCamera", &DragRigidbodySteps::mainCamera, kScriptFieldPrivate)
        .Method<&DragRigidbodySteps::MoveNext>("MoveNext", kOverridable)
        .Method<&DragRigidbodySteps::get_Current>("get_Current", kOverridable)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    ScriptClassBuilder<DragRigidbody>(image, "", "DragRigidbody", monoBehaviour)
        .Field("spring", &DragRigidbody::spring)
        .Field("damper", &DragRigidbody::damper)
        .Field("drag", &DragRigidbody::drag)
        .Field("angularDrag", &DragRigidbody::angularDrag)
        .Field("distance", &DragRigidbody::distance)
        .Field("attachToCenterOfMass", &DragRigidbody::attachToCenterOfMass)
        .Field("springJoint", &DragRigidbody::springJoint, kRuntime)
        .Method<&DragRigidbody::Construct>(".ctor")
        .Method<&DragRigidbody::Update>("Update", kOverridable)
        .Method<&DragRigidbody::DragObject>("DragObject", kOverridable)
        .Method<&DragRigidbody::FindCamera>("FindCamera", kOverridable)
        .Method<&DragRigidbody::Main>("Main", kOverridable);

    // No constructor row is given here or for JSCall, as neither class sets defaults of its own.
    ScriptClassBuilder<FireParticles4>(image, "", "FireParticles4", monoBehaviour)
        .Field("ParticleA", &FireParticles4::ParticleA)
        .Method<&FireParticles4::Update>("Update", kOverridable)
        .Method<&FireParticles4::Main>("Main", kOverridable);

    ScriptClassBuilder<RotateTornado>(image, "", "RotateTornado", monoBehaviour)
        .Field("speed", &RotateTornado::speed)
        .Field("pivot", &RotateTornado::pivot)
        .Method<&RotateTornado::Construct>(".ctor")
        .Method<&RotateTornado::Update>("Update", kOverridable)
        .Method<&RotateTornado::Main>("Main", kOverridable);

    ScriptClassBuilder<JSCall>(image, "", "JSCall", monoBehaviour)
        .Method<&JSCall::Start>("Start", kOverridable)
        .Method<&JSCall::OnGUI>("OnGUI", kOverridable)
        .Method<&JSCall::Main>("Main", kOverridable);

    // JSCall reaches these three methods purely by the names below; there is no direct call
    // between the two classes.
    ScriptClassBuilder<LeaderboardMessages>(image, "", "LeaderboardMessages", monoBehaviour)
        .Field("scoreCategory", &LeaderboardMessages::scoreCategory)
        .Method<&LeaderboardMessages::Construct>(".ctor")
        .Method<&LeaderboardMessages::InitGameCneter>("InitGameCneter", kOverridable)
        .Method<&LeaderboardMessages::SubmitScore>("SubmitScore", kOverridable)
        .Method<&LeaderboardMessages::SubmitAchievement>("SubmitAchievement", kOverridable);
}
