// The engine's 3D and 2D physics classes ("TevloEngine.dll"): queries, hit
// records, bodies, colliders, joints and the character controller, with the
// internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace PhysicsInventory
{
// Has to be defined wherever a macro built on it is used, since the preprocessor expands V3 or RB
// at the point of use and not at their definition. Its #undef must therefore stay below the table.
#define TE "TevloEngine."
// Also used inside GETSET and VSET as the return type of the setter rows, so those two macros
// cannot be used once it is undefined.
#define V "System.Void"
// The ray tests on Physics return it and deliver the hit through a reference parameter, so the
// result says whether there is a hit to read.
#define B "System.Boolean"
// Besides the layer argument of the queries, it is the result of GetRayIntersectionNonAlloc. That
// method receives the hit array from its caller, where RaycastAll returns one.
#define I "System.Int32"
// In the 2D ray query it appears three times: once before the layer integer and twice after it.
// The order V2, V2, F, I, F, F must be kept.
#define F "System.Single"
// Used by the 2D classes, and also by the 3D hit record for its m_UV field.
#define V2 TE "Vector2"
#define V3 TE "Vector3"
#define Q TE "Quaternion"
// The overloads taking a ray replace two Vector3 parameters with this one, so Raycast has rows in
// both forms.
#define RAY TE "Ray"
// The internal call row for Raycast hangs on Internal_Raycast with all five parameters. The
// shorter overloads are managed rows without a native counterpart.
#define PH TE "Physics"
// Its ".cctor" row is the static constructor, which the runtime runs once for the type; that is
// why it is a Static row and not a Method row.
#define PH2 TE "Physics2D"
// HIT "&" makes the by-reference form for the parameter that receives the hit, and HIT "[]" the
// array. The preprocessor replaces whole identifiers, so HIT2 is not affected by this macro.
#define HIT TE "RaycastHit"
// Physics2D.Raycast returns this struct directly, while Internal_Raycast returns void and fills it
// through a trailing "&" parameter.
#define HIT2 TE "RaycastHit2D"
// The managed AddForce row takes just a vector, but the native signature also has the body itself
// and a ForceMode. INTERNAL_CALL_ entries name the receiver as their first parameter, unlike
// entries such as "set_freezeRotation(System.Boolean)".
#define RB TE "Rigidbody"
#define RB2 TE "Rigidbody2D"
#define COL TE "Collider"
// Derives from Behaviour, whereas the 3D Collider derives from Component.
#define COL2 TE "Collider2D"
#define JO TE "Joint"
#define SJ TE "SpringJoint"
#define BOX TE "BoxCollider"
#define SPH TE "SphereCollider"
#define MC TE "MeshCollider"
#define CAP TE "CapsuleCollider"
#define TC TE "TerrainCollider"
// A Collider subclass, so members such as isTrigger and bounds are listed on the base and not
// repeated here.
#define CC TE "CharacterController"
// A class, not a struct like the two raycast hit records, hence its ReferenceType row.
#define CCH TE "ControllerColliderHit"
// The numbers are not consecutive: Acceleration is 5 and follows VelocityChange at 2. The 2D
// enumeration lists just 0 and 1.
#define FM TE "ForceMode"
#define FM2 TE "ForceMode2D"
// Result of CharacterController.Move. The values are bits, so contact at the sides and below
// together is 1 + 4 = 5. The Collided names repeat the values of the short names.
#define CF TE "CollisionFlags"
// Transform in this file, but TrackedReference in ObjectsBehavioursAssetsMembers.cpp; the #undef
// at the end keeps the two meanings apart.
#define TR TE "Transform"
// A getter and setter of one type with their internal calls.
#define GETSET(klass, name, type) \
    Get(klass, "get_" name, type), Method(klass, "set_" name, type, V), InternalCall(klass, "get_" name "()"), \
        InternalCall(klass, "set_" name "(" type ")")
// For struct properties, whose native getter returns the value through a reference parameter.
// VGET(BOX, "size", V3) gives a get_size row returning Vector3 and the internal call
// "INTERNAL_get_size(TevloEngine.Vector3&)". It expands to two comma-separated rows, so it fits
// only inside an initializer list. Using GETSET for such a property would name "get_size()"
// instead, a different entry.
#define VGET(klass, name, type) Get(klass, "get_" name, type), InternalCall(klass, "INTERNAL_get_" name "(" type "&)")
// Kept separate from VGET because some struct properties appear with one accessor: anchor has a
// setter row alone, and centerOfMass and bounds a getter alone. Both directions pass the struct as
// "&" on the native side.
#define VSET(klass, name, type) Method(klass, "set_" name, type, V), InternalCall(klass, "INTERNAL_set_" name "(" type "&)")

// One GETSET entry yields four rows: GETSET(RB, "drag", F) lists get_drag, set_drag, "get_drag()"
// and "set_drag(System.Single)". Properties with a single accessor are therefore written out by
// hand, as set_spring is; GETSET would add rows for a getter as well. The closing MethodAttribute
// rows pick out one overload by its parameter list, so that text has to agree with the Static row
// of the same overload.
const InventoryRow kRows[] = {
    // ---- Hit records and enumerations
    ValueType(HIT),
    Field(HIT, "m_Point", V3),
    Field(HIT, "m_Normal", V3),
    Field(HIT, "m_FaceID", I),
    Field(HIT, "m_Distance", F),
    Field(HIT, "m_UV", V2),
    Field(HIT, "m_Collider", COL),
    Get(HIT, "get_point", V3),
    Get(HIT, "get_normal", V3),
    Get(HIT, "get_distance", F),
    Get(HIT, "get_collider", COL),
    Get(HIT, "get_rigidbody", RB),
    Get(HIT, "get_transform", TR),
    ValueType(HIT2),
    Field(HIT2, "m_Centroid", V2),
    Field(HIT2, "m_Point", V2),
    Field(HIT2, "m_Normal", V2),
    Field(HIT2, "m_Distance", F),
    Field(HIT2, "m_Fraction", F),
    Field(HIT2, "m_Collider", COL2),
    Get(HIT2, "get_point", V2),
    Get(HIT2, "get_normal", V2),
    Get(HIT2, "get_fraction", F),
    Get(HIT2, "get_collider", COL2),
    Get(HIT2, "get_rigidbody", RB2),
    Get(HIT2, "get_transform", TR),
    ReferenceType(CCH),
    Field(CCH, "m_Controller", CC),
    Field(CCH, "m_Collider", COL),
    Field(CCH, "m_Point", V3),
    Field(CCH, "m_Normal", V3),
    Field(CCH, "m_MoveDirection", V3),
    Field(CCH, "m_MoveLength", F),
    Field(CCH, "m_Push", I),
    Get(CCH, "get_collider", COL),
    Get(CCH, "get_point", V3),
    Get(CCH, "get_normal", V3),
    Get(CCH, "get_moveDirection", V3),
    Enum(FM),
    EnumValue(FM, "Force", "0"),
    EnumValue(FM, "Impulse", "1"),
    EnumValue(FM, "VelocityChange", "2"),
    EnumValue(FM, "Acceleration", "5"),
    Enum(FM2),
    EnumValue(FM2, "Force", "0"),
    EnumValue(FM2, "Impulse", "1"),
    Enum(CF),
    EnumValue(CF, "None", "0"),
    EnumValue(CF, "Sides", "1"),
    EnumValue(CF, "Above", "2"),
    EnumValue(CF, "Below", "4"),
    EnumValue(CF, "CollidedSides", "1"),
    EnumValue(CF, "CollidedAbove", "2"),
    EnumValue(CF, "CollidedBelow", "4"),

    // ---- Class bases
    Base(RB, TE "Component"),
    Base(RB2, TE "Component"),
    Base(COL, TE "Component"),
    Base(JO, TE "Component"),
    Base(BOX, COL),
    Base(SPH, COL),
    Base(MC, COL),
    Base(CAP, COL),
    Base(CC, COL),
    Base(TC, COL),
    Base(SJ, JO),
    Base(COL2, TE "Behaviour"),
    Base(TE "NavMeshAgent", TE "Behaviour"),

    // ---- Queries
    StaticField(PH, "DefaultRaycastLayers", I),
    Static(PH, "get_gravity", "", V3),
    InternalCall(PH, "INTERNAL_get_gravity(TevloEngine.Vector3&)"),
    Static(PH, "Internal_Raycast", V3 "," V3 "," HIT "&," F "," I, B),
    InternalCall(PH, "INTERNAL_CALL_Internal_Raycast(TevloEngine.Vector3&,TevloEngine.Vector3&,TevloEngine.RaycastHit&,System.Single,System.Int32)"),
    Static(PH, "Raycast", V3 "," V3 "," HIT "&," F "," I, B),
    Static(PH, "Raycast", RAY "," HIT "&," F "," I, B),
    Static(PH, "Raycast", RAY "," HIT "&," F, B),
    Static(PH, "Raycast", RAY "," HIT "&", B),
    Static(PH, "RaycastAll", V3 "," V3 "," F "," I, HIT "[]"),
    InternalCall(PH, "INTERNAL_CALL_RaycastAll(TevloEngine.Vector3&,TevloEngine.Vector3&,System.Single,System.Int32)"),
    Static(PH, "RaycastAll", RAY "," F "," I, HIT "[]"),
    Static(PH, "Linecast", V3 "," V3 "," HIT "&," I, B),
    StaticField(PH2, "DefaultRaycastLayers", I),
    Static(PH2, ".cctor", "", V),
    StaticField(PH2, "m_LastDisabledRigidbody2D", "System.Collections.Generic.List`1[TevloEngine.Rigidbody2D]"),
    Static(PH2, "Internal_Raycast", V2 "," V2 "," F "," I "," F "," F "," HIT2 "&", V),
    InternalCall(PH2, "INTERNAL_CALL_Internal_Raycast(TevloEngine.Vector2&,TevloEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,TevloEngine.RaycastHit2D&)"),
    Static(PH2, "Raycast", V2 "," V2 "," F "," I "," F "," F, HIT2),
    Static(PH2, "Raycast", V2 "," V2 "," F "," I, HIT2),
    Static(PH2, "RaycastAll", V2 "," V2 "," F "," I, HIT2 "[]"),
    InternalCall(PH2, "INTERNAL_CALL_RaycastAll(TevloEngine.Vector2&,TevloEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)"),
    Static(PH2, "GetRayIntersectionNonAlloc", RAY "," HIT2 "[]," F "," I, I),
    InternalCall(PH2, "INTERNAL_CALL_GetRayIntersectionNonAlloc(TevloEngine.Ray&,TevloEngine.RaycastHit2D[],System.Single,System.Int32)"),

    // ---- Components
    GETSET(RB, "drag", F),
    GETSET(RB, "angularDrag", F),
    GETSET(RB, "isKinematic", B),
    Method(RB, "set_freezeRotation", B, V),
    InternalCall(RB, "set_freezeRotation(System.Boolean)"),
    VGET(RB, "centerOfMass", V3),
    Method(RB, "AddForce", V3, V),
    InternalCall(RB, "INTERNAL_CALL_AddForce(TevloEngine.Rigidbody,TevloEngine.Vector3&,TevloEngine.ForceMode)"),
    Method(RB, "MovePosition", V3, V),
    InternalCall(RB, "INTERNAL_CALL_MovePosition(TevloEngine.Rigidbody,TevloEngine.Vector3&)"),
    Method(RB, "MoveRotation", Q, V),
    InternalCall(RB, "INTERNAL_CALL_MoveRotation(TevloEngine.Rigidbody,TevloEngine.Quaternion&)"),
    GETSET(JO, "connectedBody", RB),
    VSET(JO, "anchor", V3),
    Method(SJ, "set_spring", F, V),
    InternalCall(SJ, "set_spring(System.Single)"),
    Method(SJ, "set_damper", F, V),
    InternalCall(SJ, "set_damper(System.Single)"),
    Method(SJ, "set_maxDistance", F, V),
    InternalCall(SJ, "set_maxDistance(System.Single)"),
    Get(COL, "get_attachedRigidbody", RB),
    InternalCall(COL, "get_attachedRigidbody()"),
    GETSET(COL, "isTrigger", B),
    VGET(COL, "bounds", TE "Bounds"),
    VGET(BOX, "center", V3),
    VSET(BOX, "center", V3),
    VGET(BOX, "size", V3),
    VSET(BOX, "size", V3),
    VGET(SPH, "center", V3),
    VSET(SPH, "center", V3),
    GETSET(SPH, "radius", F),
    GETSET(MC, "sharedMesh", TE "Mesh"),
    GETSET(MC, "convex", B),
    VGET(CAP, "center", V3),
    VSET(CAP, "center", V3),
    GETSET(CAP, "radius", F),
    GETSET(CAP, "height", F),
    GETSET(CAP, "direction", I),
    Method(TC, "set_terrainData", TE "TerrainData", V),
    InternalCall(TC, "set_terrainData(TevloEngine.TerrainData)"),
    Method(CC, "Move", V3, CF),
    InternalCall(CC, "INTERNAL_CALL_Move(TevloEngine.CharacterController,TevloEngine.Vector3&)"),
    Get(CC, "get_isGrounded", B),
    InternalCall(CC, "get_isGrounded()"),
    VGET(CC, "velocity", V3),
    Get(CC, "get_radius", F),
    InternalCall(CC, "get_radius()"),
    Get(CC, "get_height", F),
    InternalCall(CC, "get_height()"),
    Get(CC, "get_slopeLimit", F),
    InternalCall(CC, "get_slopeLimit()"),
    Get(CC, "get_stepOffset", F),
    InternalCall(CC, "get_stepOffset()"),
    VGET(CC, "center", V3),
    Get(COL2, "get_attachedRigidbody", RB2),
    InternalCall(COL2, "get_attachedRigidbody()"),
    VGET(RB2, "velocity", V2),
    VSET(RB2, "velocity", V2),
    Method(RB2, "AddForce", V2, V),
    InternalCall(RB2, "INTERNAL_CALL_AddForce(TevloEngine.Rigidbody2D,TevloEngine.Vector2&,TevloEngine.ForceMode2D)"),
    Get(TE "NavMeshAgent", "get_remainingDistance", F),
    InternalCall(TE "NavMeshAgent", "get_remainingDistance()"),

    // ---- The short overloads that pass the full ones' defaults
    Static(PH, "Raycast", V3 "," V3 "," HIT "&," F, B),
    Static(PH, "Raycast", V3 "," V3 "," HIT "&", B),
    Static(PH, "RaycastAll", V3 "," V3 "," F, HIT "[]"),
    Static(PH, "RaycastAll", V3 "," V3, HIT "[]"),
    Static(PH, "RaycastAll", RAY "," F, HIT "[]"),
    Static(PH, "RaycastAll", RAY, HIT "[]"),
    Static(PH, "Linecast", V3 "," V3 "," HIT "&", B),
    MethodAttribute(PH, "Raycast", V3 "," V3 "," HIT "&", TE "Internal.ExcludeFromDocsAttribute"),
    MethodAttribute(PH, "RaycastAll", RAY, TE "Internal.ExcludeFromDocsAttribute"),
    MethodAttribute(PH, "Linecast", V3 "," V3 "," HIT "&", TE "Internal.ExcludeFromDocsAttribute"),
};
} // namespace PhysicsInventory

// GETSET, VGET and VSET join the #undef list below, since they too stay defined to the end of the
// translation unit otherwise. By this point the rows they produced are ordinary array elements.
TEVLO_INVENTORY_MEMBERS(Physics, "TevloEngine", PhysicsInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef V2
#undef V3
#undef Q
#undef RAY
#undef PH
#undef PH2
#undef HIT
#undef HIT2
#undef RB
#undef RB2
#undef COL
#undef COL2
#undef JO
#undef SJ
#undef BOX
#undef SPH
#undef MC
#undef CAP
#undef TC
#undef CC
#undef CCH
#undef FM
#undef FM2
#undef CF
#undef TR
#undef GETSET
#undef VGET
#undef VSET
