/*
 * Describes the managed 3D physics classes as C++ structs and lists their script-visible members
 * in macros. Each member list is expanded several times: inside the struct to declare members,
 * after it to declare entries, and in the registration code to make method rows. The component
 * structs add no fields, because their state lives in the native object that Self<> finds from the
 * managed one. The hit, contact and collision types do hold data, and their layout has to match
 * what native code writes or registers. Vectors cross by address, so public methods taking or
 * returning them wrap a private internal call.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// The signatures below use these types by pointer only, so declarations are enough and the
// runtime's headers stay out of this one.
struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The 3D half of the physics API in "TevloEngine.dll": the static queries
// with their hit record, the body, the colliders, the joints, the character
// controller with its hit record, and what collision messages hand scripts.
namespace TevloEngine
{
// The values are passed to the native AddForce as plain integers, so they may not be renumbered.
// They are not consecutive: Acceleration is 5, and code must not count or index by them.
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
    // A move can touch on several sides at once, so test single bits instead of comparing whole
    // values: 5 means Sides and Below together. The "Collided" names repeat the values of the
    // first three bits.
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

// The members over internal calls of the 3D physics classes, in the order of
// their method rows; the bodies are expanded in PhysicsBindings.cpp.
#define TEVLO_RIGIDBODY_MEMBERS(X) \
    X(Rigidbody, Call, Public, float, get_drag, (), (), { return Self<::Rigidbody>(self).GetDrag(); }) \
    X(Rigidbody, Call, Public, void, set_drag, (float value), (value), { Self<::Rigidbody>(self).SetDrag(value); }) \
    X(Rigidbody, Call, Public, float, get_angularDrag, (), (), { return Self<::Rigidbody>(self).GetAngularDrag(); }) \
    X(Rigidbody, Call, Public, void, set_angularDrag, (float value), (value), { Self<::Rigidbody>(self).SetAngularDrag(value); }) \
    X(Rigidbody, Call, Public, bool, get_isKinematic, (), (), { return Self<::Rigidbody>(self).GetIsKinematic(); }) \
    X(Rigidbody, Call, Public, void, set_isKinematic, (bool value), (value), { Self<::Rigidbody>(self).SetIsKinematic(value); }) \
    X(Rigidbody, Call, Public, void, set_freezeRotation, (bool value), (value), { Self<::Rigidbody>(self).SetFreezeRotation(value); }) \
    X(Rigidbody, Row, Public, Vector3, get_centerOfMass, (), ()) \
    X(Rigidbody, Call, Private, void, INTERNAL_get_centerOfMass, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::Rigidbody>(self).GetCenterOfMass(); }) \
    X(Rigidbody, Row, Public, void, AddForce, (Vector3 force), (force)) \
    X(Rigidbody, NamedRow, Public, void, AddForceWithMode, (Vector3 force, ForceMode mode), (force, mode), AddForce) \
    X(Rigidbody, StaticCall, Private, void, INTERNAL_CALL_AddForce, (Rigidbody* self, Vector3* force, ForceMode mode), (self, force, mode), { Self<::Rigidbody>(self).AddForce(ScriptValueAs<Vector3f>(force), int32_t(mode)); }) \
    X(Rigidbody, Row, Public, void, MovePosition, (Vector3 position), (position)) \
    X(Rigidbody, StaticCall, Private, void, INTERNAL_CALL_MovePosition, (Rigidbody* self, Vector3* position), (self, position), { Self<::Rigidbody>(self).MovePosition(ScriptValueAs<Vector3f>(position)); }) \
    X(Rigidbody, Row, Public, void, MoveRotation, (Quaternion rot), (rot)) \
    X(Rigidbody, StaticCall, Private, void, INTERNAL_CALL_MoveRotation, (Rigidbody* self, Quaternion* rot), (self, rot), { Self<::Rigidbody>(self).MoveRotation(ScriptValueAs<Quaternionf>(rot)); })

// In this namespace the plain name means the managed object, while ::Rigidbody in the member list
// is the native component. Mixing the two up compiles in some casts, so keep the leading colons.
struct Rigidbody : Component
{
    // Declares the members marked as calls in the list. Those marked Row have only a method row
    // there, and their bodies are written by hand below; a new Row entry needs such a body.
    TEVLO_RIGIDBODY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Vector3 get_centerOfMass() { return ScriptOutValue(this, &Rigidbody::INTERNAL_get_centerOfMass); }
    // The parameter is this function's own copy, which makes its address valid for the length of
    // the call. Leaving out the mode means ForceMode::Force, which is 0.
    void AddForce(Vector3 force) { INTERNAL_CALL_AddForce(this, &force, ForceMode::Force); }
    // Has its own C++ name so that a pointer to it is unambiguous; the NamedRow entry registers it
    // as "AddForce", which scripts see as an overload.
    void AddForceWithMode(Vector3 force, ForceMode mode) { INTERNAL_CALL_AddForce(this, &force, mode); }
    void MovePosition(Vector3 position) { INTERNAL_CALL_MovePosition(this, &position); }
    void MoveRotation(Quaternion rot) { INTERNAL_CALL_MoveRotation(this, &rot); }
};
// Expands the same list again outside the struct for the entry declarations. Since members,
// entries and method rows share one list, a changed signature is edited there once.
TEVLO_RIGIDBODY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The bounds cross as centre and extents, three floats each.
#define TEVLO_COLLIDER_MEMBERS(X) \
    X(Collider, Call, Public, Rigidbody*, get_attachedRigidbody, (), (), { return static_cast<Rigidbody*>(ObjectToScriptingObject(Self<::Collider>(self).GetRigidbody())); }) \
    X(Collider, Call, Public, bool, get_isTrigger, (), (), { return Self<::Collider>(self).GetIsTrigger(); }) \
    X(Collider, Call, Public, void, set_isTrigger, (bool value), (value), { Self<::Collider>(self).SetIsTrigger(value); }) \
    X(Collider, Row, Public, Bounds, get_bounds, (), ()) \
    X(Collider, Call, Private, void, INTERNAL_get_bounds, (Bounds* value), (value), { WriteColliderBounds(Self<::Collider>(self).GetBounds(), reinterpret_cast<float*>(value)); })

struct Collider : Component
{
    // The private bounds call reinterprets Bounds as an array of floats, so Bounds must remain six
    // consecutive floats, centre first, with no other member.
    TEVLO_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Bounds get_bounds() { return ScriptOutValue(this, &Collider::INTERNAL_get_bounds); }
};
TEVLO_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_BOX_COLLIDER_MEMBERS(X) \
    X(BoxCollider, Row, Public, Vector3, get_center, (), ()) \
    X(BoxCollider, Row, Public, void, set_center, (Vector3 value), (value)) \
    X(BoxCollider, Call, Private, void, INTERNAL_get_center, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::BoxCollider>(self).GetCenter(); }) \
    X(BoxCollider, Call, Private, void, INTERNAL_set_center, (Vector3* value), (value), { Self<::BoxCollider>(self).SetCenter(ScriptValueAs<Vector3f>(value)); }) \
    X(BoxCollider, Row, Public, Vector3, get_size, (), ()) \
    X(BoxCollider, Row, Public, void, set_size, (Vector3 value), (value)) \
    X(BoxCollider, Call, Private, void, INTERNAL_get_size, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::BoxCollider>(self).GetSize(); }) \
    X(BoxCollider, Call, Private, void, INTERNAL_set_size, (Vector3* value), (value), { Self<::BoxCollider>(self).SetSize(ScriptValueAs<Vector3f>(value)); })

struct BoxCollider : Collider
{
    // Centre and size each take two layers: a public method by value, which scripts call, and a
    // private one by pointer, which crosses into native code.
    TEVLO_BOX_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Vector3 get_center() { return ScriptOutValue(this, &BoxCollider::INTERNAL_get_center); }
    // Passes the address of its own copy, so the caller's vector is not touched.
    void set_center(Vector3 value) { INTERNAL_set_center(&value); }
    Vector3 get_size() { return ScriptOutValue(this, &BoxCollider::INTERNAL_get_size); }
    void set_size(Vector3 value) { INTERNAL_set_size(&value); }
};
TEVLO_BOX_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_SPHERE_COLLIDER_MEMBERS(X) \
    X(SphereCollider, Row, Public, Vector3, get_center, (), ()) \
    X(SphereCollider, Row, Public, void, set_center, (Vector3 value), (value)) \
    X(SphereCollider, Call, Private, void, INTERNAL_get_center, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::SphereCollider>(self).GetCenter(); }) \
    X(SphereCollider, Call, Private, void, INTERNAL_set_center, (Vector3* value), (value), { Self<::SphereCollider>(self).SetCenter(ScriptValueAs<Vector3f>(value)); }) \
    X(SphereCollider, Call, Public, float, get_radius, (), (), { return Self<::SphereCollider>(self).GetRadius(); }) \
    X(SphereCollider, Call, Public, void, set_radius, (float value), (value), { Self<::SphereCollider>(self).SetRadius(value); })

struct SphereCollider : Collider
{
    // The radius is a float and crosses by value, so it needs no wrapper; the centre does, as for
    // the box.
    TEVLO_SPHERE_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Vector3 get_center() { return ScriptOutValue(this, &SphereCollider::INTERNAL_get_center); }
    void set_center(Vector3 value) { INTERNAL_set_center(&value); }
};
TEVLO_SPHERE_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_CAPSULE_COLLIDER_MEMBERS(X) \
    X(CapsuleCollider, Row, Public, Vector3, get_center, (), ()) \
    X(CapsuleCollider, Row, Public, void, set_center, (Vector3 value), (value)) \
    X(CapsuleCollider, Call, Private, void, INTERNAL_get_center, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::CapsuleCollider>(self).GetCenter(); }) \
    X(CapsuleCollider, Call, Private, void, INTERNAL_set_center, (Vector3* value), (value), { Self<::CapsuleCollider>(self).SetCenter(ScriptValueAs<Vector3f>(value)); }) \
    X(CapsuleCollider, Call, Public, float, get_radius, (), (), { return Self<::CapsuleCollider>(self).GetRadius(); }) \
    X(CapsuleCollider, Call, Public, void, set_radius, (float value), (value), { Self<::CapsuleCollider>(self).SetRadius(value); }) \
    X(CapsuleCollider, Call, Public, float, get_height, (), (), { return Self<::CapsuleCollider>(self).GetHeight(); }) \
    X(CapsuleCollider, Call, Public, void, set_height, (float value), (value), { Self<::CapsuleCollider>(self).SetHeight(value); }) \
    X(CapsuleCollider, Call, Public, int32_t, get_direction, (), (), { return Self<::CapsuleCollider>(self).GetDirection(); }) \
    X(CapsuleCollider, Call, Public, void, set_direction, (int32_t value), (value), { Self<::CapsuleCollider>(self).SetDirection(value); })

struct CapsuleCollider : Collider
{
    // Radius, height and direction are plain calls, with direction carried as an integer. They
    // pass values straight on, so no range is checked or clamped at this level.
    TEVLO_CAPSULE_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Vector3 get_center() { return ScriptOutValue(this, &CapsuleCollider::INTERNAL_get_center); }
    void set_center(Vector3 value) { INTERNAL_set_center(&value); }
};
TEVLO_CAPSULE_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Mesh;

// The mesh reference is built from the managed object's instance ID, as
// given: null or an ID of 0 clears it.
#define TEVLO_MESH_COLLIDER_MEMBERS(X) \
    X(MeshCollider, Call, Public, Mesh*, get_sharedMesh, (), (), { return static_cast<Mesh*>(ObjectToScriptingObject(Self<::MeshCollider>(self).GetSharedMesh())); }) \
    X(MeshCollider, Call, Public, void, set_sharedMesh, (Mesh* value), (value), { Self<::MeshCollider>(self).SetSharedMesh(ReferenceFromScripting<::Mesh>(value)); }) \
    X(MeshCollider, Call, Public, bool, get_convex, (), (), { return Self<::MeshCollider>(self).GetConvex(); }) \
    X(MeshCollider, Call, Public, void, set_convex, (bool value), (value), { Self<::MeshCollider>(self).SetConvex(value); })

// Mesh is only declared above, which is enough because it is used here by pointer. Code that needs
// its members has to include the mesh classes' header.
struct MeshCollider : Collider
{
    // The getter goes from native mesh to managed object, and the setter goes from managed object
    // to a native reference; the two use different conversions.
    TEVLO_MESH_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_MESH_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_CHARACTER_CONTROLLER_MEMBERS(X) \
    X(CharacterController, Row, Public, CollisionFlags, Move, (Vector3 motion), (motion)) \
    X(CharacterController, StaticCall, Private, CollisionFlags, INTERNAL_CALL_Move, (CharacterController* self, Vector3* motion), (self, motion), { return CollisionFlags(int32_t(Self<::CharacterController>(self).Move(ScriptValueAs<Vector3f>(motion)))); }) \
    X(CharacterController, Call, Public, bool, get_isGrounded, (), (), { return Self<::CharacterController>(self).IsGrounded(); }) \
    X(CharacterController, Row, Public, Vector3, get_velocity, (), ()) \
    X(CharacterController, Call, Private, void, INTERNAL_get_velocity, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::CharacterController>(self).GetVelocity(); }) \
    X(CharacterController, Call, Public, float, get_radius, (), (), { return Self<::CharacterController>(self).GetRadius(); }) \
    X(CharacterController, Call, Public, float, get_height, (), (), { return Self<::CharacterController>(self).GetHeight(); }) \
    X(CharacterController, Row, Public, Vector3, get_center, (), ()) \
    X(CharacterController, Call, Private, void, INTERNAL_get_center, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = Self<::CharacterController>(self).GetCenter(); }) \
    X(CharacterController, Call, Public, float, get_slopeLimit, (), (), { return Self<::CharacterController>(self).GetSlopeLimit(); }) \
    X(CharacterController, Call, Public, float, get_stepOffset, (), (), { return Self<::CharacterController>(self).GetStepOffset(); })

struct CharacterController : Collider
{
    // Derives from Collider, so the trigger flag, the bounds and the attached body are reachable
    // through a controller as well. Apart from Move, the members added here just read state:
    // radius, height, centre, slope limit and step offset have no setters in this list.
    TEVLO_CHARACTER_CONTROLLER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    CollisionFlags Move(Vector3 motion) { return INTERNAL_CALL_Move(this, &motion); }
    // ScriptOutValue turns a call that writes through a pointer into one that returns the value,
    // as the vector and bounds getters of the other components do.
    Vector3 get_velocity() { return ScriptOutValue(this, &CharacterController::INTERNAL_get_velocity); }
    Vector3 get_center() { return ScriptOutValue(this, &CharacterController::INTERNAL_get_center); }
};
TEVLO_CHARACTER_CONTROLLER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_JOINT_MEMBERS(X) \
    X(Joint, Call, Public, Rigidbody*, get_connectedBody, (), (), { return static_cast<Rigidbody*>(ObjectToScriptingObject(Self<Tevlo::Joint>(self).GetConnectedBody())); }) \
    X(Joint, Call, Public, void, set_connectedBody, (Rigidbody* value), (value), { Self<Tevlo::Joint>(self).SetConnectedBody(ReferenceFromScripting<::Rigidbody>(value)); }) \
    X(Joint, Row, Public, void, set_anchor, (Vector3 value), (value)) \
    X(Joint, Call, Private, void, INTERNAL_set_anchor, (Vector3* value), (value), { Self<Tevlo::Joint>(self).SetAnchor(ScriptValueAs<Vector3f>(value)); })

struct Joint : Component
{
    // The native joints are in namespace Tevlo, unlike the native bodies and colliders, which are
    // global. A new joint member therefore uses Self<Tevlo::Joint>.
    TEVLO_JOINT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void set_anchor(Vector3 value) { INTERNAL_set_anchor(&value); }
};
TEVLO_JOINT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_SPRING_JOINT_MEMBERS(X) \
    X(SpringJoint, Call, Public, void, set_spring, (float value), (value), { Self<Tevlo::SpringJoint>(self).SetSpring(value); }) \
    X(SpringJoint, Call, Public, void, set_damper, (float value), (value), { Self<Tevlo::SpringJoint>(self).SetDamper(value); }) \
    X(SpringJoint, Call, Public, void, set_maxDistance, (float value), (value), { Self<Tevlo::SpringJoint>(self).SetMaxDistance(value); })

struct SpringJoint : Joint
{
    // These setters have no matching getters in the list, and each passes its float on unchanged.
    TEVLO_SPRING_JOINT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SPRING_JOINT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The engine's other physics classes, so that scripts can name them in
// component queries.
struct HingeJoint : Joint
{
};
// Like its neighbours, an empty struct: it supplies a distinct C++ type and base for the
// registration, and scripts reach the members inherited from Joint.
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
// Derives from Object rather than Component, and is registered with the `object` handle
// accordingly.
struct PhysicMaterial : Object
{
};

// Overlaid on the native hit record, so fields may not be added, removed or reordered on one side
// alone. The static_assert beside the queries compares the total size and the offset of
// m_Collider; the order of the fields before it has to be kept by hand.
struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    // Has no getter here, but it must stay: removing it would shift every field after it away from
    // the native layout.
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    // With three-float and two-float vectors this sits at 12 + 12 + 4 + 4 + 8 = 40 bytes. It is
    // the one reference in the record; the body and the transform are derived from it on demand.
    Collider* m_Collider;

    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    float get_distance() { return m_Distance; }
    Collider* get_collider() { return m_Collider; }
    // Defined outside the struct, since it calls into the collider and tests it first; the result
    // is null for a hit without a collider.
    Rigidbody* get_rigidbody();
    Transform* get_transform();
};

// Static queries of the 3D scene. A hit record is written in the managed
// layout, which is the native hit's.
#define TEVLO_PHYSICS_MEMBERS(X) \
    X(Physics, StaticRow, Public, Vector3, get_gravity, (), ()) \
    X(Physics, StaticCall, Private, void, INTERNAL_get_gravity, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SceneGravity(); }) \
    X(Physics, NativeStaticCall, Private, bool, INTERNAL_CALL_Internal_Raycast, (Vector3* origin, Vector3* direction, RaycastHit* hitInfo, float distance, int32_t layermask), (origin, direction, hitInfo, distance, layermask), { return Raycast3DInto(&ScriptValueAs<Vector3f>(origin), &ScriptValueAs<Vector3f>(direction), hitInfo, distance, layermask); }) \
    X(Physics, NativeStaticCall, Private, ScriptArrayOf<RaycastHit>*, INTERNAL_CALL_RaycastAll, (Vector3* origin, Vector3* direction, float distance, int32_t layermask), (origin, direction, distance, layermask), { return static_cast<ScriptArrayOf<RaycastHit>*>(Raycast3DAll(&ScriptValueAs<Vector3f>(origin), &ScriptValueAs<Vector3f>(direction), distance, layermask)); })

// Holds no data and is used through static functions alone. The hand-written queries below are not
// in the member list, so each needs its own Method row at registration.
struct Physics : ScriptObject
{
    TEVLO_PHYSICS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)

    static constexpr int32_t kDefaultRaycastLayers = -5;

    // Does by hand what ScriptOutValue does for components, as there is no object to call the
    // getter on.
    static Vector3 get_gravity()
    {
        Vector3 value{};
        INTERNAL_get_gravity(&value);
        return value;
    }
    // The common end of the single-hit queries. `hitInfo` is written by native code directly, so
    // it must point to a complete RaycastHit.
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layermask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layerMask);
    static bool RaycastRay(Ray ray, RaycastHit* hitInfo, float distance, int32_t layerMask);
    static bool RaycastRayDistance(Ray ray, RaycastHit* hitInfo, float distance);
    static bool RaycastRayDefault(Ray ray, RaycastHit* hitInfo);
    // Returns the hits as a managed array whose elements are whole records, not references to
    // them.
    static ScriptArrayOf<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask);
    static ScriptArrayOf<RaycastHit>* RaycastAllRay(Ray ray, float distance, int32_t layerMask);
    // `end` limits the query: its distance is the length of end minus start, so this form has no
    // distance parameter.
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit* hitInfo, int32_t layerMask);
    // The short overloads: each passes the full one's defaults.
    static bool RaycastDistance(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance);
    // "Default" in a name means that every optional argument is filled in, "Distance" that only
    // the layer mask is.
    static bool RaycastDefault(Vector3 origin, Vector3 direction, RaycastHit* hitInfo);
    static ScriptArrayOf<RaycastHit>* RaycastAllDistance(Vector3 origin, Vector3 direction, float distance);
    static ScriptArrayOf<RaycastHit>* RaycastAllDefault(Vector3 origin, Vector3 direction);
    static ScriptArrayOf<RaycastHit>* RaycastAllRayDistance(Ray ray, float distance);
    static ScriptArrayOf<RaycastHit>* RaycastAllRayDefault(Ray ray);
    static bool LinecastDefault(Vector3 start, Vector3 end, RaycastHit* hitInfo);
};
// The entries for the queries take pointers to the vectors, which is why the public functions
// above copy their arguments first.
TEVLO_PHYSICS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetPhysicsBindings();

// Stored inline in the contact array, so its size is the array's element size. A new field needs a
// Field row at registration and a value in CreateScriptingCollision.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    // The receiver's own collider, with the other party's in the next field. The two sides of one
    // contact therefore see this pair swapped and the normal negated.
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
    // The other party's velocity minus the receiver's, so the two receivers of one contact get
    // opposite vectors.
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    // Null if the array could not be allocated; get_contacts passes that on as it is.
    ScriptArrayOf<ContactPoint>* m_Contacts;

    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Rigidbody* get_rigidbody() { return m_Rigidbody; }
    Collider* get_collider() { return m_Collider; }
    ScriptArrayOf<ContactPoint>* get_contacts() { return m_Contacts; }
    // Taken from the other party's body, or from its collider if there is no body, so it describes
    // what was hit and not the receiver.
    Transform* get_transform();
    GameObject* get_gameObject();
};

// What "OnControllerColliderHit" hands a script: one touch of a move.
struct ControllerColliderHit : ScriptObject
{
    // The one that moved, which is also the one whose game object receives the message.
    CharacterController* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    // Set to 0 for each new hit and not offered through a getter.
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

// Declared outside the namespace because these are native types. The CharacterController here is a
// different type from TevloEngine::CharacterController, and the hit function takes the native one.
struct ContactRecord;
struct ControllerHitRecord;
class CharacterController;
// The managed Collision of a contact record for the side its flipped flag
// names; a new object for every receiving script method.
void* CreateScriptingCollision(const ContactRecord& record);
// Sends "OnControllerColliderHit" with a new managed hit to the controller's
// game object.
void SendControllerColliderHit(CharacterController& controller, const ControllerHitRecord& hit);
