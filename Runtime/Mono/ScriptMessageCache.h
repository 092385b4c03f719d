#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class Object;

// Fixed entries of a script class's message-method table; engine message n
// follows at kMessageMethodCount + n.
enum ScriptMessageEntry : int
{
    kScriptUpdate = 0,
    kScriptLateUpdate,
    kScriptFixedUpdate,
    kScriptAwake,
    kScriptStart,
    kScriptMain,
    kScriptOnRenderObject,
    kScriptOnEnable,
    kScriptOnDisable,
    kScriptOnDisableInternal,
    kScriptCoroutineStart,
    kScriptCoroutineMain,
    kScriptOnRenderImage,
    kScriptOnDrawGizmos,
    kScriptOnGUI,
    kScriptOnValidate,
    kScriptOnSerializeNetworkView,
    kScriptOnNetworkInstantiate,
    kScriptOnDestroy,
    kScriptOnAudioFilterRead,
    kScriptOnDidApplyAnimationProperties,
    kMessageMethodCount = 21,
};
const char* GetScriptMessageEntryName(int entry);

// Status of a script class.
enum ScriptClassStatus : int
{
    kScriptStatusMonoBehaviour = 0,
    kScriptStatusScriptableObject = 1,
    kScriptStatusNotBuilt = -1,
    kScriptStatusNotDerived = -2,
    kScriptStatusClassMissing = -3,
    kScriptStatusAbstract = -4,
    kScriptStatusInterface = -5,
    kScriptStatusGeneric = -6,
    kScriptStatusNoClass = -7,
};

// Status and message-method table of one script class, shared by every
// component and script asset of that class. The table never changes after
// the build; per-frame paths read entries by index.
struct MonoScriptCache
{
    std::atomic<int> refCount{1};
    ScriptingClassPtr klass = nullptr;
    std::vector<ScriptingMethodPtr> methods;
    // Every instance method of the class and its parents, most derived first.
    std::map<std::string, ScriptingMethodPtr> methodMap;
    int status = kScriptStatusNotBuilt;
    uint32_t keyHash = 0;
    std::string key;
    // The class's script-field command lists, built on first transfer.
    ScriptSerializationCommandCacheSlot serializationCommands{nullptr};

    ScriptingMethodPtr GetMethod(int entry) const
    {
        return entry >= 0 && size_t(entry) < methods.size() ? methods[size_t(entry)] : nullptr;
    }

    // Takes a reference and registers the cache when its key hash has none.
    static void AddRef(MonoScriptCache* cache);
    // Drops a reference; the registry lets go once it is the only holder.
    static void Release(MonoScriptCache* cache);
    // The warning text of a status; empty for the valid ones.
    static std::string StatusMessage(int status, const char* className);
};

// The registered cache of the class's key, or a new one (not yet
// registered). The registry is keyed by the key's hash ("image:namespace:
// name", "ClassNotFound" for a missing class); an entry whose key text
// differs is not shared.
// `context` only names the object the build messages are logged against.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context);
// Whether the registry currently holds a cache for the class's key.
bool IsMonoScriptCacheRegistered(ScriptingClassPtr klass);

inline bool IsValidScriptStatus(int status) { return status == 0 || status == 1; }

// The network layer's remote-call callback: receives the name of every
// method marked as remote call while a table is built.
using RPCMethodCallback = void (*)(const char* methodName);
void SetRPCMethodCallback(RPCMethodCallback callback);
