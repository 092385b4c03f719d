/*
 * Gives scripts the 2D ray queries, hit records and collision records, and registers the 2D
 * physics classes with the script runtime. The shorter ray overloads fill in defaults and end in
 * internal calls that take vectors by address; a hit record stores its collider and looks up body
 * and transform from it on request. Registration stores two class handles and installs a hook, and
 * that hook later uses the handles to build the collision object a script handler receives.
 * Registration therefore has to run before collisions can reach scripts as objects.
 */
#include "ScriptApi/Physics/Physics2DScriptClasses.h"

#include <algorithm>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

Rigidbody2D* RaycastHit2D::get_rigidbody()
{
    // The engine's own object test guards the call, so a hit without a collider gives null instead
    // of a call through a null pointer.
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::get_transform()
{
    // The body wins over the collider: when the collider belongs to a body, the caller gets the
    // body's transform, even if the collider sits on another object.
    if (Rigidbody2D* body = get_rigidbody(); Object::op_Implicit(body))
        return body->get_transform();
    if (Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

// The vectors are by-value copies, so their addresses stay valid for the length of the call. The
// record behind raycastHit is written only when something is hit.
void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth,
    RaycastHit2D* raycastHit)
{
    INTERNAL_CALL_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    // Zeroed first because a miss leaves the record untouched. The caller then sees a null
    // collider, which is how a miss is told from a hit.
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

RaycastHit2D Physics2D::RaycastWithMask(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Infinite bounds on both sides give the widest depth range a float can express.
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::RaycastDefault(Vector2 origin, Vector2 direction)
{
    // The default mask is -5, which in two's complement has every bit set except bit 2.
    return Raycast(origin, direction, kInfinity, kDefaultRaycastLayers, -kInfinity, kInfinity);
}

ScriptArrayOf<RaycastHit2D>* Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Without hits the result is an empty array, not null; if the array itself cannot be made, the
    // internal call raises a script exception.
    return INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layerMask, -kInfinity, kInfinity);
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, ScriptArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask)
{
    // The internal call reads the ray as six consecutive floats, origin in 0 to 2 and direction in
    // 3 to 5, so extra or wider fields would break that reading.
    static_assert(sizeof(Ray) == 6 * sizeof(float), "a ray is two vectors of three floats");
    // Returns how many elements were written, at most the length of results. With 4 elements, 7
    // hits give 4, while 2 hits give 2 and leave the last two elements with their old contents. A
    // null or empty array gives 0 without a cast.
    return INTERNAL_CALL_GetRayIntersectionNonAlloc(&ray, results, distance, layerMask);
}

int32_t Physics2D::GetRayIntersectionNonAllocDefault(Ray ray, ScriptArrayOf<RaycastHit2D>* results)
{
    return GetRayIntersectionNonAlloc(ray, results, kInfinity, kDefaultRaycastLayers);
}

// Prefers the body, then the collider, then null. get_gameObject follows the same order, so both
// describe the same party.
Transform* Collision2D::get_transform()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}

GameObject* Collision2D::get_gameObject()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}

namespace
{
// Both handles are null until registration sets them, and CreateScriptingCollision2D returns null
// while either is missing.
ScriptClass* g_Collision2DClass = nullptr;
ScriptClass* g_ContactPoint2DClass = nullptr;
} // namespace

namespace
{
// The static field is registered by address, so the constant needs a variable to back it.
int32_t s_Physics2DDefaultRaycastLayers = Physics2D::kDefaultRaycastLayers;
} // namespace

// Registered as .cctor, so the list is made when the class's static constructor runs, not at
// registration. It reads the Rigidbody2D class slot at that moment.
void Physics2D::StaticConstruct()
{
    m_LastDisabledRigidbody2D = static_cast<ScriptListOf<Rigidbody2D*>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<Rigidbody2D>::klass)));
}

void RegisterPhysics2DScriptClasses(ScriptImage* image, ScriptClass* component, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<ForceMode2D>(image, ns, "ForceMode2D", {{"Force", ForceMode2D::Force}, {"Impulse", ForceMode2D::Impulse}});
    ScriptClassBuilder<Rigidbody2D>(image, ns, "Rigidbody2D", component, kScriptClassPublic | kScriptClassSealed)
        TEVLO_RIGIDBODY2D_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Collider2D>(image, ns, "Collider2D", behaviour) TEVLO_COLLIDER2D_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Registered without a base class, as is ContactPoint2D: both are plain records stored by
    // value in script arrays, whereas Collision2D is an object.
    ScriptClassBuilder<RaycastHit2D>(image, ns, "RaycastHit2D", nullptr)
        .Field("m_Centroid", &RaycastHit2D::m_Centroid, kScriptFieldPrivate)
        .Field("m_Point", &RaycastHit2D::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &RaycastHit2D::m_Normal, kScriptFieldPrivate)
        .Field("m_Distance", &RaycastHit2D::m_Distance, kScriptFieldPrivate)
        .Field("m_Fraction", &RaycastHit2D::m_Fraction, kScriptFieldPrivate)
        .Field("m_Collider", &RaycastHit2D::m_Collider, kScriptFieldPrivate)
        .Method<&RaycastHit2D::get_point>("get_point")
        .Method<&RaycastHit2D::get_normal>("get_normal")
        .Method<&RaycastHit2D::get_fraction>("get_fraction")
        .Method<&RaycastHit2D::get_collider>("get_collider")
        .Method<&RaycastHit2D::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit2D::get_transform>("get_transform");
    // The C++ overloads have distinct names so that their addresses are unambiguous, yet share one
    // script name. A MethodRecord belongs to the method before it, and its number is the
    // zero-based parameter: for Raycast, 2 is distance and 5 is maxDepth.
    ScriptClassBuilder<Physics2D>(image, ns, "Physics2D", ScriptGetCorlib().objectClass, kScriptClassPublic | kScriptClassSealed)
        .StaticField("DefaultRaycastLayers", &s_Physics2DDefaultRaycastLayers, kScriptFieldPublic | kScriptFieldLiteral)
        .StaticField("m_LastDisabledRigidbody2D", &Physics2D::m_LastDisabledRigidbody2D, kScriptFieldPrivate)
        .Method<&Physics2D::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&Physics2D::Internal_Raycast>("Internal_Raycast", kScriptMethodPrivate)
        .Method<&Physics2D::Raycast>("Raycast")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .MethodRecord(DefaultValueRecord("-Mathf.Infinity"), 4)
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 5)
        .Method<&Physics2D::RaycastWithMask>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics2D::RaycastDefault>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics2D::RaycastAll>("RaycastAll")
        .Method<&Physics2D::GetRayIntersectionNonAlloc>("GetRayIntersectionNonAlloc")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics2D::GetRayIntersectionNonAllocDefault>("GetRayIntersectionNonAlloc")
        .MethodRecord(ExcludeFromDocsRecord());
    g_ContactPoint2DClass = ScriptClassBuilder<ContactPoint2D>(image, ns, "ContactPoint2D", nullptr)
        .Field("m_Point", &ContactPoint2D::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ContactPoint2D::m_Normal, kScriptFieldPrivate)
        .Field("m_Collider", &ContactPoint2D::m_Collider, kScriptFieldPrivate)
        .Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, kScriptFieldPrivate)
        .Method<&ContactPoint2D::get_point>("get_point")
        .Method<&ContactPoint2D::get_normal>("get_normal")
        .Method<&ContactPoint2D::get_collider>("get_collider")
        .Method<&ContactPoint2D::get_otherCollider>("get_otherCollider");
    g_Collision2DClass = ScriptClassBuilder<Collision2D>(image, ns, "Collision2D", ScriptGetCorlib().objectClass)
        .Field("m_Rigidbody", &Collision2D::m_Rigidbody, kScriptFieldPrivate)
        .Field("m_Collider", &Collision2D::m_Collider, kScriptFieldPrivate)
        .Field("m_Contacts", &Collision2D::m_Contacts, kScriptFieldPrivate)
        .Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, kScriptFieldPrivate)
        .Method<&Collision2D::get_rigidbody>("get_rigidbody")
        .Method<&Collision2D::get_collider>("get_collider")
        .Method<&Collision2D::get_contacts>("get_contacts")
        .Method<&Collision2D::get_relativeVelocity>("get_relativeVelocity")
        .Method<&Collision2D::get_transform>("get_transform")
        .Method<&Collision2D::get_gameObject>("get_gameObject");
    // Script handlers of 2D collision messages get their record from here;
    // the 3D maker, when installed, stays.
    MonoBehaviourCollisionHooks hooks = GetMonoBehaviourCollisionHooks();
    hooks.createCollision2D = &CreateScriptingCollision2D;
    SetMonoBehaviourCollisionHooks(hooks);
}

// The count and the returned pointer come from the same group, so count is the bound for walking
// the slots.
ScriptInternalCallSlot* const* GetPhysics2DInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetPhysics2DBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine

// Copies the record's values into a new script object, which keeps no pointer to the record.
// Returns null when the message carries no record, the classes are not registered, or the object
// cannot be made.
ScriptObject* CreateScriptingCollision2D(const MessageData& data)
{
    using namespace TevloEngine;
    const ContactRecord2D* record = reinterpret_cast<const ContactRecord2D*>(data.data);
    if (record == nullptr || TevloEngine::g_Collision2DClass == nullptr || TevloEngine::g_ContactPoint2DClass == nullptr)
        return nullptr;
    // Served to A's side the record is swapped: A sees B's body and collider.
    const bool swapped = record->swapped != 0;
    ::Rigidbody2D* body = swapped ? record->rigidbodyB : record->rigidbodyA;
    ::Collider2D* collider = swapped ? record->colliderB : record->colliderA;
    ::Collider2D* other = swapped ? record->colliderA : record->colliderB;
    // Turns velocity and normal to the receiver's view: a stored relative velocity of (3, -2)
    // becomes (-3, 2) when swapped.
    const float sign = swapped ? -1.0f : 1.0f;
    auto* collision = reinterpret_cast<Collision2D*>(ScriptingObjectNew(TevloEngine::g_Collision2DClass));
    if (collision == nullptr)
        return nullptr;
    collision->m_Rigidbody = reinterpret_cast<TevloEngine::Rigidbody2D*>(ObjectToScriptingObject(body));
    collision->m_Collider = reinterpret_cast<TevloEngine::Collider2D*>(ObjectToScriptingObject(collider));
    // Wrapped once here and shared by all contact points below. It is the receiver's own collider,
    // while m_Collider is the other party's.
    auto* otherWrapper = reinterpret_cast<TevloEngine::Collider2D*>(ObjectToScriptingObject(other));
    collision->m_RelativeVelocity = Vector2{sign * record->relativeVelocity.x, sign * record->relativeVelocity.y};
    // Keeps the loop within the manifold's fixed point array. Box2D allows 2 points, so a count of
    // 5 becomes 2 and -1 becomes 0.
    const int count = std::clamp(record->pointCount, 0, int(b2_maxManifoldPoints));
    ScriptingArrayPtr contacts = ScriptingArrayNew(TevloEngine::g_ContactPoint2DClass, int(sizeof(ContactPoint2D)), count);
    collision->m_Contacts = static_cast<ScriptArrayOf<ContactPoint2D>*>(contacts);
    // If the array could not be made, the loop is skipped and the collision is still returned,
    // with null contacts.
    for (int i = 0; contacts != nullptr && i < count; ++i)
    {
        auto* point = static_cast<ContactPoint2D*>(ScriptingArrayGetElementAddress(contacts, i, int(sizeof(ContactPoint2D))));
        point->m_Point = Vector2{record->worldManifold.points[i].x, record->worldManifold.points[i].y};
        // A manifold has one normal for all its points, so the points differ only in position.
        point->m_Normal = Vector2{sign * record->worldManifold.normal.x, sign * record->worldManifold.normal.y};
        point->m_Collider = collision->m_Collider;
        point->m_OtherCollider = otherWrapper;
    }
    return collision;
}
