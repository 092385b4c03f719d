/*
 * Registers the 3D physics classes with the script image, implements their ray queries and builds
 * the managed objects that physics messages carry. The many query overloads funnel into two
 * internal calls, one for a single hit and one for an array of hits. Registration stores three
 * class handles in file-level globals and installs the message makers; until those handles are
 * set, the makers produce nothing. A collision message goes from MakeCollisionArgument through the
 * physics interface to CreateScriptingCollision, while a controller touch goes straight to
 * SendControllerColliderHit, which builds the hit and sends it.
 */
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

#include <cstddef>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"

namespace TevloEngine
{
namespace
{
// Stands for "no distance limit" in the short overloads, and must agree with the "Mathf.Infinity"
// default recorded for the full ones at registration.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Copies component by component, for vectors placed in newly made managed objects. Ray hits do not
// pass through here, since their records are written in place.
Vector3 Managed(const Vector3f& v) { return Vector3{v.x, v.y, v.z}; }

// Null until RegisterPhysicsScriptClasses has run. The two makers at the end of the file read
// these handles to allocate objects, and give up quietly while the one they need is null.
ScriptClass* g_CollisionClass = nullptr;
ScriptClass* g_ContactPointClass = nullptr;
ScriptClass* g_ControllerColliderHitClass = nullptr;
} // namespace

// ---- Hit records and queries

// The query writes native records straight into managed ones.
static_assert(sizeof(RaycastHit) == sizeof(::RaycastHit) && offsetof(RaycastHit, m_Collider) == offsetof(::RaycastHit, m_Collider),
    "the managed hit record must match the native one");

// The body is not stored in the hit: it is asked of the collider at each call. A hit kept for
// later therefore reports the body attached at the time of reading, not at the time of the query.
Rigidbody* RaycastHit::get_rigidbody() { return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr; }

// Prefers the body's transform to the collider's. For a collider on a child object whose body sits
// on the parent, this yields the parent's transform; a collider without a body yields its own, and
// a hit without a collider yields null.
Transform* RaycastHit::get_transform()
{
    if (Rigidbody* body = get_rigidbody(); Object::op_Implicit(body))
        return body->get_transform();
    if (Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}


// Takes the vectors by value so that it can pass the addresses of its own copies; they live until
// the internal call returns. The single-hit overloads and Linecast all end here, so a change to
// the call's arguments is made in one place.
bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layermask)
{
    return INTERNAL_CALL_Internal_Raycast(&origin, &direction, hitInfo, distance, layermask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}

// Unpacks the ray into origin and direction, which leaves the direction exactly as the Ray holds
// it.
bool Physics::RaycastRay(Ray ray, RaycastHit* hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(ray.m_Origin, ray.m_Direction, hitInfo, distance, layerMask);
}

// The overloads from here on fill in what the caller left out: the layer mask, and for the
// "Default" ones the infinite distance too. They have distinct C++ names but are registered under
// the script names "Raycast", "RaycastAll" and "Linecast".
bool Physics::RaycastRayDistance(Ray ray, RaycastHit* hitInfo, float distance) { return RaycastRay(ray, hitInfo, distance, kDefaultRaycastLayers); }
bool Physics::RaycastDistance(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float distance)
{
    return Raycast(origin, direction, hitInfo, distance, kDefaultRaycastLayers);
}
bool Physics::RaycastDefault(Vector3 origin, Vector3 direction, RaycastHit* hitInfo)
{
    return Raycast(origin, direction, hitInfo, kInfinity, kDefaultRaycastLayers);
}
ScriptArrayOf<RaycastHit>* Physics::RaycastAllDistance(Vector3 origin, Vector3 direction, float distance)
{
    return RaycastAll(origin, direction, distance, kDefaultRaycastLayers);
}
ScriptArrayOf<RaycastHit>* Physics::RaycastAllDefault(Vector3 origin, Vector3 direction)
{
    return RaycastAll(origin, direction, kInfinity, kDefaultRaycastLayers);
}
ScriptArrayOf<RaycastHit>* Physics::RaycastAllRayDistance(Ray ray, float distance) { return RaycastAllRay(ray, distance, kDefaultRaycastLayers); }
ScriptArrayOf<RaycastHit>* Physics::RaycastAllRayDefault(Ray ray) { return RaycastAllRay(ray, kInfinity, kDefaultRaycastLayers); }
bool Physics::LinecastDefault(Vector3 start, Vector3 end, RaycastHit* hitInfo) { return Linecast(start, end, hitInfo, kDefaultRaycastLayers); }
bool Physics::RaycastRayDefault(Ray ray, RaycastHit* hitInfo) { return RaycastRay(ray, hitInfo, kInfinity, kDefaultRaycastLayers); }

// The array counterpart of Internal_Raycast: the other RaycastAll forms reach the internal call
// through this one, which again passes the addresses of its own copies.
ScriptArrayOf<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask)
{
    return INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layermask);
}

ScriptArrayOf<RaycastHit>* Physics::RaycastAllRay(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

// Turns a segment into a ray whose distance limit is the segment's length, so nothing beyond `end`
// is asked for. From (0,0,0) to (0,3,4) the direction is (0,3,4) and the distance 5.
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit* hitInfo, int32_t layerMask)
{
    Vector3 direction = Vector3::op_Subtraction(end, start);
    // The direction is handed over with its full length, not as a unit vector; the reach is given
    // by the separate distance argument.
    return Internal_Raycast(start, direction, hitInfo, direction.get_magnitude(), layerMask);
}

// ---- Messages

Transform* Collision::get_transform()
{
    // The body goes first, as in RaycastHit::get_transform, so a compound object with several
    // colliders under one body reports the body's transform whichever collider was touched.
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}

// Must choose in the same order as get_transform, or the two would describe different objects for
// one collision. Null when neither a body nor a collider is there.
GameObject* Collision::get_gameObject()
{
    if (Object::op_Implicit(m_Rigidbody))
        return m_Rigidbody->get_gameObject();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_gameObject() : nullptr;
}

namespace
{
// The messaging layer's maker of a collision message's argument goes
// through the physics interface, as any other user of the module does.
ScriptingObjectPtr MakeCollisionArgument(const MessageData& data)
{
    // The message carries the record's address as an integer, so this cast holds only for messages
    // whose data really is a ContactRecord; nothing here checks the kind.
    const ContactRecord* record = reinterpret_cast<const ContactRecord*>(data.data);
    IPhysics* physics = GetPhysicsInterface();
    // Without a record or a physics interface there is nothing to convert, and the handler's
    // argument is null.
    if (record == nullptr || physics == nullptr)
        return nullptr;
    return static_cast<ScriptingObjectPtr>(physics->ConvertContactToScripting(*record));
}

// Registers classes that have a name and a base but no members of their own. The `joint` and
// `collider` handles must come from registrations already made, so the caller runs this after both
// base classes exist.
void RegisterOtherPhysicsClasses(ScriptImage* image, const char* ns, ScriptClass* joint, ScriptClass* collider, ScriptClass* object)
{
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptClassBuilder<HingeJoint>(image, ns, "HingeJoint", joint, kSealed);
    ScriptClassBuilder<FixedJoint>(image, ns, "FixedJoint", joint, kSealed);
    ScriptClassBuilder<CharacterJoint>(image, ns, "CharacterJoint", joint, kSealed);
    ScriptClassBuilder<ConfigurableJoint>(image, ns, "ConfigurableJoint", joint, kSealed);
    ScriptClassBuilder<WheelCollider>(image, ns, "WheelCollider", collider, kSealed);
    ScriptClassBuilder<PhysicMaterial>(image, ns, "PhysicMaterial", object, kSealed);
}
} // namespace

namespace
{
// The literal field's row takes an address, so the constant gets a variable of its own. It is
// initialised from kDefaultRaycastLayers and must keep that value, since the short overloads use
// the constant directly.
int32_t s_PhysicsDefaultRaycastLayers = Physics::kDefaultRaycastLayers;
} // namespace

// Order matters where a handle is passed on: Joint precedes SpringJoint and Collider precedes the
// shapes, because each derived class is given its base's handle. The message hooks come last, when
// the class handles their makers need have been stored.
void RegisterPhysicsScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptRegisterEnum<ForceMode>(image, ns, "ForceMode",
        {{"Force", ForceMode::Force}, {"Impulse", ForceMode::Impulse}, {"VelocityChange", ForceMode::VelocityChange},
            {"Acceleration", ForceMode::Acceleration}});
    using C = CollisionFlags;
    // Several names share one value: "Sides" and "CollidedSides" are both 1, for example. All are
    // registered so that scripts can use either spelling.
    ScriptRegisterEnum<CollisionFlags>(image, ns, "CollisionFlags",
        {{"None", C::None}, {"Sides", C::Sides}, {"Above", C::Above}, {"Below", C::Below}, {"CollidedSides", C::CollidedSides},
            {"CollidedAbove", C::CollidedAbove}, {"CollidedBelow", C::CollidedBelow}});
    ScriptClassBuilder<Rigidbody>(image, ns, "Rigidbody", component, kSealed)
        TEVLO_RIGIDBODY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The handle is kept because the derived joints name it as their base. Joint and Collider are
    // registered without the sealed flag, unlike the classes derived from them.
    ScriptClass* joint = ScriptClassBuilder<Joint>(image, ns, "Joint", component)
        TEVLO_JOINT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<SpringJoint>(image, ns, "SpringJoint", joint, kSealed)
        TEVLO_SPRING_JOINT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClass* collider = ScriptClassBuilder<Collider>(image, ns, "Collider", component)
        TEVLO_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<BoxCollider>(image, ns, "BoxCollider", collider, kSealed)
        TEVLO_BOX_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<SphereCollider>(image, ns, "SphereCollider", collider, kSealed)
        TEVLO_SPHERE_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<CapsuleCollider>(image, ns, "CapsuleCollider", collider, kSealed)
        TEVLO_CAPSULE_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<MeshCollider>(image, ns, "MeshCollider", collider, kSealed)
        TEVLO_MESH_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<CharacterController>(image, ns, "CharacterController", collider, kSealed)
        TEVLO_CHARACTER_CONTROLLER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    RegisterOtherPhysicsClasses(image, ns, joint, collider, object);

    // No base class is given for this record, nor for ContactPoint; both are stored by value as
    // array elements. The Field rows list every member, including m_FaceID and m_UV, which have no
    // getter here, so that the registered layout covers the whole native record.
    ScriptClassBuilder<RaycastHit>(image, ns, "RaycastHit", nullptr)
        .Field("m_Point", &RaycastHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &RaycastHit::m_Normal, kScriptFieldPrivate)
        .Field("m_FaceID", &RaycastHit::m_FaceID, kScriptFieldPrivate)
        .Field("m_Distance", &RaycastHit::m_Distance, kScriptFieldPrivate)
        .Field("m_UV", &RaycastHit::m_UV, kScriptFieldPrivate)
        .Field("m_Collider", &RaycastHit::m_Collider, kScriptFieldPrivate)
        .Method<&RaycastHit::get_point>("get_point")
        .Method<&RaycastHit::get_normal>("get_normal")
        .Method<&RaycastHit::get_distance>("get_distance")
        .Method<&RaycastHit::get_collider>("get_collider")
        .Method<&RaycastHit::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit::get_transform>("get_transform");
    // A MethodRecord belongs to the Method row before it, and its number is the parameter's index
    // counted from 0. In Raycast(origin, direction, hitInfo, distance, layerMask) the defaults
    // therefore sit at 3 and 4; in the ray form, which has one parameter fewer, at 2 and 3. Adding
    // or moving a parameter means renumbering these. The short overloads carry the record that
    // keeps them out of the documentation. Distinct C++ names let &Physics::Name pick out one
    // function without a cast.
    ScriptClassBuilder<Physics>(image, ns, "Physics", ScriptGetCorlib().objectClass, kSealed)
        .StaticField("DefaultRaycastLayers", &s_PhysicsDefaultRaycastLayers, kScriptFieldPublic | kScriptFieldLiteral)
        TEVLO_PHYSICS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Method<&Physics::Internal_Raycast>("Internal_Raycast", kScriptMethodPrivate)
        .Method<&Physics::Raycast>("Raycast")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 3)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 4)
        .Method<&Physics::RaycastDistance>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastDefault>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastRay>("Raycast")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics::RaycastRayDistance>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastRayDefault>("Raycast")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastAll>("RaycastAll")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 2)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics::RaycastAllDistance>("RaycastAll")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastAllDefault>("RaycastAll")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastAllRay>("RaycastAll")
        .MethodRecord(DefaultValueRecord("Mathf.Infinity"), 1)
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 2)
        .Method<&Physics::RaycastAllRayDistance>("RaycastAll")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::RaycastAllRayDefault>("RaycastAll")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Physics::Linecast>("Linecast")
        .MethodRecord(DefaultValueRecord("DefaultRaycastLayers"), 3)
        .Method<&Physics::LinecastDefault>("Linecast")
        .MethodRecord(ExcludeFromDocsRecord());
    // The handle is kept because CreateScriptingCollision needs the element class to allocate the
    // contact array.
    g_ContactPointClass = ScriptClassBuilder<ContactPoint>(image, ns, "ContactPoint", nullptr)
        .Field("m_Point", &ContactPoint::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ContactPoint::m_Normal, kScriptFieldPrivate)
        .Field("m_ThisCollider", &ContactPoint::m_ThisCollider, kScriptFieldPrivate)
        .Field("m_OtherCollider", &ContactPoint::m_OtherCollider, kScriptFieldPrivate)
        .Method<&ContactPoint::get_point>("get_point")
        .Method<&ContactPoint::get_normal>("get_normal")
        .Method<&ContactPoint::get_thisCollider>("get_thisCollider")
        .Method<&ContactPoint::get_otherCollider>("get_otherCollider");
    g_CollisionClass = ScriptClassBuilder<Collision>(image, ns, "Collision", ScriptGetCorlib().objectClass)
        .Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, kScriptFieldPrivate)
        .Field("m_Rigidbody", &Collision::m_Rigidbody, kScriptFieldPrivate)
        .Field("m_Collider", &Collision::m_Collider, kScriptFieldPrivate)
        .Field("m_Contacts", &Collision::m_Contacts, kScriptFieldPrivate)
        .Method<&Collision::get_relativeVelocity>("get_relativeVelocity")
        .Method<&Collision::get_rigidbody>("get_rigidbody")
        .Method<&Collision::get_collider>("get_collider")
        .Method<&Collision::get_transform>("get_transform")
        .Method<&Collision::get_gameObject>("get_gameObject")
        .Method<&Collision::get_contacts>("get_contacts");
    // m_Push is registered as a field although no getter reads it, so the registered class matches
    // the struct that SendControllerColliderHit fills.
    g_ControllerColliderHitClass = ScriptClassBuilder<ControllerColliderHit>(image, ns, "ControllerColliderHit", ScriptGetCorlib().objectClass)
        .Field("m_Controller", &ControllerColliderHit::m_Controller, kScriptFieldPrivate)
        .Field("m_Collider", &ControllerColliderHit::m_Collider, kScriptFieldPrivate)
        .Field("m_Point", &ControllerColliderHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ControllerColliderHit::m_Normal, kScriptFieldPrivate)
        .Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection, kScriptFieldPrivate)
        .Field("m_MoveLength", &ControllerColliderHit::m_MoveLength, kScriptFieldPrivate)
        .Field("m_Push", &ControllerColliderHit::m_Push, kScriptFieldPrivate)
        .Method<&ControllerColliderHit::get_controller>("get_controller")
        .Method<&ControllerColliderHit::get_collider>("get_collider")
        .Method<&ControllerColliderHit::get_point>("get_point")
        .Method<&ControllerColliderHit::get_normal>("get_normal")
        .Method<&ControllerColliderHit::get_moveDirection>("get_moveDirection")
        .Method<&ControllerColliderHit::get_moveLength>("get_moveLength");

    // Script handlers of collision messages get their Collision through the
    // physics interface, which asks back here; the 2D maker stays.
    MonoBehaviourCollisionHooks hooks = GetMonoBehaviourCollisionHooks();
    // The hooks are read, changed in this one member and written back as a set. Building a fresh
    // set instead would drop the makers already installed in the other members.
    hooks.createCollision = &MakeCollisionArgument;
    SetMonoBehaviourCollisionHooks(hooks);
    // This is the second half of the path: the hook above calls the physics interface, and this
    // function is what builds the object.
    SetCreateScriptingCollisionFunction(&CreateScriptingCollision);
    ::CharacterController::SetHitDispatch(&SendControllerColliderHit);
}

// Splits the group into the pointer it returns and the number it writes to `count`; the pointer is
// meaningless without that number.
ScriptInternalCallSlot* const* GetPhysicsInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetPhysicsBindings();
    count = size_t(group.slotCount);
    return group.slots;
}

} // namespace TevloEngine

// Builds the Collision as one side of the contact sees it. Unflipped, the receiver is side 0 and
// is shown body and collider 1; flipped, the receiver is side 1 and is shown side 0. Every
// quantity with a direction or a side has to follow the same flag, or the object would mix two
// points of view.
void* CreateScriptingCollision(const ContactRecord& record)
{
    namespace TE = TevloEngine;
    ScriptClass* collisionClass = TE::g_CollisionClass;
    ScriptClass* pointClass = TE::g_ContactPointClass;
    // Both classes are checked before anything is allocated, so a call made before registration
    // leaves no half-built object.
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    // The receiver is the side the flipped flag names; it sees the other
    // side's body and collider, and the other's velocity minus its own.
    const bool flipped = record.flipped;
    ::Rigidbody* body = flipped ? record.rigidbody0 : record.rigidbody1;
    ::Collider* collider = flipped ? record.collider0 : record.collider1;
    // The record holds side 0's velocity minus side 1's. With velocities (3,0,0) and (1,0,0) it
    // stores (2,0,0): the flipped receiver, side 1, gets (2,0,0), and side 0 gets (-2,0,0).
    const Vector3f relative = flipped ? record.relativeVelocity : -record.relativeVelocity;
    auto* collision = reinterpret_cast<TE::Collision*>(ScriptingObjectNew(collisionClass));
    if (collision == nullptr)
        return nullptr;
    collision->m_RelativeVelocity = TE::Managed(relative);
    // The record refers to native objects; scripts must be given their managed counterparts, so
    // each reference is converted rather than copied.
    collision->m_Rigidbody = reinterpret_cast<TE::Rigidbody*>(ObjectToScriptingObject(body));
    collision->m_Collider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(collider));
    const int count = int(record.points.size());
    // The contact points are stored inline, so the element size passed here must be the same as
    // the one used to address the elements below.
    ScriptingArrayPtr contacts = ScriptingArrayNew(pointClass, int(sizeof(TE::ContactPoint)), count);
    collision->m_Contacts = static_cast<ScriptArrayOf<TE::ContactPoint>*>(contacts);
    // If the array could not be made, the loop is skipped and the Collision is still returned,
    // with null contacts. With no points in the record the array has length 0.
    for (int i = 0; contacts != nullptr && i < count; ++i)
    {
        const ContactNode& node = record.points[size_t(i)];
        // Gives the address of the element inside the array, so the assignments below fill it in
        // place and nothing has to be stored back.
        auto* point = static_cast<TE::ContactPoint*>(ScriptingArrayGetElementAddress(contacts, i, int(sizeof(TE::ContactPoint))));
        point->m_Point = TE::Managed(node.point);
        // The normal is stored for side 0's view. A stored (0,1,0) reaches side 0 unchanged and
        // side 1 as (0,-1,0).
        point->m_Normal = TE::Managed(flipped ? -node.normal : node.normal);
        // "This" is the receiver's own collider: number 0 unflipped, number 1 flipped. It is the
        // reverse of the choice for m_Collider above, which names the other side.
        point->m_ThisCollider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(flipped ? node.collider1 : node.collider0));
        point->m_OtherCollider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(flipped ? node.collider0 : node.collider1));
    }
    return collision;
}

// Takes the native controller, not the managed struct of the same name. A new managed hit is made
// for each call, so a script may keep one without a later touch overwriting it.
void SendControllerColliderHit(CharacterController& controller, const ControllerHitRecord& hit)
{
    namespace TE = TevloEngine;
    ScriptClass* klass = TE::g_ControllerColliderHitClass;
    // Without a registered class or a new object the message is not sent at all, so no handler is
    // run with a null hit.
    if (klass == nullptr)
        return;
    auto* managed = reinterpret_cast<TE::ControllerColliderHit*>(ScriptingObjectNew(klass));
    if (managed == nullptr)
        return;
    managed->m_Controller = reinterpret_cast<TE::CharacterController*>(ObjectToScriptingObject(&controller));
    managed->m_Collider = reinterpret_cast<TE::Collider*>(ObjectToScriptingObject(hit.collider));
    managed->m_Point = TE::Managed(hit.point);
    managed->m_Normal = TE::Managed(hit.normal);
    managed->m_MoveDirection = TE::Managed(hit.moveDirection);
    managed->m_MoveLength = hit.moveLength;
    // The record has no counterpart for this field, so it is set to a fixed 0.
    managed->m_Push = 0;
    // The object travels as an integer tagged with the controller-hit kind, which tells the
    // receiving side how to read it. Its fields must all be filled before the send.
    MessageData data(kMessageParameterControllerHit, reinterpret_cast<intptr_t>(managed));
    controller.SendMessageToGameObject(kOnControllerColliderHit, data);
}
