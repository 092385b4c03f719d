// The persistent events ("TevloEngine.dll", namespace TevloEngine.Events):
// the stored listener records, the event base and its callables.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace PersistentEventInventory
{
// Needed for the engine's base Object, which is the type of the stored target and of the object
// argument. The event classes themselves use EV.
#define TE "TevloEngine."
// Written as one full literal and not built on TE. Generic classes carry their parameter count
// after a backquote, so EV "TevloEvent`2" is the event with two type arguments and a different
// class from EV "TevloEvent".
#define EV "TevloEngine.Events."
// Return type of the Invoke rows and the constructors. The events and their callables hand no
// result back to whoever invokes them.
#define V "System.Void"
// Type of m_FloatArgument and its getter; Single is the .NET name for a 32-bit float.
#define F "System.Single"
// Type of m_IntArgument and its getter. The enumerations in this table are fields of their own
// types, not of this one.
#define I "System.Int32"
// Serves for the stored Boolean argument as well as for state and tests: m_CallsDirty, IsValid,
// Find and AllowInvoke.
#define B "System.Boolean"
// Besides the string argument, it holds names: the method name in PersistentCall, and type names
// in ArgumentCache and TevloEventBase.
#define S "System.String"
// O "[]" is the argument array of Invoke. TevloEvent lists its own parameterless Invoke and an
// m_InvokeArray field of that array type, next to the array overload on its base.
#define O "System.Object"
// Last parameter of the longer FindMethod overload, and as T "[]" the parameter types given to
// GetValidMethodInfo.
#define T "System.Type"
// Appears next to a target object in GetDelegate, Find and RemoveListener. A listener is thus
// identified by the pair of target and method, in that order; either one alone would not fit these
// signatures.
#define MI "System.Reflection.MethodInfo"
// Modes 2 to 6 line up by name with the Object, Int, Float, String and Bool fields of
// ArgumentCache. EventDefined (0) and Void (1) have no field there. The shorthand serves the
// enumeration rows, while the field and method rows below spell the same name through EV, so a
// rename must be made in both places.
#define PLM EV "PersistentListenerMode"
// Turning a call off is value 0, and RuntimeOnly is 2, not 1. As with PLM, the m_CallState field
// and the base row spell this type out through EV.
#define CS EV "TevloEventCallState"

// Read by their types, the rows form a chain. TevloEventBase holds a PersistentCallGroup, whose
// list holds PersistentCall records; each record has a target, a method name, a mode and an
// ArgumentCache. GetRuntimeCall turns a record into a BaseInvokableCall, and InvokableCallList
// keeps such calls in separate persistent, runtime and executing lists. Getter names do not always
// mirror the field: m_ObjectArgument is read through get_tevloObjectArgument. Some separators sit
// inside a literal, so TE "Object," MI "," EV "ArgumentCache" joins to three types with two
// commas.
const InventoryRow kRows[] = {
    Enum(PLM),
    EnumValue(PLM, "EventDefined", "0"),
    EnumValue(PLM, "Void", "1"),
    EnumValue(PLM, "Object", "2"),
    EnumValue(PLM, "Int", "3"),
    EnumValue(PLM, "Float", "4"),
    EnumValue(PLM, "String", "5"),
    EnumValue(PLM, "Bool", "6"),
    Enum(CS),
    EnumValue(CS, "Off", "0"),
    EnumValue(CS, "EditorAndRuntime", "1"),
    EnumValue(CS, "RuntimeOnly", "2"),
    ReferenceType(EV "ArgumentCache"),
    ReferenceType(EV "PersistentCall"),
    ReferenceType(EV "PersistentCallGroup"),
    ReferenceType(EV "TevloEventBase"),
    ReferenceType(EV "InvokableCallList"),
    Base(EV "TevloEvent`1", EV "TevloEventBase"),
    Base(EV "TevloEvent`2", EV "TevloEventBase"),
    Base(EV "TevloEvent`3", EV "TevloEventBase"),
    Base(EV "TevloEvent`4", EV "TevloEventBase"),
    Base(EV "InvokableCall`1", EV "BaseInvokableCall"),
    Base(EV "InvokableCall`2", EV "BaseInvokableCall"),
    Base(EV "InvokableCall`3", EV "BaseInvokableCall"),
    Base(EV "InvokableCall`4", EV "BaseInvokableCall"),
    Base(EV "TevloAction`1", "System.MulticastDelegate"),
    Base(EV "TevloAction`2", "System.MulticastDelegate"),
    Base(EV "TevloAction`3", "System.MulticastDelegate"),
    Base(EV "TevloAction`4", "System.MulticastDelegate"),
    Base(EV "PersistentListenerMode", "System.Enum"),
    Base(EV "TevloEventCallState", "System.Enum"),
    Field(EV "ArgumentCache", "m_ObjectArgument", TE "Object"),
    Field(EV "ArgumentCache", "m_ObjectArgumentAssemblyTypeName", S),
    Field(EV "ArgumentCache", "m_IntArgument", I),
    Field(EV "ArgumentCache", "m_FloatArgument", F),
    Field(EV "ArgumentCache", "m_StringArgument", S),
    Field(EV "ArgumentCache", "m_BoolArgument", B),
    Method(EV "ArgumentCache", "get_tevloObjectArgument", "", TE "Object"),
    Method(EV "ArgumentCache", "get_tevloObjectArgumentAssemblyTypeName", "", S),
    Method(EV "ArgumentCache", "get_intArgument", "", I),
    Method(EV "ArgumentCache", "get_floatArgument", "", F),
    Method(EV "ArgumentCache", "get_stringArgument", "", S),
    Method(EV "ArgumentCache", "get_boolArgument", "", B),
    Field(EV "PersistentCall", "m_Target", TE "Object"),
    Field(EV "PersistentCall", "m_MethodName", S),
    Field(EV "PersistentCall", "m_Mode", EV "PersistentListenerMode"),
    Field(EV "PersistentCall", "m_Arguments", EV "ArgumentCache"),
    Field(EV "PersistentCall", "m_CallState", EV "TevloEventCallState"),
    Method(EV "PersistentCall", ".ctor", "", V),
    Method(EV "PersistentCall", "get_target", "", TE "Object"),
    Method(EV "PersistentCall", "get_methodName", "", S),
    Method(EV "PersistentCall", "get_mode", "", EV "PersistentListenerMode"),
    Method(EV "PersistentCall", "get_arguments", "", EV "ArgumentCache"),
    Method(EV "PersistentCall", "IsValid", "", B),
    Method(EV "PersistentCall", "GetRuntimeCall", EV "TevloEventBase", EV "BaseInvokableCall"),
    Static(EV "PersistentCall", "GetObjectCall", TE "Object," MI "," EV "ArgumentCache", EV "BaseInvokableCall"),
    Field(EV "PersistentCallGroup", "m_Calls", "System.Collections.Generic.List`1[" EV "PersistentCall]"),
    Method(EV "PersistentCallGroup", ".ctor", "", V),
    Method(EV "PersistentCallGroup", "Initialize", EV "InvokableCallList," EV "TevloEventBase", V),
    Field(EV "TevloEventBase", "m_Calls", EV "InvokableCallList"),
    Field(EV "TevloEventBase", "m_PersistentCalls", EV "PersistentCallGroup"),
    Field(EV "TevloEventBase", "m_TypeName", S),
    Field(EV "TevloEventBase", "m_CallsDirty", B),
    Method(EV "TevloEventBase", ".ctor", "", V),
    Method(EV "TevloEventBase", "ToString", "", S),
    Method(EV "TevloEventBase", "OnBeforeSerialize", "", V),
    Method(EV "TevloEventBase", "OnAfterDeserialize", "", V),
    Method(EV "TevloEventBase", "FindMethod_Impl", S "," O, MI),
    Method(EV "TevloEventBase", "GetDelegate", O "," MI, EV "BaseInvokableCall"),
    Method(EV "TevloEventBase", "DirtyPersistentCalls", "", V),
    Method(EV "TevloEventBase", "RebuildPersistentCallsIfNeeded", "", V),
    Method(EV "TevloEventBase", "AddCall", EV "BaseInvokableCall", V),
    Method(EV "TevloEventBase", "RemoveListener", O "," MI, V),
    Method(EV "TevloEventBase", "Invoke", O "[]", V),
    Method(EV "TevloEventBase", "FindMethod", EV "PersistentCall", MI),
    Method(EV "TevloEventBase", "FindMethod", S "," O "," EV "PersistentListenerMode," T, MI),
    Static(EV "TevloEventBase", "GetValidMethodInfo", O "," S "," T "[]", MI),
    Base(EV "TevloEvent", EV "TevloEventBase"),
    Field(EV "TevloEvent", "m_InvokeArray", O "[]"),
    Method(EV "TevloEvent", ".ctor", "", V),
    Method(EV "TevloEvent", "FindMethod_Impl", S "," O, MI),
    Method(EV "TevloEvent", "GetDelegate", O "," MI, EV "BaseInvokableCall"),
    Method(EV "TevloEvent", "Invoke", "", V),
    Base(EV "TevloAction", "System.MulticastDelegate"),
    Method(EV "TevloAction", "Invoke", "", V),
    Method(EV "TevloAction", "BeginInvoke", "System.AsyncCallback," O, "System.IAsyncResult"),
    Method(EV "TevloAction", "EndInvoke", "System.IAsyncResult", V),
    Method(EV "BaseInvokableCall", ".ctor", "", V),
    Method(EV "BaseInvokableCall", ".ctor", O "," MI, V),
    Method(EV "BaseInvokableCall", "Invoke", O "[]", V),
    Method(EV "BaseInvokableCall", "Find", O "," MI, B),
    Static(EV "BaseInvokableCall", "AllowInvoke", "System.Delegate", B),
    Base(EV "InvokableCall", EV "BaseInvokableCall"),
    Field(EV "InvokableCall", "Delegate", EV "TevloAction"),
    Method(EV "InvokableCall", ".ctor", O "," MI, V),
    Method(EV "InvokableCall", "Invoke", O "[]", V),
    Method(EV "InvokableCall", "Find", O "," MI, B),
    Field(EV "InvokableCallList", "m_PersistentCalls", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"),
    Field(EV "InvokableCallList", "m_RuntimeCalls", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"),
    Field(EV "InvokableCallList", "m_ExecutingCalls", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"),
    Method(EV "InvokableCallList", ".ctor", "", V),
    Method(EV "InvokableCallList", "AddPersistentInvokableCall", EV "BaseInvokableCall", V),
    Method(EV "InvokableCallList", "AddListener", EV "BaseInvokableCall", V),
    Method(EV "InvokableCallList", "RemoveListener", O "," MI, V),
    Method(EV "InvokableCallList", "ClearPersistent", "", V),
    Method(EV "InvokableCallList", "Invoke", O "[]", V),
};
} // namespace PersistentEventInventory

// Runs on the table after its macros have been expanded, so the #undef lines may follow at once.
// They are needed because O, S, T and others are defined again in the sibling files. A macro added
// above needs its own #undef here.
TEVLO_INVENTORY_MEMBERS(PersistentEvents, "TevloEngine", PersistentEventInventory::kRows)

#undef TE
#undef EV
#undef V
#undef F
#undef I
#undef B
#undef S
#undef O
#undef T
#undef MI
#undef PLM
#undef CS
