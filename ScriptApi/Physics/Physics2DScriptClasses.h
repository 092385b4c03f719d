#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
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

struct Rigidbody2D : Component
{
    Vector2 get_velocity();
    void set_velocity(Vector2 value);
    void INTERNAL_get_velocity(Vector2* value);
    void INTERNAL_set_velocity(Vector2* value);
    void AddForce(Vector2 force) { INTERNAL_CALL_AddForce(this, &force, ForceMode2D::Force); }
    void AddForceWithMode(Vector2 force, ForceMode2D mode) { INTERNAL_CALL_AddForce(this, &force, mode); }
    static void INTERNAL_CALL_AddForce(Rigidbody2D* self, Vector2* force, ForceMode2D mode);
};

struct Collider2D : Behaviour
{
    Rigidbody2D* get_attachedRigidbody();
};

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
struct Physics2D : ScriptObject
{
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth,
        RaycastHit2D* raycastHit);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth);
    static RaycastHit2D RaycastWithMask(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D RaycastDefault(Vector2 origin, Vector2 direction);
    static ScriptArrayOf<RaycastHit2D>* RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static int32_t GetRayIntersectionNonAlloc(Ray ray, ScriptArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask);
    static int32_t GetRayIntersectionNonAllocDefault(Ray ray, ScriptArrayOf<RaycastHit2D>* results);
};

// Registers the classes above; `component` and `behaviour` are their bases.
void RegisterPhysics2DScriptClasses(ScriptImage* image, ScriptClass* component, ScriptClass* behaviour);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetPhysics2DInternalCallSlots(size_t& count);
} // namespace TevloEngine

struct MessageData;
// The managed Collision2D of a queued 2D contact record (the data of a 2D
// collision message); a new object for every receiving script method.
ScriptObject* CreateScriptingCollision2D(const MessageData& data);
