/*
 * Carries the engine's scripting calls over to the script runtime, mostly as thin forwards that
 * add a neutral answer for null handles, a type conversion or logging. The shared state is a set
 * of script manager look-ups and two registration functions, all replaceable through setters.
 * Class look-ups ask the script manager first and fall back to the runtime's images by name. The
 * registration functions have to be set before InitializeScriptingRuntime, which runs them on the
 * way to creating the root domain.
 */
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Objects/EngineModules.h"

namespace
{
const char* const kRootDomainName = "KESTRUN Root Domain";
const char* const kEngineImageName = "TevloEngine.dll";

// Its function pointers start null, so until SetScriptManagerLookups runs, the look-ups below go
// straight to the runtime's images.
ScriptManagerLookups g_ManagerLookups;
InternalCallRegistration g_RegisterAllInternalCalls = nullptr;
// Starts with a usable default, so the modules' internal calls are registered even if
// SetInternalCallRegistrations is not called. The pointer above starts null and start-up then
// skips it.
InternalCallRegistration g_RegisterAllModuleICalls = &RegisterAllModuleICalls;

// The runtime's memory callbacks share the label kMemMono. A block has to be freed under the label
// it was allocated with, so change the label in these four functions together.
void* ScriptingAllocate(size_t size) { return AllocateWithLabel(size, 16, kMemMono, kAllocateOptionNone, __FILE__, __LINE__); }
void ScriptingFree(void* p) { FreeWithLabel(p, kMemMono); }
void* ScriptingAllocateZeroed(size_t count, size_t size)
{
    return AllocateZeroedWithLabel(count, size, 16, kMemMono, kAllocateOptionNone, __FILE__, __LINE__);
}
void* ScriptingReallocate(void* p, size_t size) { return ReallocateWithLabel(p, size, 16, kMemMono, kAllocateOptionNone, __FILE__, __LINE__); }

// Adapts LogScriptingException to the one-argument handler that start-up installs for unhandled
// exceptions.
void LogFinalizerException(ScriptObject* exception) { LogScriptingException(exception, 0); }

// Copies by pointer and size rather than as a C string, so zero bytes inside the text do not cut
// it short.
std::string ToCore(const RtString& s) { return std::string(s.data(), s.size()); }
} // namespace

// ---- Start-up and registration

void SetInternalCallRegistrations(InternalCallRegistration allInternalCalls, InternalCallRegistration moduleInternalCalls)
{
    // Null is stored as it is here and means that nothing is registered, whereas a null module
    // registration is replaced by the default.
    g_RegisterAllInternalCalls = allInternalCalls;
    g_RegisterAllModuleICalls = moduleInternalCalls != nullptr ? moduleInternalCalls : &RegisterAllModuleICalls;
}

void InitializeScriptingRuntime()
{
    InitializeScriptingRuntime(GetCommandLineArgumentCount(), GetCommandLineArguments());
}

void InitializeScriptingRuntime(int argumentCount, const char* const* arguments)
{
    // The memory callbacks go in before the runtime initialises, so that its first allocations
    // already use them. They are left alone once it is running, since a block from one allocator
    // must not be freed by another. Only this block is skipped on a repeated call; the steps after
    // it run again.
    if (!ScriptRuntimeIsInitialized())
    {
        ScriptRuntimeSetMemoryCallbacks({ScriptingAllocate, ScriptingFree, ScriptingAllocateZeroed, ScriptingReallocate});
        ScriptRuntimeInitialize();
    }
    // Set outside the block above so that a runtime the host had already initialised also reports
    // through the engine's log.
    ScriptRuntimeSetUnhandledExceptionHandler(LogFinalizerException);
    if (g_RegisterAllInternalCalls)
        g_RegisterAllInternalCalls();
    if (g_RegisterAllModuleICalls)
        g_RegisterAllModuleICalls();
    ScriptDomainCreate(kRootDomainName);
    ScriptRuntimeSetCommandLine(argumentCount, arguments);
}

bool SetScriptingRuntimePaths(const char* configFolder, const char* dataFolder)
{
    return ScriptRuntimeSetPaths(configFolder, dataFolder);
}

void RegisterInternalCall(const char* name, ScriptingNativeFunction function) { ScriptRegisterInternalCall(name, function); }

// ---- Managed wrapper link

int GetInstanceIDFromScriptingObject(ScriptingObjectPtr wrapper)
{
    // The cast is unchecked: the wrapper must be an instance of a class laid out as
    // ScriptEngineObject, or the read hits unrelated fields. The same holds for the three
    // accessors below. A result of 0 can mean either a null wrapper or a stored ID of 0.
    return wrapper ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID : 0;
}
void SetInstanceIDOnScriptingObject(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper)
        static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID = instanceID;
}
void* GetCachedPtrFromScriptingObject(ScriptingObjectPtr wrapper)
{
    return wrapper ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.cachedPtr : nullptr;
}
void SetCachedPtrOnScriptingObject(ScriptingObjectPtr wrapper, void* object)
{
    // Writes to a null wrapper are dropped silently, matching the null that the getter returns for
    // it.
    if (wrapper)
        static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.cachedPtr = object;
}

// ---- Classes

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return ScriptClassFromName(image, nameSpace, name);
}

void SetScriptManagerLookups(const ScriptManagerLookups& lookups) { g_ManagerLookups = lookups; }
const ScriptManagerLookups& GetScriptManagerLookups() { return g_ManagerLookups; }

ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name)
{
    // The script manager knows the loaded assemblies; before it exists the
    // assembly is found by its name.
    ScriptingClassPtr found = nullptr;
    // The returned bool says whether the manager answered, not whether the class exists. True with
    // `found` still null is a final "no such class" and is returned without trying the images.
    if (g_ManagerLookups.findClass && g_ManagerLookups.findClass(assemblyName, nameSpace, name, &found))
        return found;
    // The fallback needs an assembly name to find an image, so a null one gives no class; the
    // manager above receives the null unchanged.
    return assemblyName ? ScriptClassFromName(ScriptImageFind(assemblyName), nameSpace, name) : nullptr;
}

ScriptingImagePtr GetEngineScriptingImage()
{
    ScriptingImagePtr image = nullptr;
    // As in FindScriptingClass, a true answer is final, even if the image it delivers is null.
    if (g_ManagerLookups.engineImage && g_ManagerLookups.engineImage(&image))
        return image;
    return ScriptImageFind(kEngineImageName);
}

ScriptingClassPtr GetEngineScriptingClassInNamespace(const char* name, const char* nameSpace, bool quiet)
{
    ScriptingClassPtr found = nullptr;
    if (g_ManagerLookups.engineClassInNamespace && g_ManagerLookups.engineClassInNamespace(name, nameSpace, quiet, &found))
        return found;
    ScriptingClassPtr klass = ScriptClassFromName(ScriptImageFind(kEngineImageName), nameSpace, name);
    // Reached only when the manager did not answer. A manager that did answer was given `quiet`
    // and its result was returned above without this message.
    if (klass == nullptr && !quiet)
    {
        // The null test on the name matters because appending a null char pointer to a std::string
        // is undefined.
        std::string message = std::string("Mono Class ") + (name ? name : "") +
            " couldn't be found! This might lead to random crashes later on!";
        ErrorString(message);
    }
    return klass;
}

ScriptingClassPtr GetEngineScriptingClass(const char* name, bool quiet)
{
    return GetEngineScriptingClassInNamespace(name, "TevloEngine", quiet);
}

// The text belongs to the class, so callers must not free it or keep it beyond the class. In this
// group, the functions that read a field themselves turn a null class into "", null, 0 or false;
// those that only forward leave null to the runtime.
const char* ScriptingClassGetName(ScriptingClassPtr k) { return k ? k->name.c_str() : ""; }
const char* ScriptingClassGetNamespace(ScriptingClassPtr k) { return k ? k->nameSpace.c_str() : ""; }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr k) { return k ? k->parent : nullptr; }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr k) { return k ? k->image : nullptr; }
const char* ScriptingClassGetImageName(ScriptingClassPtr k) { return ScriptImageGetName(k ? k->image : nullptr); }
uint32_t ScriptingClassGetFlags(ScriptingClassPtr k) { return k ? k->flags : 0; }
int ScriptingClassGetInstanceSize(ScriptingClassPtr k) { return k ? k->instanceSize : 0; }
int ScriptingClassGetElementSize(ScriptingClassPtr k) { return k ? k->elementSize : 0; }
bool ScriptingClassIsValueType(ScriptingClassPtr k) { return k && k->valueType; }
bool ScriptingClassIsEnum(ScriptingClassPtr k) { return k && k->enumType; }
// Null for a class that is not an enum as well as for a null class, so a non-null result also
// proves that the class is an enum.
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr k) { return k && k->enumType ? &k->enumBaseType : nullptr; }
bool ScriptingClassIsAbstract(ScriptingClassPtr k) { return ScriptClassIsAbstract(k); }
bool ScriptingClassIsInterface(ScriptingClassPtr k) { return ScriptClassIsInterface(k); }
bool ScriptingClassIsGeneric(ScriptingClassPtr k) { return k && k->genericDefinition; }
bool ScriptingClassIsSubclassOf(ScriptingClassPtr k, ScriptingClassPtr base) { return ScriptClassIsSubclassOf(k, base); }
int ScriptingClassGetArrayElementSize(ScriptingClassPtr k) { return ScriptClassGetArrayElementSize(k); }
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr e, int rank) { return ScriptClassGetArrayClass(e, rank); }
// Returns the address of a member of the class, not a copy, so the type handle is valid only as
// long as the class is.
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr k) { return k ? &k->byValType : nullptr; }
ScriptingObjectPtr ScriptingClassToSystemType(ScriptingClassPtr k) { return ScriptClassGetTypeObject(k); }
ScriptingClassPtr ScriptingSystemTypeGetClass(ScriptingObjectPtr t) { return ScriptTypeObjectGetClass(t); }
bool ScriptingClassHasAttribute(ScriptingClassPtr k, ScriptingClassPtr a) { return ScriptClassHasAttribute(k, a); }
bool IsScriptingGenericList(ScriptingClassPtr k) { return ScriptClassIsGenericList(k); }
ScriptingImagePtr ScriptingGetCorlibImage() { return ScriptGetCorlibImage(); }
ScriptingDomainPtr ScriptingDomainGetCurrent() { return ScriptDomainGetCurrent(); }
ScriptingDomainPtr GetScriptingDomain() { return ScriptDomainGetCurrent(); }

// ---- Methods

void ScriptingClassGetMethods(ScriptingClassPtr k, std::vector<ScriptingMethodPtr>& out)
{
    // Cleared before the null test, so a reused vector comes back empty for a null class instead
    // of keeping the methods of an earlier call.
    out.clear();
    if (k)
        out.assign(k->methods.begin(), k->methods.end());
}

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr k, const char* name, int parameterCount, int flags)
{
    return k && name ? ScriptClassFindMethod(k, name, parameterCount, flags) : nullptr;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr m) { return m ? m->name.c_str() : ""; }
bool ScriptingMethodIsInstance(ScriptingMethodPtr m) { return ScriptMethodIsInstance(m); }
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr m) { return m ? m->klass : nullptr; }
int ScriptingMethodGetParameterCount(ScriptingMethodPtr m) { return m ? int(m->parameters.size()) : 0; }
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr m, int index)
{
    // With two parameters, indices 0 and 1 give a type, while -1 and 2 give null. The handle
    // points into the method's own parameter vector.
    return m && index >= 0 && index < int(m->parameters.size()) ? &m->parameters[size_t(index)] : nullptr;
}
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr m) { return m ? &m->returnType : nullptr; }
bool ScriptingMethodHasAttribute(ScriptingMethodPtr m, ScriptingClassPtr a) { return ScriptMethodHasAttribute(m, a); }
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr o, ScriptingMethodPtr m) { return ScriptObjectGetVirtualMethod(o, m); }

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
    ScriptingObjectPtr* exception)
{
    // Passes the pointers on without checking that they cover the parameters; that is the caller's
    // duty here, unlike in the overload below.
    return ScriptRuntimeInvoke(method, object, arguments, exception);
}

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments,
    ScriptingObjectPtr* exception)
{
    // Zero-filled, so a trailing argument the list does not hold stays a null pointer. Both arrays
    // stay in this frame through the invoke, because the pointers may refer to the normalised
    // booleans.
    void* pointers[ScriptingArguments::kMaxArguments] = {};
    int32_t booleans[ScriptingArguments::kMaxArguments] = {};
    arguments.GetArgumentPointers(method, pointers, booleans);
    const bool complete = ScriptingArgumentsCoverMethod(method, arguments.GetCount());
    // An incomplete list is passed on as a null array instead of one with holes, which lets the
    // runtime answer with an exception before any argument is read.
    return ScriptRuntimeInvoke(method, object, complete ? pointers : nullptr, exception);
}

// Looks only at the parameters beyond the given count. For a method taking (int, string), one
// argument is enough because the string may be null, but zero arguments fail at the int. Surplus
// arguments pass, since the loop then has nothing to visit, and so does a null method, whose
// parameter count is 0.
bool ScriptingArgumentsCoverMethod(ScriptingMethodPtr method, int argumentCount)
{
    // A missing reference argument arrives as null, but a missing value or
    // by-reference argument would be read through a null pointer.
    for (int i = argumentCount; i < ScriptingMethodGetParameterCount(method); ++i)
    {
        // The type is dereferenced without a null test, which relies on `argumentCount` not being
        // negative; the loop condition takes care of the upper end.
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, i);
        // A string passed by reference still counts as missing: its type is a reference type, but
        // the callee needs an address to read or write through.
        if (!ScriptTypeIsReference(*type) || type->byRef)
            return false;
    }
    return true;
}

// ---- Fields and types

void ScriptingClassGetFields(ScriptingClassPtr k, std::vector<ScriptingFieldPtr>& out)
{
    // Emptied first for the same reason as in ScriptingClassGetMethods: a null class must not
    // leave old entries behind.
    out.clear();
    if (k)
        out.assign(k->fields.begin(), k->fields.end());
}
ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr k, const char* name)
{
    return k && name ? ScriptClassGetFieldFromName(k, name) : nullptr;
}
const char* ScriptingFieldGetName(ScriptingFieldPtr f) { return f ? f->name.c_str() : ""; }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr f) { return f ? f->flags : 0; }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr f) { return f ? f->parent : nullptr; }
int ScriptingFieldGetOffset(ScriptingFieldPtr f) { return f ? f->offset : 0; }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr f) { return f ? &f->type : nullptr; }
bool ScriptingFieldHasAttribute(ScriptingFieldPtr f, ScriptingClassPtr a) { return ScriptFieldHasAttribute(f, a); }
int ScriptingTypeGetTypeCode(ScriptingTypePtr t) { return t ? t->code : 0; }
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr t) { return t ? t->klass : nullptr; }
// The runtime function takes the type by reference, so null has to be caught before the
// dereference.
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr t) { return t ? ScriptTypeGetClassOrElementClass(*t) : nullptr; }
std::string ScriptingTypeGetName(ScriptingTypePtr t) { return t ? ToCore(ScriptTypeGetName(*t)) : std::string(); }

// ---- Objects

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr k) { return ScriptObjectNew(k); }
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr o) { return ScriptObjectGetClass(o); }

bool ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception)
{
    // Gives the runtime a place for the exception when the caller passes none. The exception is
    // then dropped, and the returned bool is all the caller learns.
    ScriptingObjectPtr local = nullptr;
    return ScriptObjectRunDefaultConstructor(object, exception ? exception : &local);
}

void ScriptingObjectCallDefaultConstructor(ScriptingObjectPtr object)
{
    // Unlike ScriptingObjectRunDefaultConstructor, this reports nothing to the caller: the bool is
    // ignored and an exception ends in the log.
    ScriptingObjectPtr exception = nullptr;
    ScriptObjectRunDefaultConstructor(object, &exception);
    if (exception)
        LogScriptingException(exception, 0);
}

// ---- Strings

ScriptingStringPtr ScriptingStringNew(const char* utf8) { return ScriptStringNew(utf8); }
ScriptingStringPtr ScriptingStringNewWithLength(const char* bytes, int length)
{
    // A negative length becomes 0 before the cast; converted directly, -1 would turn into the
    // largest size_t and read far past the bytes.
    return ScriptStringNewWithLength(bytes, length > 0 ? size_t(length) : 0);
}
std::string ScriptingStringToCoreString(ScriptingStringPtr s) { return ToCore(ScriptStringToUtf8(s)); }
std::string ScriptingStringFieldToCpp(ScriptingStringPtr s) { return ScriptingStringToCoreString(s); }
std::string ScriptingStringArgToCpp(ScriptingStringPtr s) { return ScriptingStringToCoreString(s); }

// ---- Arrays

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int length)
{
    (void)elementSize; // the element class decides
    return ScriptArrayNew(elementClass, length);
}
// Narrows the runtime's length to int. Arrays made by ScriptingArrayNew fit, as their length was
// given as an int.
int ScriptingArrayGetLength(ScriptingArrayPtr a) { return int(ScriptArrayLength(a)); }
void* ScriptingArrayGetElementAddress(ScriptingArrayPtr a, int index, int elementSize)
{
    // The stride comes from the caller and not from the array, so `elementSize` must match the
    // array's real element size. A negative index turns into a huge unsigned one in the cast.
    return ScriptArrayElementAddress(a, uintptr_t(index), size_t(elementSize));
}
ScriptingObjectPtr* ScriptingArrayGetPointerElementAddress(ScriptingArrayPtr a, int index)
{
    // Only for arrays whose elements are object references. On an array of values, the bytes of
    // the elements would be taken for object pointers.
    return static_cast<ScriptingObjectPtr*>(ScriptArrayElementAddress(a, uintptr_t(index), sizeof(ScriptingObjectPtr)));
}
// Dereferences the address at once, so the array must exist and the index must lie within its
// length. The setter below has the same preconditions and stores without checking that the value's
// class fits the element class.
ScriptingObjectPtr ScriptingArrayGetPointerElement(ScriptingArrayPtr a, int index) { return *ScriptingArrayGetPointerElementAddress(a, index); }
void ScriptingArraySetPointerElement(ScriptingArrayPtr a, int index, ScriptingObjectPtr value)
{
    *ScriptingArrayGetPointerElementAddress(a, index) = value;
}

// ---- Collector and threads

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr o) { return ScriptGCHandleNew(o, true); }
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle h) { return ScriptGCHandleGetTarget(h); }
void ScriptingGCHandleFree(ScriptingGCHandle h) { ScriptGCHandleFree(h); }
void ScriptingGCCollect() { ScriptGCCollect(); }
int ScriptingRunPendingFinalizers() { return ScriptRunPendingFinalizers(); }
ScriptingThreadPtr ScriptingThreadAttach() { return ScriptThreadAttach(); }
// Takes the handle that ScriptingThreadAttach returned, so a thread has to keep it until it
// detaches.
void ScriptingThreadDetach(ScriptingThreadPtr t) { ScriptThreadDetach(t); }

// ---- Liveness

ScriptLivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr filterClass, int capacity,
    ScriptingLivenessCallback callback, void* userData)
{
    // Opens a pass. The returned state goes to the FromRoot and FromStatics calls and last to
    // ScriptingLivenessCalculationEnd, after which it must not be used. `userData` is handed along
    // untyped for the callback, so it has to stay valid for the whole pass.
    return ScriptLivenessBegin(filterClass, capacity, callback, userData);
}
void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptLivenessState* s) { ScriptLivenessFromRoot(root, s); }
void ScriptingLivenessCalculationFromStatics(ScriptLivenessState* s) { ScriptLivenessFromStatics(s); }
void ScriptingLivenessCalculationEnd(ScriptLivenessState* s) { ScriptLivenessEnd(s); }
