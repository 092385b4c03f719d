#pragma once

struct ScriptClass;

// The core library's attribute classes that a compiler writes rather than a
// program's author: they mark generated members, a variable-length argument
// list, and code the security model treats apart. Null before the core
// library is registered.
ScriptClass* ScriptGetCompilerGeneratedAttributeClass();
ScriptClass* ScriptGetParamArrayAttributeClass();
ScriptClass* ScriptGetSecurityCriticalAttributeClass();
ScriptClass* ScriptGetSecuritySafeCriticalAttributeClass();
