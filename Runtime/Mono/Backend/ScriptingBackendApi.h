#pragma once
#include <string>
#include <vector>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine's only road to the script runtime: free functions over opaque
// handles. They hold no state of their own. Main thread unless noted.

// ---- Start-up and registration
using InternalCallRegistration = void (*)();
// The registrations of the script API's internal calls and of the engine
// modules' internal calls; both run at start-up before the root domain
// exists. The script API's is empty until that subsystem installs its own; a
// null module registration means the object model's RegisterAllModuleICalls.
void SetInternalCallRegistrations(InternalCallRegistration allInternalCalls, InternalCallRegistration moduleInternalCalls);
// Installs the memory callbacks, registers every internal call, creates the
// root domain "KESTRUN Root Domain" and hands the core command line
// (GetCommandLineArgumentCount, GetCommandLineArguments) over.
void InitializeScriptingRuntime();
// The same with an argument vector the host passes itself.
void InitializeScriptingRuntime(int argumentCount, const char* const* arguments);
bool SetScriptingRuntimePaths(const char* configFolder, const char* dataFolder);
void RegisterInternalCall(const char* name, ScriptingNativeFunction function);

// ---- Managed wrapper link of engine objects
int GetInstanceIDFromScriptingObject(ScriptingObjectPtr wrapper);
void SetInstanceIDOnScriptingObject(ScriptingObjectPtr wrapper, int instanceID);
void* GetCachedPtrFromScriptingObject(ScriptingObjectPtr wrapper);
void SetCachedPtrOnScriptingObject(ScriptingObjectPtr wrapper, void* object);

// ---- Classes
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// Asks the script manager; before it exists the image is found by its name.
// The script manager lies above this layer; while one exists it answers the
// class look-ups of this file and of the wrapper conversions. The bridge
// installs its answers with its classes (RegisterScriptingEngineClasses).
// Each answers false when there is no script manager: the look-ups then fall
// back to the runtime's images by name.
struct ScriptManagerLookups
{
    bool (*findClass)(const char* assemblyName, const char* nameSpace, const char* name, ScriptingClassPtr* out) = nullptr;
    bool (*engineImage)(ScriptingImagePtr* out) = nullptr;
    bool (*engineClassInNamespace)(const char* name, const char* nameSpace, bool quiet, ScriptingClassPtr* out) = nullptr;
    bool (*classIDToScriptingClass)(int classID, ScriptingClassPtr* out) = nullptr;
};
void SetScriptManagerLookups(const ScriptManagerLookups& lookups);
const ScriptManagerLookups& GetScriptManagerLookups();

ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name);
// The engine image is the script manager's first assembly ("TevloEngine.dll"
// by name before the manager exists).
ScriptingImagePtr GetEngineScriptingImage();
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool quiet = false);
ScriptingClassPtr GetEngineScriptingClassInNamespace(const char* name, const char* nameSpace, bool quiet = false);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
int ScriptingClassGetElementSize(ScriptingClassPtr arrayClass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
int ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassToSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingSystemTypeGetClass(ScriptingObjectPtr systemType);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
bool IsScriptingGenericList(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingGetCorlibImage();
ScriptingDomainPtr ScriptingDomainGetCurrent();
ScriptingDomainPtr GetScriptingDomain();

// ---- Methods
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);
// Flags: 1 instance only, 2 static only, 4 without parameters only, 8 this
// class only; parameterCount -1 matches any count.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int parameterCount, int flags);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int ScriptingMethodGetParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
// Calls with argument pointers; returns the result or none, and the caught
// exception through `exception` (cleared first). Nothing escapes.
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
    ScriptingObjectPtr* exception);
// The same with the argument pointers of an argument list (booleans bound to
// a Boolean parameter arrive normalised).
class ScriptingArguments;
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, ScriptingArguments& arguments,
    ScriptingObjectPtr* exception);
// Whether the first `argumentCount` arguments are enough to call the method:
// missing trailing reference arguments read as null, any other missing one
// makes the call answer with an exception instead of reading a null pointer.
bool ScriptingArgumentsCoverMethod(ScriptingMethodPtr method, int argumentCount);

// ---- Fields and types
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr klass, const char* name);
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int ScriptingFieldGetOffset(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
inline bool IsPublicFieldFlags(uint32_t flags) { return (flags & 0xF) == 6; }
int ScriptingTypeGetTypeCode(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
std::string ScriptingTypeGetName(ScriptingTypePtr type);

// ---- Objects
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
bool ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception);
// Runs the parameterless constructor and logs what it throws.
void ScriptingObjectCallDefaultConstructor(ScriptingObjectPtr object);
inline bool ScriptingObjectArgIsNull(ScriptingObjectPtr reference) { return reference == nullptr; }

// ---- Strings (any attached thread)
ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* bytes, int length);
std::string ScriptingStringToCoreString(ScriptingStringPtr s);
std::string ScriptingStringFieldToCpp(ScriptingStringPtr s);
std::string ScriptingStringArgToCpp(ScriptingStringPtr s);

// ---- Arrays
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int elementSize, int length);
int ScriptingArrayGetLength(ScriptingArrayPtr array);
// No bounds check: callers index within the length.
void* ScriptingArrayGetElementAddress(ScriptingArrayPtr array, int index, int elementSize);
ScriptingObjectPtr* ScriptingArrayGetPointerElementAddress(ScriptingArrayPtr array, int index);
ScriptingObjectPtr ScriptingArrayGetPointerElement(ScriptingArrayPtr array, int index);
void ScriptingArraySetPointerElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);

// ---- Collector and threads (any thread)
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
void ScriptingGCCollect();
inline void ScriptingGarbageCollect() { ScriptingGCCollect(); }
// The player loop calls this at the end of every frame on the main thread.
int ScriptingRunPendingFinalizers();
ScriptingThreadPtr ScriptingThreadAttach();
void ScriptingThreadDetach(ScriptingThreadPtr thread);

// ---- Liveness pass used by unloading of unused assets
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int count, void* userData);
struct ScriptLivenessState;
ScriptLivenessState* ScriptingLivenessCalculationBegin(ScriptingClassPtr filterClass, int capacity,
    ScriptingLivenessCallback callback, void* userData);
void ScriptingLivenessCalculationFromRoot(ScriptingObjectPtr root, ScriptLivenessState* state);
void ScriptingLivenessCalculationFromStatics(ScriptLivenessState* state);
void ScriptingLivenessCalculationEnd(ScriptLivenessState* state);
