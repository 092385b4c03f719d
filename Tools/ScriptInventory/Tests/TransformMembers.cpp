// The engine's transform class and its child enumerator ("TevloEngine.dll"),
// with the internal calls its members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace TransformInventory
{
// Lists the transform class, its coordinate space enumeration and its child enumerator in one
// table and passes it to the inventory macro. Most value properties are written through two
// row-building macros, so one line stands for a getter, its by-reference counterpart and the
// matching internal call. The remaining members are spelled out singly, because their overloads
// and internal calls do not follow one pattern.
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define V3 TE "Vector3"
#define Q TE "Quaternion"
#define M4 TE "Matrix4x4"
#define TR TE "Transform"
// The slash marks a nested type, so this reads "TevloEngine.Transform/Enumerator". A dot there
// would name a different type.
#define EN TR "/Enumerator"
// Only Translate and Rotate take this. Rotate has four overloads: a vector or three Singles, each
// with or without the space.
#define SP TE "Space"
// A value property through its by-reference internal calls.
#define VALUE(name, type)                                                                                                  \
    Get(TR, "get_" name, type), Method(TR, "set_" name, type, V), Method(TR, "INTERNAL_get_" name, type "&", V),           \
        Method(TR, "INTERNAL_set_" name, type "&", V), InternalCall(TR, "INTERNAL_get_" name "(" type "&)"),               \
        InternalCall(TR, "INTERNAL_set_" name "(" type "&)")
// Expands to three rows where VALUE gives six, leaving out everything for the setter. The name has
// to be a string literal, since it is joined to "get_" and "INTERNAL_get_".
// READ_VALUE("lossyScale", V3) ends in the call "INTERNAL_get_lossyScale(TevloEngine.Vector3&)".
// The last row has no comma after it, so a use is followed by one like any single row.
#define READ_VALUE(name, type)                                                                                             \
    Get(TR, "get_" name, type), Method(TR, "INTERNAL_get_" name, type "&", V), InternalCall(TR, "INTERNAL_get_" name "(" type "&)")

// Six VALUE lines and three READ_VALUE lines make 6 * 6 + 3 * 3 = 45 rows. The INTERNAL_get_ and
// INTERNAL_set_ forms are instance methods and list only the value reference, whereas the
// INTERNAL_CALL_ forms name the transform first. Several overloads can share one internal call:
// LookAt has three, against one call taking two vector references. eulerAngles has accessor rows
// only, unlike localEulerAngles, so it is not written with VALUE.
const InventoryRow kRows[] = {
    Base(TR, TE "Component"),
    Enum(SP),
    EnumValue(SP, "World", "0"),
    EnumValue(SP, "Self", "1"),
    VALUE("position", V3),
    VALUE("localPosition", V3),
    VALUE("rotation", Q),
    VALUE("localRotation", Q),
    VALUE("localEulerAngles", V3),
    VALUE("localScale", V3),
    READ_VALUE("lossyScale", V3),
    READ_VALUE("worldToLocalMatrix", M4),
    READ_VALUE("localToWorldMatrix", M4),
    Get(TR, "get_parent", TR),
    Method(TR, "set_parent", TR, V),
    Get(TR, "get_parentInternal", TR),
    Method(TR, "set_parentInternal", TR, V),
    InternalCall(TR, "get_parentInternal()"),
    InternalCall(TR, "set_parentInternal(TevloEngine.Transform)"),
    Method(TR, "SetParent", TR, V),
    Method(TR, "SetParent", TR "," B, V),
    InternalCall(TR, "SetParent(TevloEngine.Transform,System.Boolean)"),
    Get(TR, "get_childCount", I),
    InternalCall(TR, "get_childCount()"),
    Method(TR, "GetChild", I, TR),
    InternalCall(TR, "GetChild(System.Int32)"),
    Method(TR, "DetachChildren", "", V),
    InternalCall(TR, "DetachChildren()"),
    Method(TR, "SetAsFirstSibling", "", V),
    InternalCall(TR, "SetAsFirstSibling()"),
    Get(TR, "get_hasChanged", B),
    Method(TR, "set_hasChanged", B, V),
    InternalCall(TR, "get_hasChanged()"),
    InternalCall(TR, "set_hasChanged(System.Boolean)"),
    Method(TR, "TransformDirection", V3, V3),
    Method(TR, "TransformDirection", F "," F "," F, V3),
    Method(TR, "InverseTransformDirection", V3, V3),
    Method(TR, "TransformPoint", V3, V3),
    Method(TR, "InverseTransformPoint", V3, V3),
    Method(TR, "RotateAroundInternal", V3 "," F, V),
    Method(TR, "LookAt", V3 "," V3, V),
    Method(TR, "LookAt", TR, V),
    Method(TR, "LookAt", TR "," V3, V),
    InternalCall(TR, "INTERNAL_CALL_TransformDirection(TevloEngine.Transform,TevloEngine.Vector3&)"),
    InternalCall(TR, "INTERNAL_CALL_InverseTransformDirection(TevloEngine.Transform,TevloEngine.Vector3&)"),
    InternalCall(TR, "INTERNAL_CALL_TransformPoint(TevloEngine.Transform,TevloEngine.Vector3&)"),
    InternalCall(TR, "INTERNAL_CALL_InverseTransformPoint(TevloEngine.Transform,TevloEngine.Vector3&)"),
    InternalCall(TR, "INTERNAL_CALL_RotateAroundInternal(TevloEngine.Transform,TevloEngine.Vector3&,System.Single)"),
    InternalCall(TR, "INTERNAL_CALL_LookAt(TevloEngine.Transform,TevloEngine.Vector3&,TevloEngine.Vector3&)"),
    Get(TR, "get_eulerAngles", V3),
    Method(TR, "set_eulerAngles", V3, V),
    Get(TR, "get_right", V3),
    Get(TR, "get_up", V3),
    Get(TR, "get_forward", V3),
    Method(TR, "set_forward", V3, V),
    Method(TR, "Translate", V3 "," SP, V),
    Method(TR, "Rotate", V3, V),
    Method(TR, "Rotate", F "," F "," F, V),
    Method(TR, "Rotate", F "," F "," F "," SP, V),
    Method(TR, "Rotate", V3 "," SP, V),
    Method(TR, "RotateAround", V3 "," V3 "," F, V),
    Method(TR, "GetEnumerator", "", "System.Collections.IEnumerator"),

    // ---- The child enumerator
    ReferenceType(EN),
    Field(EN, "outer", TR),
    Field(EN, "currentIndex", I),
    Method(EN, "MoveNext", "", B),
    Get(EN, "get_Current", "System.Object"),
};
} // namespace TransformInventory

// The rows are already complete strings by now, so the shorthands and both row macros can be
// undefined right after this.
TEVLO_INVENTORY_MEMBERS(Transform, "TevloEngine", TransformInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef V3
#undef Q
#undef M4
#undef TR
#undef EN
#undef SP
#undef VALUE
#undef READ_VALUE
