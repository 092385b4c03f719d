/*
 * Implements the script-side parts of the engine's base classes that do more than forward to one
 * internal call. Cloning and finding objects add argument and result handling around internal
 * calls, and tracked references compare the engine records they point to. The coroutine entry
 * points turn a method name and an optional value into a reflective invocation. The exception
 * constructors fill the fields inherited from the core exception, with the same result code in
 * each that builds a new one.
 */
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"

namespace TevloEngine
{
bool Object::Equals(ScriptObject* other)
{
    // An argument of an unrelated class becomes null in the cast, so it compares exactly as null
    // would.
    return CompareBaseObjects(this, static_cast<Object*>(ScriptCastOrNull(other, ScriptClassSlot<Object>::klass)));
}

bool Object::CompareBaseObjects(Object* lhs, Object* rhs) { return CompareBaseObjectsInternal(lhs, rhs); }

void Object::CheckNullArgument(ScriptObject* argument, ScriptString* message)
{
    if (argument == nullptr)
    {
        RtString text = ScriptStringToUtf8(message);
        ScriptRaiseCorlib("System", "ArgumentException", text.c_str());
    }
}

namespace
{
void CheckNull(Object* original, const char* message)
{
    // The message string is created only for a null original, so the normal path allocates
    // nothing.
    if (original == nullptr)
        Object::CheckNullArgument(original, ScriptStringNew(message));
}
} // namespace

Object* Object::Instantiate(Object* original)
{
    CheckNull(original, "The thing you want to instantiate is null.");
    return Internal_CloneSingle(original);
}

// Scripts see this as another overload of Instantiate. Its message speaks of a prefab, which tells
// the two apart in a log.
Object* Object::InstantiateAt(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNull(original, "The prefab you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

Object* Object::FindObjectOfType(ScriptTypeObject* type)
{
    ScriptArrayOf<Object*>* found = ScriptNullCheck(FindObjectsOfType(type));
    // An empty result gives null; otherwise the first element is returned and the rest are
    // ignored.
    return ScriptArrayLength(found) > 0 ? found->Data()[0] : nullptr;
}

// A null name makes the internal call use "New Game Object", so passing null to the constructor
// below has the same effect.
void GameObject::Construct() { Internal_CreateGameObject(this, nullptr); }
void GameObject::ConstructWithName(ScriptString* name) { Internal_CreateGameObject(this, name); }

bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    // A null reference counts as a null record, so a wrapper whose m_Ptr is null equals null.
    return (x ? x->m_Ptr : nullptr) == (y ? y->m_Ptr : nullptr);
}

bool TrackedReference::Equals(ScriptObject* other)
{
    return op_Equality(this, static_cast<TrackedReference*>(ScriptCastOrNull(other, ScriptClassSlot<TrackedReference>::klass)));
}

namespace
{
// The two masks differ only in their last flag, instance or static. Both accept public and
// non-public methods.
constexpr uint32_t kInvokeInstanceMethod = kScriptBindingInvokeMethod | kScriptBindingNonPublic | kScriptBindingPublic | kScriptBindingInstance;
constexpr uint32_t kInvokeStaticMethod = kScriptBindingInvokeMethod | kScriptBindingNonPublic | kScriptBindingPublic | kScriptBindingStatic;

// One object element holding the variable, or no array without one.
ScriptArray* ArgumentsOf(ScriptObject* variable)
{
    if (variable == nullptr)
        return nullptr;
    ScriptArray* arguments = ScriptArrayNew(ScriptGetCorlib().objectClass, 1);
    ScriptArraySetReference(arguments, 0, variable);
    return arguments;
}
} // namespace

ScriptObject* SetupCoroutine::InvokeMember(ScriptObject* behaviour, ScriptString* name, ScriptObject* variable)
{
    // The class comes from the object itself, so a method declared on the derived script class is
    // found.
    ScriptClass* type = ScriptObjectGetClass(ScriptNullCheck(behaviour));
    ScriptArray* arguments = ArgumentsOf(variable);
    RtString method = ScriptStringToUtf8(ScriptNullCheck(name));
    return ScriptTypeInvokeMember(type, method.c_str(), kInvokeInstanceMethod, behaviour, arguments);
}

ScriptObject* SetupCoroutine::InvokeStatic(ScriptTypeObject* klass, ScriptString* name, ScriptObject* variable)
{
    ScriptClass* type = ScriptTypeObjectGetClass(ScriptNullCheck(klass));
    ScriptArray* arguments = ArgumentsOf(variable);
    RtString method = ScriptStringToUtf8(ScriptNullCheck(name));
    // No target object is passed, as the method is static. A null variable means a call without
    // arguments.
    return ScriptTypeInvokeMember(type, method.c_str(), kInvokeStaticMethod, nullptr, arguments);
}

void TevloException::Construct()
{
    _message = ScriptStringNew("A Tevlo Runtime error occurred!");
    _HResult = Result;
}

void TevloException::ConstructWithMessage(ScriptString* message)
{
    _message = message;
    _HResult = Result;
}

void TevloException::ConstructWithInner(ScriptString* message, ScriptExceptionObject* innerException)
{
    _message = message;
    _innerException = innerException;
    _HResult = Result;
}

void TevloException::ConstructSerialized(ScriptSerializationInfoObject* info, ScriptStreamingContext)
{
    // The base constructor's check; nothing here writes serialized exceptions
    // to read back.
    if (info == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: info");
}
} // namespace TevloEngine
