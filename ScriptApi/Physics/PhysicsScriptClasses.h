#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The 3D half of the physics API in "TevloEngine.dll": the static queries
// with their hit record, the body, the colliders, the joints, the character
// controller with its hit record, and what collision messages hand scripts.
namespace TevloEngine
{
enum class ForceMode : int32_t
{
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 5,
};

// Bits of CharacterController.Move's result.
enum class CollisionFlags : int32_t
{
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

struct Rigidbody : Component
{
    float get_drag();
    void set_drag(float value);
    float get_angularDrag();
    void set_angularDrag(float value);
    bool get_isKinematic();
    void set_isKinematic(bool value);
    void set_freezeRotation(bool value);
    Vector3 get_centerOfMass();
    void INTERNAL_get_centerOfMass(Vector3* value);
    void AddForce(Vector3 force) { INTERNAL_CALL_AddForce(this, &force, ForceMode::Force); }
    void AddForceWithMode(Vector3 force, ForceMode mode) { INTERNAL_CALL_AddForce(this, &force, mode); }
    static void INTERNAL_CALL_AddForce(Rigidbody* self, Vector3* force, ForceMode mode);
    void MovePosition(Vector3 position) { INTERNAL_CALL_MovePosition(this, &position); }
    static void INTERNAL_CALL_MovePosition(Rigidbody* self, Vector3* position);
    void MoveRotation(Quaternion rot) { INTERNAL_CALL_MoveRotation(this, &rot); }
    static void INTERNAL_CALL_MoveRotation(Rigidbody* self, Quaternion* rot);
};

struct Collider : Component
{
    Rigidbody* get_attachedRigidbody();
    bool get_isTrigger();
    void set_isTrigger(bool value);
    Bounds get_bounds();
    void INTERNAL_get_bounds(Bounds* value);
};

struct BoxCollider : Collider
{
    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
    void INTERNAL_get_center(Vector3* value);
    void INTERNAL_set_center(Vector3* value);
    void INTERNAL_get_size(Vector3* value);
    void INTERNAL_set_size(Vector3* value);
};

struct SphereCollider : Collider
{
    Vector3 get_center();
    void set_center(Vector3 value);
    void INTERNAL_get_center(Vector3* value);
    void INTERNAL_set_center(Vector3* value);
    float get_radius();
    void set_radius(float value);
};

struct CapsuleCollider : Collider
{
    Vector3 get_center();
    void set_center(Vector3 value);
    void INTERNAL_get_center(Vector3* value);
    void INTERNAL_set_center(Vector3* value);
    float get_radius();
    void set_radius(float value);
    float get_height();
    void set_height(float value);
    int32_t get_direction();
    void set_direction(int32_t value);
};

struct Mesh;

struct MeshCollider : Collider
{
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    bool get_convex();
    void set_convex(bool value);
};

struct CharacterController : Collider
{
    CollisionFlags Move(Vector3 motion) { return INTERNAL_CALL_Move(this, &motion); }
    static CollisionFlags INTERNAL_CALL_Move(CharacterController* self, Vector3* motion);
    bool get_isGrounded();
    Vector3 get_velocity();
    void INTERNAL_get_velocity(Vector3* value);
    float get_radius();
    float get_height();
    Vector3 get_center();
    void INTERNAL_get_center(Vector3* value);
    float get_slopeLimit();
    float get_stepOffset();
};

struct Joint : Component
{
    Rigidbody* get_connectedBody();
    void set_connectedBody(Rigidbody* value);
    void set_anchor(Vector3 value) { INTERNAL_set_anchor(&value); }
    void INTERNAL_set_anchor(Vector3* value);
};

struct SpringJoint : Joint
{
    void set_spring(float value);
    void set_damper(float value);
    void set_maxDistance(float value);
};

// The engine's other physics classes, so that scripts can name them in
// component queries.
struct HingeJoint : Joint
{
};
struct FixedJoint : Joint
{
};
struct CharacterJoint : Joint
{
};
struct ConfigurableJoint : Joint
{
};
struct WheelCollider : Collider
{
};
struct PhysicMaterial : Object
{
};

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    Collider* m_Collider;

    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    float get_distance() { return m_Distance; }
    Collider* get_collider() { return m_Collider; }
    Rigidbody* get_rigidbody();
    Transform* get_transform();
};

// Static queries of the 3D scene.
struct Physics : ScriptObject
{
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static Vector3 get_gravity();
    static void INTERNAL_get_gravity(Vector3* value);
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layermask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layerMask);
    static bool RaycastRay(Ray ray, RaycastHit* hitInfo, float distance, int32_t layerMask);
    static bool RaycastRayDistance(Ray ray, RaycastHit* hitInfo, float distance);
    static bool RaycastRayDefault(Ray ray, RaycastHit* hitInfo);
    static ScriptArrayOf<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask);
    static ScriptArrayOf<RaycastHit>* RaycastAllRay(Ray ray, float distance, int32_t layerMask);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit* hitInfo, int32_t layerMask);
};

struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    Collider* m_ThisCollider;
    Collider* m_OtherCollider;

    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Collider* get_thisCollider() { return m_ThisCollider; }
    Collider* get_otherCollider() { return m_OtherCollider; }
};

// What a collision message hands a script: the other party's body and
// collider, the contact points and the relative velocity, as the receiver
// sees them.
struct Collision : ScriptObject
{
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    ScriptArrayOf<ContactPoint>* m_Contacts;

    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Rigidbody* get_rigidbody() { return m_Rigidbody; }
    Collider* get_collider() { return m_Collider; }
    ScriptArrayOf<ContactPoint>* get_contacts() { return m_Contacts; }
    Transform* get_transform();
    GameObject* get_gameObject();
};

// What "OnControllerColliderHit" hands a script: one touch of a move.
struct ControllerColliderHit : ScriptObject
{
    CharacterController* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    CharacterController* get_controller() { return m_Controller; }
    Collider* get_collider() { return m_Collider; }
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
};

// Registers the classes above; `object` and `component` are their bases.
// Also installs the collision and controller-hit makers of the messages.
void RegisterPhysicsScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetPhysicsInternalCallSlots(size_t& count);
} // namespace TevloEngine

struct ContactRecord;
struct ControllerHitRecord;
class CharacterController;
// The managed Collision of a contact record for the side its flipped flag
// names; a new object for every receiving script method.
void* CreateScriptingCollision(const ContactRecord& record);
// Sends "OnControllerColliderHit" with a new managed hit to the controller's
// game object.
void SendControllerColliderHit(CharacterController& controller, const ControllerHitRecord& hit);
