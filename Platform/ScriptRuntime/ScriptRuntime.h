#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// Services of the managed script runtime. Main thread unless noted.

// ---- Start-up
// Starts the collector (the calling thread becomes the runtime's main thread
// and is attached) and registers the core class library. Runs once.
void ScriptRuntimeInitialize();
bool ScriptRuntimeIsInitialized();

// How the collector starts. Left to itself the collector runs again once a
// third of the live data has been allocated anew: with the few hundred KiB a
// game keeps alive that is a collection every hundred KiB or so, and each one
// wakes and parks the parallel mark threads, which costs more than marking a
// small heap itself.
struct ScriptHeapSettings
{
    // Reserved at start-up (the heap still grows past it as needed); a quarter
    // of it is allocated between two collections at the least.
    size_t initialHeapBytes = size_t(32) << 20;
    // Threads that mark, the collecting thread included: 1 marks on the
    // collecting thread alone and starts no helper threads.
    unsigned markerThreads = 1;
};
// Takes effect at ScriptRuntimeInitialize (ignored after it). The environment
// variables "TEVLO_SCRIPT_HEAP_MB" and "TEVLO_SCRIPT_GC_MARKERS" override the
// two fields at start-up; a start that collects on purpose (see
// ScriptRuntimeSetCollectStress) reserves nothing.
void ScriptRuntimeSetHeapSettings(const ScriptHeapSettings& settings);
// The settings the collector was started with (or will be).
ScriptHeapSettings ScriptRuntimeGetHeapSettings();
// Collections run since start-up.
size_t ScriptRuntimeGetCollectionCount();

struct ScriptDomain;
ScriptDomain* ScriptDomainCreate(const char* name);
ScriptDomain* ScriptDomainGetCurrent();
const char* ScriptDomainGetName(const ScriptDomain* domain);
bool ScriptRuntimeSetPaths(const char* configFolder, const char* dataFolder);
const char* ScriptRuntimeGetConfigFolder();
const char* ScriptRuntimeGetDataFolder();
void ScriptRuntimeSetCommandLine(int count, const char* const* arguments);
int ScriptRuntimeGetCommandLineCount();
const char* ScriptRuntimeGetCommandLineArgument(int index);

// Collects every `n` managed allocations (0 turns it off). Also set from the
// environment variable "TEVLO_SCRIPT_GC_STRESS" at start-up.
void ScriptRuntimeSetCollectStress(int n);

// ---- Internal calls
// An internal call is declared once, in the header of the binding file that
// defines it; everything else takes its type from that declaration:
//
//   // the binding file's header
//   ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self);
//   // the binding file registers name and function
//   BindInternalCall("TevloEngine.Object::get_name", &Object_Get_Custom_PropName),
//   // the managed caller reaches it by name, through the declared type
//   ScriptInternalCallSlotT<decltype(Object_Get_Custom_PropName)> s_GetName{"TevloEngine.Object::get_name()"};
//   ScriptString* name = s_GetName(this);
//
// A function is only ever called through the type it was defined with: a
// call through any other type is undefined behaviour even where the calling
// convention happens to agree. The table stores functions in the erased form
// below, which only the typed slot converts back.
using ScriptNativeFunction = void (*)();

template<class Fn>
inline ScriptNativeFunction ScriptEraseFunction(Fn* function)
{
    static_assert(std::is_function_v<Fn>, "internal calls are plain functions");
    return reinterpret_cast<ScriptNativeFunction>(function);
}

// Registers a native function under its full name; a later registration of
// the same name replaces the earlier one.
void ScriptRegisterInternalCall(const char* name, ScriptNativeFunction function);
// Exact name first, then the text before the first "(".
ScriptNativeFunction ScriptLookupInternalCall(const char* name);

// One process-wide slot per internal-call name, resolved on first use.
struct ScriptInternalCallSlot
{
    const char* name;
    std::atomic<ScriptNativeFunction> function{nullptr};
};
// The slot's function; raises System.MissingMethodException naming the call
// when the name is registered under neither form (the slot stays empty).
ScriptNativeFunction ScriptResolveInternalCall(ScriptInternalCallSlot& slot);

// A slot that knows the type of its call: `Fn` is the function type of the
// call's declaration (decltype of the declared function), never written out
// by hand, so caller and definition cannot drift apart.
template<class Fn>
struct ScriptInternalCallSlotT : ScriptInternalCallSlot
{
    static_assert(std::is_function_v<Fn>, "ScriptInternalCallSlotT<decltype(DeclaredFunction)>");

    constexpr explicit ScriptInternalCallSlotT(const char* callName) : ScriptInternalCallSlot{callName} {}

    Fn* Get()
    {
        ScriptNativeFunction f = function.load(std::memory_order_acquire);
        if (f == nullptr)
            f = ScriptResolveInternalCall(*this);
        return reinterpret_cast<Fn*>(f);
    }

    template<class... A>
    decltype(auto) operator()(A&&... args)
    {
        return Get()(std::forward<A>(args)...);
    }
};

// ---- Objects, strings, arrays (any attached thread; on a thread that is not
// attached every allocation answers null)
// A new zeroed object, no constructor run; null for interfaces, arrays and
// strings (they have their own constructors).
ScriptObject* ScriptObjectNew(ScriptClass* klass);
inline ScriptClass* ScriptObjectGetClass(const ScriptObject* o) { return o ? o->klass : nullptr; }
ScriptObject* ScriptValueBox(ScriptClass* valueClass, const void* value);

// Text ends at the first zero byte.
ScriptString* ScriptStringNew(const char* utf8);
// Exactly `length` bytes, zero bytes included. Invalid sequences become U+FFFD.
ScriptString* ScriptStringNewWithLength(const char* utf8, size_t length);
ScriptString* ScriptStringNewUtf16(const char16_t* units, size_t length);
// The string as UTF-8; null gives the empty string. Lone surrogates become U+FFFD.
RtString ScriptStringToUtf8(const ScriptString* s);

// A one-dimensional array of `length` zeroed elements; null for a negative
// or unrepresentable length.
ScriptArray* ScriptArrayNew(ScriptClass* elementClass, intptr_t length);
// Stores into element `index` of an array of reference elements.
void ScriptArraySetReference(ScriptArray* array, uintptr_t index, ScriptObject* value);
inline void* ScriptArrayElementAddress(ScriptArray* a, uintptr_t index, size_t elementSize)
{
    return ScriptArrayData(a) + index * elementSize;
}

// ---- Collector
// A handle keeps its object alive until freed. The collector never moves
// objects, so every strong handle is also pinned. Any thread.
uint32_t ScriptGCHandleNew(ScriptObject* object, bool pinned);
ScriptObject* ScriptGCHandleGetTarget(uint32_t handle);
void ScriptGCHandleFree(uint32_t handle);
void ScriptGCCollect();
// Finalizers of collected objects wait for this call, made on the main thread
// at the end of the frame. Returns how many ran.
int ScriptRunPendingFinalizers();
// Called with any exception that escapes a finalizer (already caught).
void ScriptRuntimeSetUnhandledExceptionHandler(void (*handler)(ScriptObject* exception));

// ---- Threads
struct ScriptThread;
// Registers the calling thread with the collector (idempotent).
ScriptThread* ScriptThreadAttach();
// The calling thread's record, null when it is not attached.
ScriptThread* ScriptThreadCurrent();
// Unregisters the thread; only the thread itself may detach, and not the main thread.
void ScriptThreadDetach(ScriptThread* thread);

// ---- Invocation and exceptions
// Calls a method with argument pointers; a thrown managed exception (or any
// native exception, wrapped) is returned through `exception`, cleared first.
// The collector sees the result and the exception only where the caller
// keeps them: on its stack, in managed memory or through a handle.
ScriptObject* ScriptRuntimeInvoke(const ScriptMethod* method, void* object, void** args, ScriptObject** exception);
// Runs the parameterless constructor (a class without constructors of its own
// runs its parent's); the exception comes back through `exception`. Answers
// false when the class has constructors but none without parameters.
bool ScriptObjectRunDefaultConstructor(ScriptObject* object, ScriptObject** exception);

// The one C++ type that script code throws. It holds its exception through a
// collector handle, since the C++ runtime keeps thrown objects in memory the
// collector does not scan.
class ScriptException
{
public:
    explicit ScriptException(ScriptObject* exception);
    ScriptException(const ScriptException& other);
    ScriptException& operator=(const ScriptException&) = delete;
    ~ScriptException();
    ScriptObject* Get() const { return ScriptGCHandleGetTarget(m_Handle); }

private:
    uint32_t m_Handle;
};

// A new exception of (image, namespace, class) with a message; null when the
// class is missing or not an exception.
ScriptObject* ScriptExceptionNew(const ScriptImage* image, const char* nameSpace, const char* name, const char* message);
// Throws into script code; records the stack trace first if it has none.
[[noreturn]] void ScriptRaise(ScriptObject* exception);
[[noreturn]] void ScriptRaiseCorlib(const char* nameSpace, const char* name, const char* message);
[[noreturn]] void ScriptRaiseNullReference(const char* message);
RtString ScriptExceptionGetMessage(ScriptObject* exception);
RtString ScriptExceptionGetStackTrace(ScriptObject* exception);

// The null check of script code: raises System.NullReferenceException.
template<class T>
inline T* ScriptNullCheck(T* p)
{
    if (p == nullptr)
        ScriptRaiseNullReference("");
    return p;
}
// Type-testing conversion: null passes, a wrong class raises
// System.InvalidCastException naming both types.
ScriptObject* ScriptCastChecked(ScriptObject* o, const ScriptClass* klass);
inline ScriptObject* ScriptCastOrNull(ScriptObject* o, const ScriptClass* klass)
{
    return o && ScriptClassIsSubclassOf(o->klass, klass) ? o : nullptr;
}

// ---- Reflective calls (System.Type.InvokeMember for methods)
enum ScriptBindingFlags : uint32_t
{
    kScriptBindingInstance = 4,
    kScriptBindingStatic = 8,
    kScriptBindingPublic = 16,
    kScriptBindingNonPublic = 32,
    kScriptBindingInvokeMethod = 256,
};
// Calls the method named `name` of `type` (or one it inherits; private
// methods of base classes are not seen) that the flags admit and whose
// parameters accept `arguments` (an array of objects, or null for none): a
// null fits any parameter, an object a parameter of its class or a base of
// it, a boxed primitive also a parameter it widens to. Exact matches win
// over conversions, then declaration order. Returns the method's result
// (boxed for values); script code only, since it raises: what the method
// throws, or System.MissingMethodException when nothing fits.
ScriptObject* ScriptTypeInvokeMember(ScriptClass* type, const char* name, uint32_t bindingFlags, ScriptObject* target,
    ScriptArray* arguments);

// ---- Shadow stack: the frames of script code, for stack traces.
struct ScriptStackFrame
{
    explicit ScriptStackFrame(const ScriptMethod* method);
    ~ScriptStackFrame();
    ScriptStackFrame(const ScriptStackFrame&) = delete;
    ScriptStackFrame& operator=(const ScriptStackFrame&) = delete;
};
// One line per frame, innermost first: "Namespace.Class:Method (ParamTypes)".
RtString ScriptGetCurrentStackTrace();
int ScriptGetStackDepth();
// The calling thread's frames, innermost first, after skipping the `skip`
// innermost ones: at most `capacity` methods are written to `out` and their
// number returned. Frames deeper than the recorded limit are not seen.
int ScriptGetStackFrames(const ScriptMethod** out, int capacity, int skip);

// ---- Liveness pass used by unloading of unused assets. The collector is
// paused from begin to end. The callback receives the reachable objects whose
// class derives from the filter class, in batches of at most `capacity`.
using ScriptLivenessCallback = void (*)(ScriptObject** objects, int count, void* userData);
struct ScriptLivenessState;
ScriptLivenessState* ScriptLivenessBegin(ScriptClass* filterClass, int capacity, ScriptLivenessCallback callback, void* userData);
void ScriptLivenessFromRoot(ScriptObject* root, ScriptLivenessState* state);
void ScriptLivenessFromStatics(ScriptLivenessState* state);
void ScriptLivenessEnd(ScriptLivenessState* state);
