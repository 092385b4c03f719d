#pragma once
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// Asynchronous delegate calls: BeginInvoke runs the delegate on a worker
// thread of its own, registered with the collector, and hands back an
// IAsyncResult; EndInvoke waits for the call and gives its result or raises
// what it raised.
//
// What keeps the call's objects alive: BeginInvoke stores the delegate, the
// arguments (value arguments boxed), the callback and the state in one
// managed call record, and takes a collector handle on it before the worker
// starts. The worker reads the record through that handle only after it has
// registered with the collector, from then on its stack holds the record,
// and it frees the handle once the call and the callback are done. The
// caller keeps the record through the IAsyncResult it was given. No managed
// pointer lives in native memory without a handle.

// System.IAsyncResult, System.AsyncCallback, System.Threading.WaitHandle and
// the call record; the core library's registration calls it.
void ScriptRegisterAsyncCallClasses(ScriptImage* corlib);

// Adds BeginInvoke(parameters..., AsyncCallback, Object) -> IAsyncResult and
// EndInvoke(IAsyncResult) -> the delegate's result to a delegate class whose
// Invoke takes `parameters` and returns `result`.
void ScriptDelegateAddAsyncMethods(ScriptClass* delegateClass, const ScriptType* parameters, int parameterCount,
    const ScriptType& result);

// The same, from the Invoke the delegate class declares: its asynchronous
// pair follows its one declaration.
void ScriptDelegateAddAsyncMethodsFromInvoke(ScriptClass* delegateClass);

// Waits for every worker to end and joins it: the runtime's end, and tests
// that must leave no thread behind. Main thread.
void ScriptAsyncCallsJoinAll();
// Workers still running or not yet joined.
int ScriptAsyncCallsWorkerCount();
