/*
 * Builds and shares the table that tells which managed method answers each engine message of a
 * script class. A build settles the class's status, gathers its instance methods by name, then
 * puts those with a fitting signature into indexed slots, the fixed entries first and the
 * dispatcher's messages after them; a slot without a usable method stays null.
 * BuildMonoScriptCache looks in the registry but takes no reference for its caller: AddRef does
 * that and registers the table, and Release takes it out again once the registry is the last
 * holder. Only the reference count is atomic, so calls that touch the registry must not overlap.
 */
#include "Runtime/Mono/ScriptMessageCache.h"
#include <cstdio>
#include "Runtime/Core/Hash.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"

namespace
{
// The order must follow ScriptMessageEntry, because the index is also the slot in the method
// table. Start and Main stand here twice: slots 4 and 5 refuse a method that returns an
// enumerator, slots 10 and 11 accept it.
const char* const kEntryNames[kMessageMethodCount] = {"Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main",
    "OnRenderObject", "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI",
    "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
    "OnDidApplyAnimationProperties"};

// Reported as the source file of build messages. The line numbers passed along with it are fixed
// values and do not follow the lines of this file.
const char* const kCacheFile = "Runtime/Mono/MonoScriptCache";
constexpr int kBuildLogMode = 2052;

// Keyed by the key's hash. An entry is shared only when its key text is the
// same too: two keys that hash alike never share a table; the later one
// stays unregistered and is built for each request.
std::map<uint32_t, MonoScriptCache*>& Registry()
{
    static std::map<uint32_t, MonoScriptCache*> registry;
    return registry;
}

// The text that identifies a class across requests: class Enemy in namespace Game of image Scripts
// gives "Scripts:Game:Enemy". A null class has a key too, so all missing classes share one table.
std::string CacheKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    return std::string(ScriptingClassGetImageName(klass)) + ":" + ScriptingClassGetNamespace(klass) + ":" + ScriptingClassGetName(klass);
}

uint32_t CacheKeyHash(const std::string& key) { return MurmurHash2A(key.data(), key.size(), kScriptMethodNameHashSeed); }

MonoScriptCache* FindRegistered(const std::string& key, uint32_t hash)
{
    auto& registry = Registry();
    auto it = registry.find(hash);
    return it != registry.end() && it->second->key == key ? it->second : nullptr;
}

// Read only while a table is built: classes whose tables were built before the callback was set
// are not reported to it afterwards.
RPCMethodCallback g_RPCCallback = nullptr;

void LogBuildError(const std::string& text, int line, Object* context)
{
    LogMessage(text.c_str(), 0, kCacheFile, line, kBuildLogMode, context != nullptr ? context->GetInstanceID() : 0, 0);
}

// A null name becomes empty text, since a std::string must not be made from a null pointer.
std::string ClassNameOf(ScriptingClassPtr klass)
{
    const char* name = ScriptingClassGetName(klass);
    return name != nullptr ? name : "";
}

// The return type must be exactly the enumerator class. A type that merely implements it does not
// count, and such a method is treated as an ordinary one.
bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    return enumerator != nullptr && type != nullptr && ScriptingTypeGetClass(type) == enumerator;
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = ScriptingMethodGetParameterType(method, index);
    return type != nullptr ? ScriptingTypeGetClass(type) : nullptr;
}

// The null test comes first so that an unresolved parameter class does not match a systemObject
// that is null as well.
bool IsSystemObject(ScriptingClassPtr klass)
{
    return klass != nullptr && klass == GetCommonScriptingClasses().systemObject;
}

// The fixed entries that take parameters: their expected types.
bool ExpectedParameters(int entry, int parameterCount, std::vector<ScriptingClassPtr>& expected)
{
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    switch (entry)
    {
        case kScriptOnRenderImage: expected = {c.renderTexture, c.renderTexture}; return true;
        // The one-parameter form is allowed beside the full one. Any other count, such as 0 or 3,
        // is measured against the two-parameter form, so the error then asks for exactly 2.
        case kScriptOnSerializeNetworkView:
            if (parameterCount == 1)
                expected = {c.bitStream};
            else
                expected = {c.bitStream, c.networkMessageInfo};
            return true;
        case kScriptOnNetworkInstantiate: expected = {c.networkMessageInfo}; return true;
        case kScriptOnAudioFilterRead: expected = {c.floatSingleArray, c.systemInt32}; return true;
        // False sends the entry on to the rules for methods without parameters.
        default: return false;
    }
}

// Tests the count before the types, which keeps the index into `expected` within range below. Only
// the first misfit is logged, and the caller leaves the slot null.
bool CheckParameters(MonoScriptCache& cache, ScriptingMethodPtr method, const std::vector<ScriptingClassPtr>& expected,
    Object* context)
{
    const std::string className = ClassNameOf(cache.klass);
    const char* methodName = ScriptingMethodGetName(method);
    const int count = ScriptingMethodGetParameterCount(method);
    if (count != int(expected.size()))
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "Script error (%s): %s.\n%sThe function must have exactly %i parameters.\n%s",
            className.c_str(), methodName, "", int(expected.size()), "The function will be ignored.");
        LogBuildError(buffer, 133, context);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        ScriptingClassPtr want = expected[size_t(i)];
        if (IsSystemObject(parameter))
            continue;
        // The wanted class must equal or derive from the declared one, so a handler may declare a
        // base class of what it will be given, but not a class derived from it.
        if (parameter != nullptr && want != nullptr && ScriptingClassIsSubclassOf(want, parameter))
            continue;
        std::string names;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            if (k != 0)
                names += " and ";
            names += ClassNameOf(expected[k]);
        }
        LogBuildError("Script error(" + className + "): " + methodName + ".\nThe function parameters have to be of type: " + names +
                          ".\nThe function will be ignored.",
            161, context);
        return false;
    }
    return true;
}

// Looks up each fixed name in the method map and decides by signature whether its slot is filled.
// It needs a complete methodMap and a `methods` vector already sized, as it writes by index.
void FillFixedEntries(MonoScriptCache& cache, Object* context)
{
    const std::string className = ClassNameOf(cache.klass);
    for (int entry = 0; entry < kMessageMethodCount; ++entry)
    {
        auto it = cache.methodMap.find(kEntryNames[entry]);
        if (it == cache.methodMap.end())
            continue;
        ScriptingMethodPtr method = it->second;
        const int count = ScriptingMethodGetParameterCount(method);
        std::vector<ScriptingClassPtr> expected;
        if (ExpectedParameters(entry, count, expected))
        {
            if (CheckParameters(cache, method, expected, context))
                cache.methods[size_t(entry)] = method;
            continue;
        }
        if (count != 0)
        {
            LogBuildError("Script error (" + className + "): " + it->first + "() can not take parameters.", 391, context);
            continue;
        }
        if (ReturnsEnumerator(method))
        {
            // `IEnumerator Start()` is passed over silently at slot 4 and stored at slot 10. Under
            // a name such as Update, which has no coroutine slot, the same return type is an
            // error.
            if (entry == kScriptCoroutineStart || entry == kScriptCoroutineMain)
                cache.methods[size_t(entry)] = method;
            else if (entry != kScriptStart && entry != kScriptMain)
                LogBuildError("Script error (" + className + "): " + it->first + "() can not be a coroutine.", 401, context);
            continue;
        }
        // An ordinary Start gets here for both of its entries, so it fills slot 4 and slot 10. A
        // method in slot 10 is therefore a coroutine for certain only when slot 4 is null.
        cache.methods[size_t(entry)] = method;
    }
}

// Whether the one parameter of a message handler fits the message.
bool MessageParameterFits(const MessageDescriptor& message, ScriptingClassPtr parameter, std::string& expectedName)
{
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    ScriptingClassPtr named = nullptr;
    if (message.scriptParameterName != nullptr && message.scriptParameterName[0] != 0)
        named = GetEngineScriptingClassInNamespace(message.scriptParameterName, "TevloEngine", true);
    // Set before any refusal, because the caller prints it in the error. The cases below replace
    // it where they know a better name.
    expectedName = message.scriptParameterName != nullptr ? message.scriptParameterName : "";
    if (parameter == nullptr)
        return false;
    if ((named != nullptr && parameter == named) || IsSystemObject(parameter))
        return true;
    switch (message.parameterClassID)
    {
        case kMessageParameterCollision2D: expectedName = "Collision2D"; return c.collision2D != nullptr && parameter == c.collision2D;
        case kMessageParameterCollision: expectedName = "Collision"; return c.collision != nullptr && parameter == c.collision;
        // Any parameter class that could be resolved is accepted here, with no check of its type.
        case kMessageParameterControllerHit: return true;
        case kMessageParameterInt: return parameter == c.systemInt32;
        case kMessageParameterBool: return parameter == c.systemBoolean;
        case kMessageParameterFloat: return parameter == c.systemSingle;
        default: break;
    }
    // Positive values inside the class range are engine class IDs. A parameter class that yields a
    // negative ID is refused before the inheritance test.
    if (message.parameterClassID > 0 && message.parameterClassID < kClassCount)
    {
        expectedName = Object::ClassIDToString(message.parameterClassID);
        int classID = GetClassIDForScriptingClass(parameter);
        return classID >= 0 && IsDerivedFrom(classID, message.parameterClassID);
    }
    return false;
}

// Fills the slots behind the fixed ones, one per message ID. Without a dispatcher the table has no
// such slots, so returning early is required and not just a shortcut.
void FillMessageEntries(MonoScriptCache& cache, Object* context)
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher == nullptr)
        return;
    for (int id = 0; id < dispatcher->GetMessageCount(); ++id)
    {
        MessageDescriptor message = dispatcher->GetMessageDescriptor(id);
        if ((message.options & kSendToScripts) == 0 || message.name == nullptr)
            continue;
        auto it = cache.methodMap.find(message.name);
        if (it == cache.methodMap.end())
            continue;
        ScriptingMethodPtr method = it->second;
        const int count = ScriptingMethodGetParameterCount(method);
        const std::string head = std::string("Script error: ") + message.name + "\n";
        if (count >= 2)
        {
            LogBuildError(head + "The message must have 0 or 1 parameters.\nThe message will be ignored.", 202, context);
            continue;
        }
        if (count == 1)
        {
            // A handler may always leave the parameter out, but may not declare one for a message
            // that carries none.
            if (message.parameterClassID == kMessageParameterNone)
            {
                LogBuildError(head + "The message may not have any parameters.\nThe message will be ignored.", 215, context);
                continue;
            }
            std::string expectedName;
            if (!MessageParameterFits(message, ParameterClass(method, 0), expectedName))
            {
                LogBuildError(head + "This message parameter has to be of type: " + expectedName + "\nThe message will be ignored.", 284,
                    context);
                continue;
            }
        }
        // Message ID 3 lands at index 21 + 3 = 24; readers must add the same offset.
        cache.methods[size_t(kMessageMethodCount + id)] = method;
    }
}

// The first matching test wins, so a generic class derived from MonoBehaviour reads as generic and
// not as valid. A base class that is not known is skipped, which can leave only "not derived".
int ClassStatus(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    if (klass == nullptr)
        return kScriptStatusNoClass;
    // Interfaces carry the abstract flag as well; testing them first keeps
    // their own status from reading as "abstract".
    if (ScriptingClassIsInterface(klass))
        return kScriptStatusInterface;
    if (ScriptingClassIsAbstract(klass))
        return kScriptStatusAbstract;
    if (ScriptingClassIsGeneric(klass))
        return kScriptStatusGeneric;
    if (c.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, c.monoBehaviour))
        return kScriptStatusMonoBehaviour;
    if (c.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, c.scriptableObject))
        return kScriptStatusScriptableObject;
    return kScriptStatusNotDerived;
}

// Fills a fresh cache once. With an invalid status it stops early and `methods` stays empty, so
// GetMethod answers null for every entry.
void Build(MonoScriptCache& cache, Object* context)
{
    cache.status = ClassStatus(cache.klass);
    if (!IsValidScriptStatus(cache.status))
        return;

    std::vector<ScriptingMethodPtr> methods;
    // Walks from the class up to its root. emplace keeps the first method of a name, so an Update
    // in the class hides the one in its parent; among overloads in one class, the first one listed
    // wins.
    for (ScriptingClassPtr k = cache.klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        methods.clear();
        ScriptingClassGetMethods(k, methods);
        for (ScriptingMethodPtr m : methods)
            if (ScriptingMethodIsInstance(m))
                cache.methodMap.emplace(ScriptingMethodGetName(m), m);
    }
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    // The size is fixed here from the current message count. A message registered later has no
    // slot in this table, and GetMethod answers null for it.
    cache.methods.assign(size_t(kMessageMethodCount + (dispatcher != nullptr ? dispatcher->GetMessageCount() : 0)), nullptr);
    FillFixedEntries(cache, context);
    FillMessageEntries(cache, context);

    ScriptingClassPtr rpc = GetCommonScriptingClasses().rpc;
    // Runs once per build, not per component, and goes through the names in sorted order. Hidden
    // parent methods are not in the map and are not reported.
    if (g_RPCCallback != nullptr && rpc != nullptr)
        for (const auto& entry : cache.methodMap)
            if (ScriptingMethodHasAttribute(entry.second, rpc))
                g_RPCCallback(entry.first.c_str());
}
} // namespace

const char* GetScriptMessageEntryName(int entry)
{
    return entry >= 0 && entry < kMessageMethodCount ? kEntryNames[entry] : "";
}

// Callers must pair their own AddRef with each Release. A new cache starts with a count of 1, and
// that count becomes the registry's share once AddRef has registered it.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context)
{
    std::string key = CacheKey(klass);
    const uint32_t hash = CacheKeyHash(key);
    if (MonoScriptCache* registered = FindRegistered(key, hash))
        return registered;

    MonoScriptCache* cache = TEVLO_NEW(MonoScriptCache, kMemScriptManager)();
    cache->klass = klass;
    cache->key = std::move(key);
    cache->keyHash = hash;
    Build(*cache, context);
    return cache;
}

// emplace does nothing when the hash is already taken, whether by this cache or by another one
// with a different key.
void MonoScriptCache::AddRef(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    cache->refCount.fetch_add(1, std::memory_order_acq_rel);
    Registry().emplace(cache->keyHash, cache);
}

// Example: one build and two AddRefs give a count of 3. The first Release leaves 2; the second
// leaves 1, which is the registry's own share, so the entry is erased and the nested call brings
// the count to 0 and deletes the cache.
void MonoScriptCache::Release(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    if (cache->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The command lists hang on the cache by a slot, so they are freed while the cache still
        // exists.
        FreeScriptSerializationCommands(cache->serializationCommands);
        TEVLO_DELETE(cache, kMemScriptManager);
        return;
    }
    auto& registry = Registry();
    auto it = registry.find(cache->keyHash);
    if (it != registry.end() && it->second == cache && cache->refCount.load(std::memory_order_acquire) <= 1)
    {
        // Erasing comes before the nested Release, which deletes the cache; otherwise the registry
        // would keep a pointer to freed memory.
        registry.erase(it);
        MonoScriptCache::Release(cache);
    }
}

bool IsMonoScriptCacheRegistered(ScriptingClassPtr klass)
{
    const std::string key = CacheKey(klass);
    return FindRegistered(key, CacheKeyHash(key)) != nullptr;
}

std::string MonoScriptCache::StatusMessage(int status, const char* className)
{
    const char* format = nullptr;
    switch (status)
    {
        case kScriptStatusNotBuilt: format = "The class named '%s' is not yet initialized!"; break;
        case kScriptStatusNotDerived: format = "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!"; break;
        case kScriptStatusClassMissing: format = "The class named '%s' does not exist!"; break;
        case kScriptStatusAbstract: format = "The class named '%s' is abstract. The script class can't be abstract!"; break;
        case kScriptStatusInterface: format = "The class named '%s' is an interface. The script can't be an interface!"; break;
        case kScriptStatusGeneric: format = "The class named '%s' is generic. Generic MonoBehaviours are not supported!"; break;
        case kScriptStatusNoClass: return "The referenced script on this Behaviour is missing!";
        default: return "";
    }
    // A missing or empty name prints as 'Unknown'. The valid statuses and the missing-script text
    // have returned by now, so `format` is set here.
    const char* name = className != nullptr && className[0] != 0 ? className : "Unknown";
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, name);
    return buffer;
}

void SetRPCMethodCallback(RPCMethodCallback callback)
{
    g_RPCCallback = callback;
}
