#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class MonoBehaviour;
class Object;

// One running coroutine of a script component: the enumerator it steps and
// what keeps it alive. References come from the step in progress, a pending
// resumption, a coroutine waiting for it, and the creation itself; a managed
// Coroutine object keeps the record allocated past its end. Main thread only
// (finalizers run there too).
struct ScriptCoroutine : ListElement
{
    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle enumeratorHandle = 0;
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    MonoBehaviour* behaviour = nullptr;
    int refCount = 0;
    bool heldByManagedObject = false;
    bool finished = false;
    ScriptCoroutine* waiter = nullptr;
    ScriptCoroutine* awaited = nullptr;
    // The asynchronous operation whose completion callback will resume it,
    // retained; let go when that callback runs or is cleared, so a coroutine
    // that resumed owns no operation.
    void* asyncOperation = nullptr;

    // The name of the method that made it; empty without one.
    const char* GetName() const;

    static void Run(ScriptCoroutine* coroutine);
    // After a step that wants more: asks the enumerator what it yielded.
    static void ProcessCurrent(ScriptCoroutine* coroutine);
    // Arranges the resumption that the yielded object asks for.
    static void HandleYield(ScriptCoroutine* coroutine, ScriptingObjectPtr yielded);
    static void Stop(ScriptCoroutine* coroutine);
    // The resumption callback of the delayed-call manager.
    static void ContinueCoroutine(Object* object, void* userData);
    // Drops one reference; the last one ends and (unless a managed object
    // holds it) frees the record.
    static void CleanupCoroutine(void* userData);
    // Release of the managed Coroutine object.
    static void CleanupCoroutineGC(ScriptCoroutine* coroutine);
    static ScriptingObjectPtr WrapInManagedObject(ScriptCoroutine* coroutine);
};

// The player's asynchronous operations as coroutines wait for them; the
// player installs these. Without them a yielded operation resumes its
// coroutine in the next frame like any other object.
struct CoroutineAsyncOperationHooks
{
    bool (*isDone)(void* operation) = nullptr;
    bool (*hasCompletionCallback)(void* operation) = nullptr;
    // A null callback clears a pending one.
    void (*setCompletionCallback)(void* operation, void (*callback)(Object* target, void* userData), Object* target, void* userData,
        void (*cleanup)(void* userData)) = nullptr;
    void (*retain)(void* operation) = nullptr;
    void (*release)(void* operation) = nullptr;
};
void SetCoroutineAsyncOperationHooks(const CoroutineAsyncOperationHooks& hooks);

// The web-request layer as coroutines wait for its downloads; that layer
// installs these. Without them a yielded WWW does not resume its coroutine.
struct CoroutineWebRequestHooks
{
    // Calls `callback` (target, userData) once the request is done, polling
    // through a delayed call of the target, and runs `cleanup` afterwards.
    void (*callWhenDone)(void* request, void (*callback)(Object* target, void* userData), Object* target, void* userData,
        void (*cleanup)(void* userData)) = nullptr;
    // The delayed-call callback of that poll: stopping all coroutines of a
    // component cancels its polls with its resumptions.
    void (*pollCallback)(Object* object, void* userData) = nullptr;
};
void SetCoroutineWebRequestHooks(const CoroutineWebRequestHooks& hooks);
