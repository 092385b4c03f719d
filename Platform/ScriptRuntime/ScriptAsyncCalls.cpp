/*
 * Runs a delegate's BeginInvoke on a new std::thread and lets EndInvoke, a wait handle or a poll
 * of the call record learn when it is done. BeginInvokeThunk fills the record and starts
 * WorkerMain, which runs the call through RunCall and publishes the outcome under g_Mutex.
 * EndInvokeThunk waits for that and returns or raises it. Threads are kept in one list and joined
 * by later BeginInvoke and EndInvoke calls or by ScriptAsyncCallsJoinAll.
 * ScriptRegisterAsyncCallClasses must run before a delegate class is given its asynchronous
 * methods, since these are described with the classes it creates.
 */
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

namespace
{
// The record of one asynchronous call (System.AsyncDelegateCall, which
// implements System.IAsyncResult).
struct AsyncDelegateCall : ScriptObject
{
    // CallOf compares this by identity, so EndInvoke must be called on the very delegate object
    // that began the call.
    ScriptMulticastDelegate* _delegate;
    ScriptArrayOf<ScriptObject*>* _arguments; // value arguments boxed
    ScriptMulticastDelegate* _callback;       // System.AsyncCallback, or null
    ScriptObject* _state;
    ScriptObject* _result;
    // When set, EndInvoke raises it instead of returning _result.
    ScriptObject* _exception;
    // Made together with the call, so each get_AsyncWaitHandle returns the same object.
    ScriptObject* _waitHandle;
    void* _beginInvoke; // the BeginInvoke method, for the argument types
    // Written and read under g_Mutex only.
    bool _completed;
    // Set by the first EndInvoke; a later one raises.
    bool _endInvokeCalled;
};

// System.Threading.WaitHandle, over the call it waits for.
struct AsyncWaitHandle : ScriptObject
{
    AsyncDelegateCall* _call;
};

// An empty C++ type for the class builder to describe the interface with; the objects that
// implement it are AsyncDelegateCall records.
struct IAsyncResultMarker : ScriptObject
{
};

// These four stay null until ScriptRegisterAsyncCallClasses sets them.
ScriptClass* g_CallClass = nullptr;
ScriptClass* g_ResultInterface = nullptr;
ScriptClass* g_CallbackClass = nullptr;
ScriptClass* g_WaitHandleClass = nullptr;

// One lock and one signal for every call: calls are few and short, and a
// waiter checks its own call's flag.
std::mutex g_Mutex;
std::condition_variable g_Done;

// Allocated by BeginInvokeThunk and deleted by whoever takes it out of the list. The thread must
// be joined before the delete, because destroying a joinable std::thread ends the process.
struct Worker
{
    std::thread thread;
    bool finished = false; // under g_Mutex
};
// Callers hold g_Mutex. The list is reached through a pointer and never destroyed, so no static
// destructor runs over threads that are still joinable.
RtVector<Worker*>& Workers()
{
    static RtVector<Worker*>* workers = ScriptRuntimeNew<RtVector<Worker*>>();
    return *workers;
}

bool IsCompleted(AsyncDelegateCall* call)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return call->_completed;
}

// Waits up to `milliseconds` (negative: for ever); whether the call is done.
bool WaitFor(AsyncDelegateCall* call, int32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(g_Mutex);
    // The predicate is checked again after each wake-up, which may be spurious or meant for
    // another call, as all calls share g_Done.
    auto done = [call] { return call->_completed; };
    if (milliseconds < 0)
    {
        g_Done.wait(lock, done);
        return true;
    }
    // Gives the flag's value at the deadline, so a call that completes just then still counts as
    // done. With 0 milliseconds this is a plain poll.
    return g_Done.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
}

// Joins the workers that have finished; none is waited for.
void JoinFinished()
{
    RtVector<Worker*> done;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        RtVector<Worker*>& all = Workers();
        for (size_t i = 0; i < all.size();)
            if (all[i]->finished)
            {
                done.push_back(all[i]);
                // The last entry fills the gap and i stays put, so the moved entry is examined
                // too. With A and C finished in [A, B, C], removing A gives [C, B], then removing
                // C gives [B].
                all[i] = all.back();
                all.pop_back();
            }
            else
                ++i;
    }
    // Joined outside the lock, so a thread still on its way out of WorkerMain holds up nobody
    // else. A worker that gets here from inside its own call is not yet finished, so it cannot try
    // to join itself.
    for (Worker* w : done)
    {
        w->thread.join();
        ScriptRuntimeDelete(w);
    }
}

// The call itself, on the worker thread once it is registered with the
// collector.
void RunCall(AsyncDelegateCall* call)
{
    const auto* begin = static_cast<const ScriptMethod*>(call->_beginInvoke);
    // The last two parameters of BeginInvoke are the callback and the state; the delegate's own
    // come before them. Four parameters therefore mean two arguments.
    const size_t count = begin->parameters.size() - 2;
    void* argv[8] = {};
    for (size_t i = 0; i < count && i < 8; ++i)
    {
        ScriptObject* a = call->_arguments->Data()[i];
        // A value argument is passed as a pointer to the value inside its box, a reference
        // argument as the object pointer itself.
        argv[i] = begin->parameters[i].klass != nullptr && begin->parameters[i].klass->valueType ? ScriptObjectUnbox(a) : a;
    }
    ScriptObject* result = nullptr;
    ScriptObject* exception = nullptr;
    try
    {
        result = ScriptDelegateInvoke(call->_delegate, argv);
    }
    catch (const ScriptException& e)
    {
        exception = e.Get();
    }
    catch (...)
    {
        // An exception that left the thread function would end the process, and the waiters would
        // never see the call complete. It is turned into a managed exception for EndInvoke to
        // raise.
        exception = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", "a native failure inside an asynchronous call");
    }
    {
        // Outcome and flag change under one lock, so whoever sees _completed set also sees the
        // final _result and _exception.
        std::lock_guard<std::mutex> lock(g_Mutex);
        call->_result = result;
        call->_exception = exception;
        call->_completed = true;
    }
    g_Done.notify_all();
    // The callback runs after the call is marked complete, so it can call EndInvoke on the record
    // it receives without waiting for itself.
    if (call->_callback != nullptr)
    {
        void* callbackArgs[1] = {call};
        try
        {
            ScriptDelegateInvoke(call->_callback, callbackArgs);
        }
        catch (const ScriptException& e)
        {
            // Nobody waits for the callback: what it raises is unhandled.
            ScriptReportUnhandledException(e.Get());
        }
    }
}

void WorkerMain(Worker* self, uint32_t callHandle)
{
    ScriptThread* thread = ScriptThreadAttach();
    {
        // The handle is resolved only after the attach above, and freed only after RunCall has
        // returned, which includes the callback.
        auto* call = static_cast<AsyncDelegateCall*>(ScriptGCHandleGetTarget(callHandle));
        if (thread != nullptr)
            RunCall(call);
        else
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            // Without an attached thread the delegate is not run; the call is still marked
            // complete so that waiters do not block for ever.
            call->_completed = true;
        }
        g_Done.notify_all();
    }
    ScriptGCHandleFree(callHandle);
    ScriptThreadDetach(thread);
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        // The last use of self. From here on JoinFinished may take the worker, join this thread
        // and delete the record.
        self->finished = true;
    }
    g_Done.notify_all();
}

AsyncDelegateCall* CallOf(ScriptObject* result, ScriptMulticastDelegate* d)
{
    if (result == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: result");
    // The class is compared first, so the cast to AsyncDelegateCall is only reached for a real
    // call record.
    if (result->klass != g_CallClass || static_cast<AsyncDelegateCall*>(result)->_delegate != d)
        ScriptRaiseCorlib("System", "InvalidOperationException", "The IAsyncResult object provided does not match this delegate.");
    return static_cast<AsyncDelegateCall*>(result);
}

// Delegate.BeginInvoke(arguments..., callback, state).
ScriptObject* BeginInvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* d = ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self)));
    // A non-null _prev means the delegate is chained to another one.
    if (d->_prev != nullptr)
        ScriptRaiseCorlib("System", "ArgumentException", "The delegate must have only one target.");
    const size_t count = m->parameters.size() - 2;
    auto* call = static_cast<AsyncDelegateCall*>(ScriptNullCheck(ScriptObjectNew(g_CallClass)));
    call->_delegate = d;
    call->_beginInvoke = const_cast<ScriptMethod*>(m);
    call->_arguments = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptNullCheck(ScriptArrayNew(ScriptGetCorlib().objectClass, intptr_t(count))));
    for (size_t i = 0; i < count; ++i)
    {
        ScriptClass* k = m->parameters[i].klass;
        ScriptObject* value = k != nullptr && k->valueType ? ScriptValueBox(k, args[i]) : static_cast<ScriptObject*>(args[i]);
        ScriptArraySetReference(call->_arguments, i, value);
    }
    // For a delegate with two parameters, args[2] is the callback and args[3] the state. The
    // record is filled without the lock because no worker can see it before the thread starts
    // below.
    call->_callback = static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(args[count]));
    call->_state = static_cast<ScriptObject*>(args[count + 1]);
    auto* handle = static_cast<AsyncWaitHandle*>(ScriptNullCheck(ScriptObjectNew(g_WaitHandleClass)));
    handle->_call = call;
    call->_waitHandle = handle;

    // Collects threads left from earlier calls, so that finished workers do not pile up in the
    // list.
    JoinFinished();
    const uint32_t callHandle = ScriptGCHandleNew(call, false);
    if (callHandle == 0)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "no collector handle for an asynchronous call");
    Worker* worker = ScriptRuntimeNew<Worker>();
    {
        // The lock is held until worker->thread is assigned. The new thread needs the same lock to
        // set finished, and the joiners need it to read the list, so none of them can find a
        // worker whose thread member is still empty.
        std::lock_guard<std::mutex> lock(g_Mutex);
        Workers().push_back(worker);
        worker->thread = std::thread(&WorkerMain, worker, callHandle);
    }
    return call;
}

// Delegate.EndInvoke(result).
ScriptObject* EndInvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* d = ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self)));
    AsyncDelegateCall* call = CallOf(static_cast<ScriptObject*>(args[0]), d);
    {
        // Test and set share one lock, and the flag is set before the wait: of two threads ending
        // the same call, one raises at once even while the other is still waiting.
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (call->_endInvokeCalled)
            ScriptRaiseCorlib("System", "InvalidOperationException", "EndInvoke can only be called once for each asynchronous operation.");
        call->_endInvokeCalled = true;
    }
    WaitFor(call, -1);
    // This call's own worker may still be running its callback or detaching; it then stays in the
    // list for a later join.
    JoinFinished();
    ScriptObject* exception = nullptr;
    ScriptObject* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        exception = call->_exception;
        result = call->_result;
    }
    if (exception != nullptr)
        ScriptRaise(exception);
    return result;
}

bool CallIsCompleted(AsyncDelegateCall* self) { return IsCompleted(ScriptNullCheck(self)); }
ScriptObject* CallWaitHandle(AsyncDelegateCall* self) { return ScriptNullCheck(self)->_waitHandle; }
ScriptObject* CallState(AsyncDelegateCall* self) { return ScriptNullCheck(self)->_state; }
// The delegate is run on a worker, never inside BeginInvoke.
bool CallCompletedSynchronously(AsyncDelegateCall*) { return false; }
bool HandleWaitOne(AsyncWaitHandle* self) { return WaitFor(ScriptNullCheck(ScriptNullCheck(self)->_call), -1); }
bool HandleWaitOneFor(AsyncWaitHandle* self, int32_t milliseconds)
{
    // WaitFor takes any negative number as no limit, so values below -1 must be turned away here.
    // -1 itself waits without limit.
    if (milliseconds < -1)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Number must be either non-negative or -1.");
    return WaitFor(ScriptNullCheck(ScriptNullCheck(self)->_call), milliseconds);
}
} // namespace

void ScriptRegisterAsyncCallClasses(ScriptImage* corlib)
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    g_WaitHandleClass = ScriptClassBuilder<AsyncWaitHandle>(corlib, "System.Threading", "WaitHandle", c.objectClass, kScriptClassPublic)
                            .Field("_call", &AsyncWaitHandle::_call, kScriptFieldPrivate)
                            .SelfMethod<&HandleWaitOne>("WaitOne", kVirtual)
                            .SelfMethod<&HandleWaitOneFor>("WaitOne", kVirtual);
    g_ResultInterface = ScriptClassBuilder<IAsyncResultMarker>(corlib, "System", "IAsyncResult", nullptr, kInterface)
                            .AbstractMethod<bool>("get_IsCompleted")
                            .AbstractMethod<AsyncWaitHandle*>("get_AsyncWaitHandle")
                            .AbstractMethod<ScriptObject*>("get_AsyncState")
                            .AbstractMethod<bool>("get_CompletedSynchronously");
    g_CallbackClass = ScriptClassCreate(corlib, "System", "AsyncCallback", c.multicastDelegateClass, kScriptClassPublic | kScriptClassSealed,
        kScriptTypeClass, int32_t(sizeof(ScriptMulticastDelegate)), false, 0, int32_t(alignof(void*)));
    // Invoke of AsyncCallback takes one IAsyncResult, so the interface must exist by now.
    const ScriptType resultType = g_ResultInterface->byValType;
    ScriptClassAddMethod(g_CallbackClass, "Invoke", kVirtual, &resultType, 1, ScriptMakeType<void>(),
        [](const ScriptMethod* m, void* self, void** args) -> ScriptObject* {
            ScriptStackFrame frame(m);
            return ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
        });
    // Needs g_ResultInterface and g_CallbackClass set, as the callback class gets a BeginInvoke
    // that itself takes an AsyncCallback.
    ScriptDelegateAddAsyncMethodsFromInvoke(g_CallbackClass);
    g_CallClass = ScriptClassBuilder<AsyncDelegateCall>(corlib, "System", "AsyncDelegateCall", c.objectClass, kScriptClassSealed)
                      .Interface(g_ResultInterface)
                      .Field("_delegate", &AsyncDelegateCall::_delegate, kScriptFieldPrivate)
                      .Field("_arguments", &AsyncDelegateCall::_arguments, kScriptFieldPrivate)
                      .Field("_callback", &AsyncDelegateCall::_callback, kScriptFieldPrivate)
                      .Field("_state", &AsyncDelegateCall::_state, kScriptFieldPrivate)
                      .Field("_result", &AsyncDelegateCall::_result, kScriptFieldPrivate)
                      .Field("_exception", &AsyncDelegateCall::_exception, kScriptFieldPrivate)
                      .Field("_waitHandle", &AsyncDelegateCall::_waitHandle, kScriptFieldPrivate)
                      .Field("_beginInvoke", &AsyncDelegateCall::_beginInvoke, kScriptFieldPrivate)
                      .Field("_completed", &AsyncDelegateCall::_completed, kScriptFieldPrivate)
                      .Field("_endInvokeCalled", &AsyncDelegateCall::_endInvokeCalled, kScriptFieldPrivate)
                      .SelfMethod<&CallIsCompleted>("get_IsCompleted", kVirtual)
                      .SelfMethod<&CallWaitHandle>("get_AsyncWaitHandle", kVirtual)
                      .SelfMethod<&CallState>("get_AsyncState", kVirtual)
                      .SelfMethod<&CallCompletedSynchronously>("get_CompletedSynchronously", kVirtual);
}

void ScriptDelegateAddAsyncMethods(ScriptClass* delegateClass, const ScriptType* parameters, int parameterCount, const ScriptType& result)
{
    // Six parameters plus callback and state fill the eight slots of begin here and fit argv in
    // RunCall. A delegate class with more gets neither method.
    if (delegateClass == nullptr || parameterCount < 0 || parameterCount > 6)
        return;
    ScriptType begin[8];
    for (int i = 0; i < parameterCount; ++i)
        begin[i] = parameters[i];
    // For an Invoke with two parameters, begin[2] becomes the AsyncCallback and begin[3] the state
    // object.
    begin[parameterCount] = g_CallbackClass->byValType;
    begin[parameterCount + 1] = ScriptMakeType<ScriptObject*>();
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassAddMethod(delegateClass, "BeginInvoke", kVirtual, begin, parameterCount + 2, g_ResultInterface->byValType, &BeginInvokeThunk);
    const ScriptType end = g_ResultInterface->byValType;
    ScriptClassAddMethod(delegateClass, "EndInvoke", kVirtual, &end, 1, result, &EndInvokeThunk);
}

void ScriptDelegateAddAsyncMethodsFromInvoke(ScriptClass* delegateClass)
{
    if (delegateClass == nullptr)
        return;
    for (const ScriptMethod* m : delegateClass->methods)
        if (m->name == "Invoke" && !(m->flags & kScriptMethodStatic))
        {
            // Copied first: adding methods may move the class's method list.
            const RtVector<ScriptType> parameters = m->parameters;
            const ScriptType result = m->returnType;
            ScriptDelegateAddAsyncMethods(delegateClass, parameters.data(), int(parameters.size()), result);
            // The loop must not go on: its iterators may be invalid once methods have been added.
            return;
        }
}

void ScriptAsyncCallsJoinAll()
{
    // Repeats because a call or callback that is being joined may itself begin new calls, whose
    // workers land in the list after the swap. It ends when a pass finds the list empty.
    for (;;)
    {
        RtVector<Worker*> all;
        {
            std::unique_lock<std::mutex> lock(g_Mutex);
            // Emptying the list gives this thread sole ownership of these workers, so no
            // JoinFinished elsewhere can join or delete them a second time.
            all.swap(Workers());
        }
        if (all.empty())
            return;
        for (Worker* w : all)
        {
            // The lock must be free here: these workers may still be running and need g_Mutex to
            // complete, so joining under it would deadlock.
            w->thread.join();
            ScriptRuntimeDelete(w);
        }
    }
}

int ScriptAsyncCallsWorkerCount()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // A finished worker is counted until a join takes it out of the list, so the number can stay
    // above zero after all calls are done.
    return int(Workers().size());
}
