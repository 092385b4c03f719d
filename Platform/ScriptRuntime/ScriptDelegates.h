#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// Delegates, method lookup by name and exact argument types, and type lookup
// by assembly-qualified name: the reflection that stored listeners and log
// callbacks need. Main thread.

// A new delegate of `delegateClass` (a class derived from
// System.MulticastDelegate) over `method`; for an instance method the call
// goes to the implementation the target's class uses. Null when the class is
// not a delegate class, the method is missing, or an instance method has no
// target.
ScriptMulticastDelegate* ScriptDelegateNew(ScriptClass* delegateClass, ScriptObject* target, const ScriptMethod* method);
// The parts of `a`, then those of `b`, as a new delegate of b's class; either
// side may be null. Neither operand changes.
ScriptMulticastDelegate* ScriptDelegateCombine(ScriptMulticastDelegate* a, ScriptMulticastDelegate* b);
// `source` without the last run of its parts that equals the parts of
// `value` (same class, target and method, in the same order): the parts left,
// null when none is. `source` itself when `value` is null or its parts do not
// occur in it; null for a null `source`. Neither operand changes.
ScriptMulticastDelegate* ScriptDelegateRemove(ScriptMulticastDelegate* source, ScriptMulticastDelegate* value);
// Every part in the order of combining; what a part throws leaves at once
// (script code only). A null delegate does nothing. The result is the last
// part's.
ScriptObject* ScriptDelegateInvoke(ScriptMulticastDelegate* d, void** args);
inline const ScriptMethod* ScriptDelegateGetMethod(const ScriptDelegate* d)
{
    return d ? static_cast<const ScriptMethod*>(d->_method) : nullptr;
}
inline ScriptObject* ScriptDelegateGetTarget(const ScriptDelegate* d) { return d ? d->_target : nullptr; }

// True for the primitive types (Boolean, Char, the integers, Single, Double,
// IntPtr and UIntPtr).
bool ScriptClassIsPrimitive(const ScriptClass* klass);

// The method named `name` that `klass` declares or inherits, admitted by the
// binding flags (ScriptBindingFlags: instance/static, public/non-public),
// whose parameters are exactly `types` (by value). Private methods of base
// classes are not seen, as with the runtime's other method search.
ScriptMethod* ScriptClassFindMethodByTypes(const ScriptClass* klass, const char* name, ScriptClass* const* types, int count,
    uint32_t bindingFlags);

// A class by its assembly-qualified name ("Namespace.Name, Assembly", any
// further parts ignored); without an assembly the core library and the
// engine's assembly are asked. Null when nothing matches; never raises.
ScriptClass* ScriptTypeFindByQualifiedName(const char* name);
// "Namespace.Name, Assembly" of a class (the image name without extension).
RtString ScriptClassGetAssemblyQualifiedName(const ScriptClass* klass);
