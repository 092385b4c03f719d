#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Mono/ScriptingTypes.h"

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
    // The asynchronous operation it waits for, retained.
    void* asyncOperation = nullptr;

    // The name of the method that made it; empty without one.
    const char* GetName() const;

    static void Run(ScriptCoroutine* coroutine);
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
