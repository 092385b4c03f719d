#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The 2D half of the physics API in "TevloEngine.dll": the body's velocity
// and forces, the collider's body, and the ray casts with their hit record.
namespace TevloEngine
{
enum class ForceMode2D : int32_t
{
    Force = 0,
    Impulse = 1,
};

struct Collider2D;

// The members over internal calls of the 2D physics classes; the bodies are
// expanded in Physics2DBindings.cpp.
#define TEVLO_RIGIDBODY2D_MEMBERS(X) \
    X(Rigidbody2D, Row, Public, Vector2, get_velocity, (), ()) \
    X(Rigidbody2D, Row, Public, void, set_velocity, (Vector2 value), (value)) \
    X(Rigidbody2D, Call, Private, void, INTERNAL_get_velocity, (Vector2* value), (value), { ScriptValueAs<Vector2f>(value) = BodyVelocity(SelfBody(self)); }) \
    X(Rigidbody2D, Call, Private, void, INTERNAL_set_velocity, (Vector2* value), (value), { SelfBody(self).SetVelocity(b2Vec2(value->x, value->y)); }) \
    X(Rigidbody2D, Row, Public, void, AddForce, (Vector2 force), (force)) \
    X(Rigidbody2D, Row, Public, void, AddForce, (Vector2 force, ForceMode2D mode), (force, mode)) \
    X(Rigidbody2D, StaticCall, Private, void, INTERNAL_CALL_AddForce, (Rigidbody2D* self, Vector2* force, ForceMode2D mode), (self, force, mode), { SelfBody(self).AddForce(b2Vec2(force->x, force->y), int32_t(mode)); })

struct Rigidbody2D : Component
{
    TEVLO_RIGIDBODY2D_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Vector2 get_velocity() { return ScriptOutValue(this, &Rigidbody2D::INTERNAL_get_velocity); }
    void set_velocity(Vector2 value) { INTERNAL_set_velocity(&value); }
    void AddForce(Vector2 force) { INTERNAL_CALL_AddForce(this, &force, ForceMode2D::Force); }
    void AddForce(Vector2 force, ForceMode2D mode) { INTERNAL_CALL_AddForce(this, &force, mode); }
};
TEVLO_RIGIDBODY2D_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_COLLIDER2D_MEMBERS(X) \
    X(Collider2D, Call, Public, Rigidbody2D*, get_attachedRigidbody, (), (), { return static_cast<Rigidbody2D*>(ObjectToScriptingObject(ScriptingObjectToObject<::Collider2D>(self).GetAttachedRigidbody())); })

struct Collider2D : Behaviour
{
    TEVLO_COLLIDER2D_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_COLLIDER2D_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    Collider2D* m_Collider;

    Vector2 get_point() { return m_Point; }
    Vector2 get_normal() { return m_Normal; }
    float get_fraction() { return m_Fraction; }
    Collider2D* get_collider() { return m_Collider; }
    Rigidbody2D* get_rigidbody();
    Transform* get_transform();
};

struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;

    Vector2 get_point() { return m_Point; }
    Vector2 get_normal() { return m_Normal; }
    Collider2D* get_collider() { return m_Collider; }
    Collider2D* get_otherCollider() { return m_OtherCollider; }
};

// What a 2D collision message hands a script: the other party's body and
// collider, the contact points and the relative velocity, as the receiver
// sees them.
struct Collision2D : ScriptObject
{
    Rigidbody2D* m_Rigidbody;
    Collider2D* m_Collider;
    ScriptArrayOf<ContactPoint2D>* m_Contacts;
    Vector2 m_RelativeVelocity;

    Rigidbody2D* get_rigidbody() { return m_Rigidbody; }
    Collider2D* get_collider() { return m_Collider; }
    ScriptArrayOf<ContactPoint2D>* get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }
    Transform* get_transform();
    GameObject* get_gameObject();
};

// Static queries of the 2D world.
#define TEVLO_PHYSICS2D_MEMBERS(X) \
    X(Physics2D, NativeStaticCall, Private, void, INTERNAL_CALL_Internal_Raycast, (Vector2* origin, Vector2* direction, float distance, int32_t layerMask, float minDepth, float maxDepth, RaycastHit2D* hit), (origin, direction, distance, layerMask, minDepth, maxDepth, hit), { RaycastInto(ScriptValueAs<Vector2f>(origin), ScriptValueAs<Vector2f>(direction), distance, layerMask, minDepth, maxDepth, hit); }) \
    X(Physics2D, NativeStaticCall, Private, ScriptArrayOf<RaycastHit2D>*, INTERNAL_CALL_RaycastAll, (Vector2* origin, Vector2* direction, float distance, int32_t layerMask, float minDepth, float maxDepth), (origin, direction, distance, layerMask, minDepth, maxDepth), { return static_cast<ScriptArrayOf<RaycastHit2D>*>(RaycastAllHits(ScriptValueAs<Vector2f>(origin), ScriptValueAs<Vector2f>(direction), distance, layerMask, minDepth, maxDepth)); }) \
    X(Physics2D, NativeStaticCall, Private, int32_t, INTERNAL_CALL_GetRayIntersectionNonAlloc, (Ray* ray, ScriptArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask), (ray, results, distance, layerMask), { return RayIntersections(reinterpret_cast<const float*>(ray), results, distance, layerMask); })

struct Physics2D : ScriptObject
{
    TEVLO_PHYSICS2D_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)

    static constexpr int32_t kDefaultRaycastLayers = -5;
    // The bodies last disabled; the static constructor makes the list.
    static inline ScriptListOf<Rigidbody2D*>* m_LastDisabledRigidbody2D = nullptr;
    static void StaticConstruct();

    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth,
        RaycastHit2D* raycastHit);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth);
    static RaycastHit2D RaycastWithMask(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D RaycastDefault(Vector2 origin, Vector2 direction);
    static ScriptArrayOf<RaycastHit2D>* RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static int32_t GetRayIntersectionNonAlloc(Ray ray, ScriptArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask);
    static int32_t GetRayIntersectionNonAllocDefault(Ray ray, ScriptArrayOf<RaycastHit2D>* results);
};

TEVLO_PHYSICS2D_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetPhysics2DBindings();

// Registers the classes above; `component` and `behaviour` are their bases.
void RegisterPhysics2DScriptClasses(ScriptImage* image, ScriptClass* component, ScriptClass* behaviour);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetPhysics2DInternalCallSlots(size_t& count);
} // namespace TevloEngine

struct MessageData;
// The managed Collision2D of a queued 2D contact record (the data of a 2D
// collision message); a new object for every receiving script method.
ScriptObject* CreateScriptingCollision2D(const MessageData& data);
