#pragma once
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptAttributeRecord;
struct ScriptClass;

// The core library's attribute classes that a compiler writes rather than a
// program's author: they mark generated members, a variable-length argument
// list, code the security model treats apart, and an assembly's handling of
// thrown objects that are not exceptions. Null before the core library is
// registered.
ScriptClass* ScriptGetCompilerGeneratedAttributeClass();
ScriptClass* ScriptGetParamArrayAttributeClass();
ScriptClass* ScriptGetSecurityCriticalAttributeClass();
ScriptClass* ScriptGetSecuritySafeCriticalAttributeClass();
ScriptClass* ScriptGetRuntimeCompatibilityAttributeClass();

// System.Runtime.CompilerServices.RuntimeCompatibilityAttribute; its
// `WrapNonExceptionThrows` property is this field.
struct ScriptRuntimeCompatibilityAttribute : ScriptObject
{
    bool wrapNonExceptionThrows;
};
// An assembly record of that class with the property set as given.
ScriptAttributeRecord* ScriptRuntimeCompatibilityRecord(bool wrapNonExceptionThrows);
