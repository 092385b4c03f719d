/*
 * Connects coroutines to AsyncOperation through hooks that take the operation as an untyped
 * pointer. Each hook casts it back and forwards to one member, and installing hands over the whole
 * set at once.
 */
#include "Runtime/Player/CoroutineAsyncOperations.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Player/AsyncOperation.h"

namespace
{
AsyncOperation* AsOperation(void* operation)
{
    // The cast checks nothing, so the pointer must have become void* from an AsyncOperation
    // pointer.
    return static_cast<AsyncOperation*>(operation);
}
} // namespace

void InstallCoroutineAsyncOperationHooks()
{
    CoroutineAsyncOperationHooks hooks;
    hooks.isDone = [](void* op) { return AsOperation(op)->IsDone(); };
    hooks.hasCompletionCallback = [](void* op) { return AsOperation(op)->HasCompletionCallback(); };
    hooks.setCompletionCallback = [](void* op, void (*callback)(Object*, void*), Object* target, void* userData, void (*cleanup)(void*)) {
        AsOperation(op)->SetCompletionCallback(callback, target, userData, cleanup);
    };
    hooks.retain = [](void* op) { AsOperation(op)->Retain(); };
    hooks.release = [](void* op) { AsOperation(op)->Release(); };
    SetCoroutineAsyncOperationHooks(hooks);
}
