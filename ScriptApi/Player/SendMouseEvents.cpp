/*
 * Turns the pointer position and the state of mouse button 0 into OnMouse messages on game
 * objects. The player loop step invokes DoSendMouseEvents through the script runtime; it gets
 * camera rays from the installed provider and fills one hit each for GUI, 3D physics and 2D
 * physics, with later cameras overriding earlier ones. SendEvents then compares each hit with the
 * one last hovered and the one pressed, which static arrays keep between runs. The classes must be
 * registered before the step runs, because those arrays are made from the registered types.
 */
#include "ScriptApi/Player/SendMouseEvents.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PointerRays.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

namespace TevloEngine
{
namespace
{
// The values index both kMessageNames and the cached strings, so a new message goes before
// kMouseMessageCount, with its name at the same position in the table.
enum MouseMessage
{
    kOnMouseDown,
    kOnMouseUp,
    kOnMouseUpAsButton,
    kOnMouseDrag,
    kOnMouseEnter,
    kOnMouseExit,
    kOnMouseOver,
    kMouseMessageCount,
};
const char* const kMessageNames[kMouseMessageCount] = {"OnMouseDown", "OnMouseUp", "OnMouseUpAsButton", "OnMouseDrag",
    "OnMouseEnter", "OnMouseExit", "OnMouseOver"};
// Made once: a steady frame allocates nothing managed. Static storage is a
// root of the collector.
ScriptString* s_MessageNames[kMouseMessageCount] = {};
// The cameras' records, kept while their number stays the same.
std::vector<PointerCameraRay, StlAllocatorWithLabel<PointerCameraRay, kMemScriptingNativeRuntime>>* s_Cameras = nullptr;

ScriptString* MessageName(MouseMessage message)
{
    if (s_MessageNames[message] == nullptr)
        s_MessageNames[message] = ScriptStringNew(kMessageNames[message]);
    return s_MessageNames[message];
}

// An empty hit converts to false and compares equal to another empty hit, so a pointer that stays
// over nothing sends no hover message.
SendMouseEvents::HitInfo EmptyHit() { return SendMouseEvents::HitInfo{nullptr, nullptr}; }

// The cast to T is not checked: the caller must name a type that fits the object's script class.
template<class T>
T* ScriptObjectOf(::Object* object)
{
    return static_cast<T*>(static_cast<ScriptObject*>(ObjectToScriptingObject(object)));
}

// The rectangle is x, y, width, height, and its far edges are excluded. For {0, 0, 100, 50}, x =
// 99.5 is inside and x = 100 is not, so two cameras side by side never both claim the shared edge.
bool Contains(const float rect[4], const Vector3& point)
{
    return point.x >= rect[0] && point.x < rect[0] + rect[2] && point.y >= rect[1] && point.y < rect[1] + rect[3];
}

// Covers a call that comes before the static constructor has run. m_LastHit stands for all the
// arrays, as StaticConstruct makes them together.
void EnsureState()
{
    if (SendMouseEvents::m_LastHit == nullptr)
        SendMouseEvents::StaticConstruct();
}
} // namespace

// Objects without a handler are accepted silently. The target is used unchecked, so callers test
// the hit with op_Implicit before they start sending.
void SendMouseEvents::HitInfo::SendMessage(ScriptString* name)
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

// Target and camera must both match: the same object seen through another camera counts as a new
// hit and gets an exit followed by an enter. The comparison goes through Object's own operators,
// not raw pointers.
bool SendMouseEvents::HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    return Object::op_Equality(lhs.target, rhs.target) && Object::op_Equality(lhs.camera, rhs.camera);
}

bool SendMouseEvents::HitInfo::op_Implicit(HitInfo exists)
{
    return Object::op_Inequality(exists.target, nullptr) && Object::op_Inequality(exists.camera, nullptr);
}

// Each three-element array has one slot per kind of hit, indexed by the m_HitIndex constants. The
// 2D buffer holds a single result, since only the first hit is used. Running this again forgets
// the current hover and press.
void SendMouseEvents::StaticConstruct()
{
    ScriptClass* hitClass = ScriptClassSlot<HitInfo>::klass;
    m_LastHit = static_cast<ScriptArrayOf<HitInfo>*>(ScriptArrayNew(hitClass, 3));
    m_MouseDownHit = static_cast<ScriptArrayOf<HitInfo>*>(ScriptArrayNew(hitClass, 3));
    m_CurrentHit = static_cast<ScriptArrayOf<HitInfo>*>(ScriptArrayNew(hitClass, 3));
    m_MouseRayHits2D = static_cast<ScriptArrayOf<RaycastHit2D>*>(ScriptArrayNew(ScriptClassSlot<RaycastHit2D>::klass, 1));
}

namespace
{
// Stays null when registration finds no Camera class; the script's camera buffer is then never
// filled, but hits are still computed from the native records.
ScriptClass* g_CameraClass = nullptr;

// The script's view of the cameras the query found: m_Cameras holds them in
// order, a new array only when their number differs from the last.
void FillCameraBuffer(int count)
{
    if (g_CameraClass == nullptr)
        return;
    if (SendMouseEvents::m_Cameras == nullptr || ScriptArrayLength(SendMouseEvents::m_Cameras) != size_t(count))
    {
        SendMouseEvents::m_Cameras = ScriptArrayNew(g_CameraClass, count);
        if (SendMouseEvents::m_Cameras == nullptr)
            RaiseTevloException("SendMouseEvents: no array of %d cameras could be made", count);
    }
    auto* cameras = static_cast<ScriptObject**>(ScriptArrayElementAddress(SendMouseEvents::m_Cameras, 0, sizeof(ScriptObject*)));
    for (int c = 0; c < count; ++c)
        cameras[c] = ScriptObjectOf<Object>((*s_Cameras)[size_t(c)].camera);
}
} // namespace

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras)
{
    EnsureState();
    const Vector3 mousePosition = Input::get_mousePosition();
    HitInfo* current = m_CurrentHit->Data();
    // Cleared on each run so that no hit survives from the last one; from here on the slots only
    // gather what this run's cameras find.
    for (int i = 0; i < 3; ++i)
        current[i] = EmptyHit();

    // The cameras come from the camera module; without one nothing is hit.
    int count = 0;
    // When mouseUsed is not 0 no camera is asked and the slots stay empty. SendEvents still runs,
    // so objects hovered before get their OnMouseExit.
    if (PointerRayProvider provider = GetPointerRayProvider(); provider != nullptr && mouseUsed == 0)
    {
        if (s_Cameras == nullptr)
            s_Cameras = TEVLO_NEW(std::remove_pointer_t<decltype(s_Cameras)>, kMemScriptingNativeRuntime)();
        const Vector3f pointer(mousePosition.x, mousePosition.y, mousePosition.z);
        // The provider returns how many cameras it has, even if they do not fit. On a first run
        // with three cameras, the empty buffer gives 3, the buffer grows to 3 and the second call
        // fills it. The buffer never shrinks, so later runs normally need one call.
        count = provider(pointer, s_Cameras->data(), int(s_Cameras->size()));
        if (count > int(s_Cameras->size()))
        {
            s_Cameras->resize(size_t(count));
            count = provider(pointer, s_Cameras->data(), int(s_Cameras->size()));
        }
        // The second call may report another number than the first, so the count is held between 0
        // and the records that really exist.
        count = std::max(0, std::min(count, int(s_Cameras->size())));
    }

    // Runs before any camera is skipped, so the script's array lists every camera found, including
    // those passed over below.
    FillCameraBuffer(count);

    for (int c = 0; c < count; ++c)
    {
        const PointerCameraRay& record = (*s_Cameras)[size_t(c)];
        Object* camera = ScriptObjectOf<Object>(record.camera);
        if (!Object::op_Implicit(camera))
            continue;
        if (skipRTCameras != 0 && record.rendersToTexture)
            continue;
        if (!Contains(record.pixelRect, mousePosition))
            continue;
        // A camera with a GUI layer decides the GUI slot outright: with no element under the
        // pointer it clears what an earlier camera found. A camera without a layer leaves the slot
        // alone.
        if (record.hasGUILayer)
        {
            GameObject* element = ScriptObjectOf<GameObject>(record.guiHit);
            current[m_HitIndexGUI] = element != nullptr ? HitInfo{element, camera} : EmptyHit();
        }
        // An event mask of 0 turns off only the physics hits; the GUI slot has already been
        // settled.
        if (record.eventMask == 0)
            continue;
        Ray ray;
        ray.m_Origin = Vector3{record.rayOrigin.x, record.rayOrigin.y, record.rayOrigin.z};
        ray.m_Direction = Vector3{record.rayDirection.x, record.rayDirection.y, record.rayDirection.z};
        // The gap between the clip planes divided by the ray's z gives the length to search. With
        // planes at 0.3 and 1000.3 and z = -0.5, that is |1000 / -0.5| = 2000. A z near 0 would
        // make the division meaningless, so the search is unlimited then.
        const float dz = ray.m_Direction.z;
        const float distance = Mathf::Approximately(0.0f, dz) ? std::numeric_limits<float>::infinity()
                                                               : std::fabs((record.farClipPlane - record.nearClipPlane) / dz);
        // Layer 2 never takes part in pointer hits.
        const int32_t mask = int32_t(record.cullingMask & record.eventMask & ~4u);
        // With clear flags 1 or 2, a miss by this camera erases the hit of an earlier one; with
        // other flags the earlier hit shows through and is kept.
        const bool opaque = record.clearFlags == 1 || record.clearFlags == 2;

        RaycastHit hit;
        if (Physics::RaycastRay(ray, &hit, distance + 1.0f, mask))
        {
            Rigidbody* body = hit.get_rigidbody();
            // A collider attached to a rigidbody reports the body's object, so a body built from
            // several child colliders acts as one target.
            GameObject* target = body != nullptr ? body->get_gameObject() : hit.get_collider()->get_gameObject();
            current[m_HitIndexPhysics3D] = HitInfo{target, camera};
        }
        else if (opaque)
            current[m_HitIndexPhysics3D] = EmptyHit();

        // The buffer holds one element, so 1 is the only count that means a hit. Unlike the 3D
        // search, this one uses the distance without the extra unit.
        if (Physics2D::GetRayIntersectionNonAlloc(ray, m_MouseRayHits2D, distance, mask) == 1)
        {
            RaycastHit2D& first = m_MouseRayHits2D->Data()[0];
            Rigidbody2D* body = first.get_rigidbody();
            GameObject* target = body != nullptr ? body->get_gameObject() : first.get_collider()->get_gameObject();
            current[m_HitIndexPhysics2D] = HitInfo{target, camera};
        }
        else if (opaque)
            current[m_HitIndexPhysics2D] = EmptyHit();
    }

    // Messages wait until every camera has been tried, so a slot sends only for its final hit and
    // not for one that a later camera overrides.
    for (int32_t i = 0; i < 3; ++i)
        SendEvents(i, current[i]);
}

void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& pressed = m_MouseDownHit->Data()[i];
    // On the run where the button goes down, the hit is remembered and gets OnMouseDown;
    // OnMouseDrag starts with the next run while the button is held. A press over nothing stores
    // nothing.
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage(MessageName(kOnMouseDown));
        }
    }
    else if (!held)
    {
        // On release the pressed object gets OnMouseUp even if the pointer has moved off it.
        // OnMouseUpAsButton comes first, and only when the pointer is still on the same target and
        // camera. Clearing the entry keeps later runs from sending the release again.
        if (HitInfo::op_Implicit(pressed))
        {
            if (HitInfo::Compare(hit, pressed))
                pressed.SendMessage(MessageName(kOnMouseUpAsButton));
            pressed.SendMessage(MessageName(kOnMouseUp));
            pressed = EmptyHit();
        }
    }
    else if (HitInfo::op_Implicit(pressed))
        pressed.SendMessage(MessageName(kOnMouseDrag));

    // Hover works on the change since the last run. Moving from A to B sends OnMouseExit to A,
    // then OnMouseEnter and OnMouseOver to B; staying on B sends only OnMouseOver.
    HitInfo& last = m_LastHit->Data()[i];
    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
            hit.SendMessage(MessageName(kOnMouseOver));
    }
    else
    {
        if (HitInfo::op_Implicit(last))
            last.SendMessage(MessageName(kOnMouseExit));
        if (HitInfo::op_Implicit(hit))
        {
            hit.SendMessage(MessageName(kOnMouseEnter));
            hit.SendMessage(MessageName(kOnMouseOver));
        }
    }
    // The entry is read again: a message above may have run a script that
    // re-entered this class and replaced the arrays' contents.
    m_LastHit->Data()[i] = hit;
}

void RegisterSendMouseEventsClasses(ScriptImage* image)
{
    const char* ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    // The camera class is registered before this one; the field and the
    // buffer take its type (the native record holds the object as an Object).
    g_CameraClass = ScriptClassFromName(image, ns, "Camera");
    // An array kept from an earlier registration would have the element type found then, so it is
    // dropped and made anew.
    SendMouseEvents::m_Cameras = nullptr;
    // These types describe a plain Object and its array. They remain in use when no Camera class
    // was found, so the fields can be registered either way.
    ScriptType cameraType = ScriptMakeType<Object*>();
    ScriptType camerasType = ScriptMakeType<ScriptArrayOf<Object*>*>();
    if (g_CameraClass != nullptr)
    {
        cameraType.klass = g_CameraClass;
        cameraType.resolve = nullptr;
        // The array class is made once every class is registered, as the
        // other members' array types are.
        camerasType.klass = nullptr;
        camerasType.resolve = [] { return ScriptClassGetArrayClass(g_CameraClass, 1); };
    }
    ScriptClassBuilder<SendMouseEvents::HitInfo> hit(image, ns, "SendMouseEvents/HitInfo", nullptr);
    hit.Field("target", &SendMouseEvents::HitInfo::target);
    // Added by hand so that the field takes cameraType and not the member's declared Object type.
    // The member's offset inside HitInfo is raised by the size of the object header.
    ScriptClassAddField(hit.Get(), "camera", kScriptFieldPublic, cameraType,
        ScriptMemberOffset(&SendMouseEvents::HitInfo::camera) + int32_t(kObjectHeaderSize), int32_t(sizeof(Object*)),
        int32_t(alignof(Object*)), nullptr);
    hit.Method<&SendMouseEvents::HitInfo::SendMessage>("SendMessage")
        .Method<&SendMouseEvents::HitInfo::Compare>("Compare")
        .Method<&SendMouseEvents::HitInfo::op_Implicit>("op_Implicit");
    // StaticField takes an address, so the index constants are copied into statics that outlive
    // this function.
    static int32_t s_GUI = SendMouseEvents::m_HitIndexGUI;
    static int32_t s_3D = SendMouseEvents::m_HitIndexPhysics3D;
    static int32_t s_2D = SendMouseEvents::m_HitIndexPhysics2D;
    ScriptClassBuilder<SendMouseEvents>(image, ns, "SendMouseEvents", corlib.objectClass, kSealed)
        .StaticField("m_HitIndexGUI", &s_GUI, kScriptFieldPrivate | kScriptFieldStatic | kScriptFieldLiteral)
        .StaticField("m_HitIndexPhysics3D", &s_3D, kScriptFieldPrivate | kScriptFieldStatic | kScriptFieldLiteral)
        .StaticField("m_HitIndexPhysics2D", &s_2D, kScriptFieldPrivate | kScriptFieldStatic | kScriptFieldLiteral)
        .StaticField("m_LastHit", &SendMouseEvents::m_LastHit, kScriptFieldPrivate)
        .StaticField("m_MouseDownHit", &SendMouseEvents::m_MouseDownHit, kScriptFieldPrivate)
        .StaticField("m_CurrentHit", &SendMouseEvents::m_CurrentHit, kScriptFieldPrivate)
        .StaticField("m_MouseRayHits2D", &SendMouseEvents::m_MouseRayHits2D, kScriptFieldPrivate);
    // m_Cameras also needs its type chosen at run time, so the class is fetched by name for the
    // raw call and a second builder then adds the methods to it.
    ScriptClass* sender = ScriptClassFromName(image, ns, "SendMouseEvents");
    ScriptClassAddField(sender, "m_Cameras", kScriptFieldPrivate | kScriptFieldStatic,
        camerasType, 0,
        int32_t(sizeof(ScriptArray*)), int32_t(alignof(ScriptArray*)), &SendMouseEvents::m_Cameras);
    ScriptClassBuilder<SendMouseEvents>(sender)
        .Method<&SendMouseEvents::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&SendMouseEvents::DoSendMouseEvents>("DoSendMouseEvents")
        .MethodRecord(NotRenamedRecord())
        .Method<&SendMouseEvents::SendEvents>("SendEvents", kScriptMethodPrivate);
}
} // namespace TevloEngine

namespace
{
void InvokeDoSendMouseEvents(int mouseUsed, int skipRTCameras)
{
    // Without the script method the step does nothing.
    ScriptingMethodPtr method = GetCommonScriptingClasses().doSendMouseEvents;
    if (method == nullptr)
        return;
    int32_t used = mouseUsed;
    int32_t skip = skipRTCameras;
    // The arguments are passed as pointers, in the order of the method's parameters, so both
    // locals must live until the invoke returns.
    void* args[] = {&used, &skip};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(method, nullptr, args, &exception);
    // An exception from the script method is logged here and goes no further, so the player loop
    // carries on.
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}
} // namespace

// No mouse message is sent by the loop until this has run. It only stores a function pointer, so
// calling it again changes nothing.
void InstallSendMouseEventsStep() { GetPlayerLoopSteps().sendMouseEvents = &InvokeDoSendMouseEvents; }
