/*
 * Packs native values into the pointer array that the script runtime expects, runs a method and
 * routes a thrown exception to the log and the caller. ScriptingArguments records a type for each
 * argument and keeps its value in one of two parallel arrays; ScriptingInvocation turns these into
 * pointers just before the call. Every invocation object ends up in InvokeWithArguments, which
 * decides what is returned, stored and logged. The helpers at the end add argument checks, Boolean
 * results and method lookup by name.
 */
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"

ScriptingArguments::ScriptingArguments()
{
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Objects, 0, sizeof(m_Objects));
    std::memset(m_Types, 0, sizeof(m_Types));
    m_Count = 0;
}

// Writes the type but leaves m_Count alone. The caller's m_Count++ stores the value at the same
// index and completes the entry, so type and value stay in step.
bool ScriptingArguments::Append(int type)
{
    // Callers never pass more than ten; an eleventh is dropped, not written
    // past the end.
    if (m_Count >= kMaxArguments)
        return false;
    m_Types[m_Count] = type;
    return true;
}

void ScriptingArguments::AddBoolean(int value)
{
    if (Append(kBoolean))
        m_Values[m_Count++].i = value;
}

void ScriptingArguments::AddInt(int value)
{
    if (Append(kInt))
        m_Values[m_Count++].i = value;
}

void ScriptingArguments::AddFloat(float value)
{
    if (Append(kFloat))
        m_Values[m_Count++].f = value;
}

void ScriptingArguments::AddString(const char* utf8)
{
    // A null pointer is sent as an empty managed string, so script code does not receive null from
    // here.
    if (Append(kString))
        m_Objects[m_Count++] = ScriptingStringNew(utf8 ? utf8 : "");
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    if (Append(kObject))
        m_Objects[m_Count++] = object;
}

void ScriptingArguments::AddStruct(void* address)
{
    // Keeps the address and not a copy, so the struct must stay alive and in place until the call
    // is over.
    if (Append(kStruct))
        m_Objects[m_Count++] = address;
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    if (Append(kArray))
        m_Objects[m_Count++] = array;
}

// Both output arrays need room for m_Count entries. The pointers may lead into this object or into
// booleans, so both must outlive the invocation.
void ScriptingArguments::GetArgumentPointers(ScriptingMethodPtr method, void** pointers, int32_t* booleans)
{
    for (int i = 0; i < m_Count; ++i)
    {
        switch (m_Types[i])
        {
        case kBoolean:
        {
            // A Boolean parameter reads its value as one byte; any non-zero
            // value must arrive as true, whatever its low byte holds.
            ScriptingTypePtr type = ScriptingMethodGetParameterType(method, i);
            // An index beyond the method's parameters has no type and takes the plain integer
            // path. For a Boolean parameter, 0x100 has a zero low byte and would read as false; it
            // is passed as 1 instead.
            if (type != nullptr && ScriptingTypeGetTypeCode(type) == kScriptTypeBoolean)
            {
                booleans[i] = m_Values[i].i != 0 ? 1 : 0;
                pointers[i] = &booleans[i];
            }
            else
                pointers[i] = &m_Values[i];
            break;
        }
        case kInt:
        case kFloat:
            pointers[i] = &m_Values[i];
            break;
        default:
            // References and struct addresses are already what the runtime expects, so there is no
            // further level of indirection.
            pointers[i] = m_Objects[i];
            break;
        }
    }
}

// ---- Invocations

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodPtr m) : method(m) {}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWithArguments(void** arguments, ScriptingObjectPtr* outException)
{
    ScriptingObjectPtr local = nullptr;
    // Binds to the caller's variable if there is one and to a local otherwise, so the rest of the
    // method needs no null tests.
    ScriptingObjectPtr& thrown = outException ? *outException : local;
    thrown = nullptr;
    ScriptingObjectPtr result = ScriptingInvokeMethod(method, object, arguments, &thrown);
    if (thrown == nullptr)
        return result;
    // Written on a throw and not reset by a later successful call on the same object.
    exception = thrown;
    if (logException)
        LogScriptingException(thrown, logContext);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingObjectPtr* outException)
{
    return InvokeWithArguments(nullptr, outException);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeIgnoringException()
{
    ScriptingObjectPtr local = nullptr;
    // Invoke is virtual, so a ScriptingInvocation still passes its arguments here. The exception
    // is hidden from the caller but is still stored and, if enabled, logged.
    return Invoke(&local);
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m) : ScriptingInvocationNoArgs(m) {}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
    const char* methodName)
    : ScriptingInvocationNoArgs(nullptr)
{
    if (ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, className))
        InitWithMethodName(klass, methodName);
}

void ScriptingInvocation::InitWithMethodName(ScriptingClassPtr klass, const char* methodName)
{
    method = ScriptingClassFindMethod(klass, methodName, -1, 0);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingObjectPtr* outException)
{
    // These arrays live in this frame, which lasts until the nested call returns, as the pointers
    // require.
    void* pointers[ScriptingArguments::kMaxArguments] = {};
    int32_t booleans[ScriptingArguments::kMaxArguments] = {};
    m_Arguments.GetArgumentPointers(method, pointers, booleans);
    // Too few arguments: the runtime raises instead of reading null pointers.
    return InvokeWithArguments(ScriptingArgumentsCoverMethod(method, m_Arguments.GetCount()) ? pointers : nullptr, outException);
}

bool ScriptingInvocation::CheckArguments()
{
    return method != nullptr && m_Arguments.GetCount() == ScriptingMethodGetParameterCount(method);
}

void ScriptingInvocation::AdjustArgumentCountToMethod()
{
    int parameters = ScriptingMethodGetParameterCount(method);
    // Drops surplus arguments from the end, so three arguments for a method with one parameter
    // leave the first. Missing ones are not filled in.
    if (m_Arguments.GetCount() > parameters)
        m_Arguments.SetCount(parameters);
}

ScriptingObjectPtr InvokeChecked(ScriptingInvocationNoArgs& invocation)
{
    // The base class's check always passes, so an invocation without arguments goes on to the
    // runtime even when its method is null.
    if (!invocation.CheckArguments())
        return nullptr;
    return invocation.InvokeIgnoringException();
}

bool InvokeReturningBool(ScriptingInvocationNoArgs& invocation, ScriptingObjectPtr* exception)
{
    ScriptingObjectPtr result = invocation.Invoke(exception);
    // exception is read here without a test, so it must not be null, although Invoke itself
    // accepts null.
    if (*exception != nullptr || result == nullptr)
        return false;
    // A boxed Boolean holds one byte after the header.
    unsigned char value = 0;
    std::memcpy(&value, ScriptObjectUnbox(result), 1);
    return value != 0;
}

bool InvokeReturningBool(ScriptingInvocationNoArgs& invocation)
{
    ScriptingObjectPtr local = nullptr;
    return InvokeReturningBool(invocation, &local);
}

ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name)
{
    // Looks at one class at a time, from the most derived upwards, so an override is found before
    // the method it replaces.
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
        if (ScriptingMethodPtr m = ScriptingClassFindMethod(k, name, -1, kScriptFindThisClassOnly))
            return m;
    return nullptr;
}

ScriptingMethodPtr FindScriptingMethodByName(const char* assembly, const char* nameSpace, const char* className,
    const char* methodName, int flags)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, className);
    if (klass == nullptr)
        return nullptr;
    // Zero flags take the walk through the parents; other flags go to the lookup unchanged.
    if (flags == 0)
        return FindMethodInClassHierarchy(klass, methodName);
    return ScriptingClassFindMethod(klass, methodName, -1, flags);
}
