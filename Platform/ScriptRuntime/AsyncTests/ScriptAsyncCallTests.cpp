// Delegates called asynchronously, through BeginInvoke and EndInvoke found by
// name: the call runs on a worker registered with the collector, EndInvoke
// gives its result or raises its exception, and the IAsyncResult answers.
// The worker is held at a gate the test opens, so nothing depends on timing.
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// Closed until the test opens it; a call waits there.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = false;
        m_Waiting = 0;
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Waiting;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    // Until `calls` calls wait at the closed gate, each inside its wait.
    void AwaitWaiting(int calls)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Waiting >= calls; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
    int m_Waiting = 0;
};
Gate g_Gate;
std::thread::id g_MainThread;
std::atomic<bool> g_RanOnWorker{false};
std::atomic<int> g_Callbacks{0};
std::atomic<ScriptObject*> g_CallbackResult{nullptr};

struct Work : ScriptObject
{
    // The answer is a new string, made on the worker: it must outlive the
    // worker and a collection on the main thread.
    static ScriptString* Describe(int32_t n)
    {
        g_Gate.Pass();
        g_RanOnWorker = std::this_thread::get_id() != g_MainThread;
        return ScriptStringNew(("n=" + std::to_string(n * n)).c_str());
    }
    static ScriptString* Fail(int32_t) { ScriptRaiseCorlib("System", "ArgumentException", "the call fails"); }
};
struct WorkDelegate : ScriptMulticastDelegate
{
};

ScriptClass* g_Work = nullptr;
ScriptClass* g_Delegate = nullptr;
ScriptClass* g_Callback = nullptr;
const ScriptMethod* g_OnDone = nullptr;

ScriptObject* InvokeThunk(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    return ScriptDelegateInvoke(ScriptNullCheck(static_cast<ScriptMulticastDelegate*>(static_cast<ScriptObject*>(self))), args);
}

// AsyncCallback target: notes the IAsyncResult it was called with.
ScriptObject* OnDoneThunk(const ScriptMethod*, void*, void** args)
{
    g_CallbackResult = static_cast<ScriptObject*>(args[0]);
    ++g_Callbacks;
    return nullptr;
}

void RegisterAsyncTests(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    g_Work = ScriptClassBuilder<Work>(image, "Tests", "Work", corlib.objectClass)
                 .Method<&Work::Describe>("Describe")
                 .Method<&Work::Fail>("Fail");
    g_Delegate = ScriptClassBuilder<WorkDelegate>(image, "Tests", "WorkDelegate", corlib.multicastDelegateClass);
    const ScriptType value = ScriptMakeType<int32_t>();
    ScriptClassAddMethod(g_Delegate, "Invoke", kScriptMethodPublic | kScriptMethodVirtual, &value, 1, ScriptMakeType<ScriptString*>(),
        &InvokeThunk);
    ScriptDelegateAddAsyncMethodsFromInvoke(g_Delegate);
    const ScriptType result = ScriptTypeFindByQualifiedName("System.IAsyncResult")->byValType;
    g_OnDone = ScriptClassAddMethod(g_Work, "OnDone", kScriptMethodPublic | kScriptMethodStatic, &result, 1, ScriptMakeType<void>(),
        &OnDoneThunk);
}

class ScriptAsyncCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        if (g_Work == nullptr)
        {
            g_MainThread = std::this_thread::get_id();
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("AsyncTests.dll", &RegisterAsyncTests, &error), nullptr) << error;
            g_Callback = ScriptTypeFindByQualifiedName("System.AsyncCallback");
        }
        g_Gate.Close();
        g_Callbacks = 0;
        g_CallbackResult = nullptr;
        g_RanOnWorker = false;
    }
    void TearDown() override
    {
        // Whatever a test left waiting is let through and ends here.
        g_Gate.Open();
        ScriptAsyncCallsJoinAll();
        EXPECT_EQ(ScriptAsyncCallsWorkerCount(), 0);
    }
    static ScriptMulticastDelegate* Over(const char* method)
    {
        ScriptClass* int32 = ScriptGetCorlib().int32Class;
        return ScriptDelegateNew(g_Delegate, nullptr,
            ScriptClassFindMethodByTypes(g_Work, method, &int32, 1, kScriptBindingStatic | kScriptBindingPublic));
    }
    // A member as a script finds it: by name and parameter types.
    static const ScriptMethod* Member(ScriptClass* k, const char* name, std::initializer_list<ScriptClass*> types)
    {
        const ScriptMethod* m = ScriptClassFindMethodByTypes(k, name, types.begin(), int(types.size()),
            kScriptBindingInstance | kScriptBindingPublic);
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
    static ScriptObject* Call(const ScriptMethod* m, void* self, std::initializer_list<void*> args, ScriptObject** exception)
    {
        *exception = nullptr;
        return ScriptRuntimeInvoke(m, self, const_cast<void**>(args.begin()), exception);
    }
    static ScriptObject* Begin(ScriptMulticastDelegate* d, int32_t n, ScriptObject* callback, ScriptObject* state, ScriptObject** exception)
    {
        ScriptClass* result = ScriptTypeFindByQualifiedName("System.IAsyncResult");
        const ScriptMethod* begin = Member(g_Delegate, "BeginInvoke", {ScriptGetCorlib().int32Class, g_Callback, ScriptGetCorlib().objectClass});
        EXPECT_EQ(begin->returnType.klass, result);
        return Call(begin, d, {&n, callback, state}, exception);
    }
    static ScriptObject* End(ScriptMulticastDelegate* d, ScriptObject* asyncResult, ScriptObject** exception)
    {
        return Call(Member(g_Delegate, "EndInvoke", {ScriptTypeFindByQualifiedName("System.IAsyncResult")}), d, {asyncResult}, exception);
    }
    static bool Answer(ScriptObject* asyncResult, const char* property)
    {
        ScriptObject* exception = nullptr;
        ScriptObject* boxed = Call(Member(asyncResult->klass, property, {}), asyncResult, {}, &exception);
        EXPECT_EQ(exception, nullptr);
        return boxed != nullptr && *static_cast<bool*>(ScriptObjectUnbox(boxed));
    }
};
} // namespace

TEST_F(ScriptAsyncCalls, EndInvokeWaitsForTheWorkerAndGivesItsResult)
{
    ScriptMulticastDelegate* describe = Over("Describe");
    ScriptMulticastDelegate* callback = ScriptDelegateNew(g_Callback, nullptr, g_OnDone);
    ScriptObject* state = ScriptStringNew("state");
    ScriptObject* exception = nullptr;
    ScriptObject* asyncResult = Begin(describe, 7, callback, state, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(asyncResult, nullptr);
    // Held at the gate: not done, and its state is the caller's.
    EXPECT_FALSE(Answer(asyncResult, "get_IsCompleted"));
    EXPECT_FALSE(Answer(asyncResult, "get_CompletedSynchronously"));
    EXPECT_EQ(Call(Member(asyncResult->klass, "get_AsyncState", {}), asyncResult, {}, &exception), state);
    ScriptObject* waitHandle = Call(Member(asyncResult->klass, "get_AsyncWaitHandle", {}), asyncResult, {}, &exception);
    ASSERT_NE(waitHandle, nullptr);
    EXPECT_STREQ(waitHandle->klass->fullName.c_str(), "System.Threading.WaitHandle");

    g_Gate.Open();
    ScriptObject* waited = Call(Member(waitHandle->klass, "WaitOne", {}), waitHandle, {}, &exception);
    ASSERT_NE(waited, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(waited)));
    EXPECT_TRUE(Answer(asyncResult, "get_IsCompleted"));
    // The answer the worker made survives a collection here, once the worker
    // has gone: it leaves the collector under the collector's lock, and under
    // ThreadSanitizer a thread waiting for that lock never takes the signal
    // that stops it for the collection, which then gives up.
    ScriptAsyncCallsJoinAll();
    ScriptGCCollect();
    ScriptObject* answer = End(describe, asyncResult, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(ScriptStringToUtf8(reinterpret_cast<ScriptString*>(answer)).c_str()), "n=49");
    EXPECT_TRUE(g_RanOnWorker);

    // The callback ran once, after the call, with the call's IAsyncResult.
    EXPECT_EQ(g_Callbacks.load(), 1);
    EXPECT_EQ(g_CallbackResult.load(), asyncResult);
}

TEST_F(ScriptAsyncCalls, EndInvokeRaisesWhatTheCallRaised)
{
    g_Gate.Open();
    ScriptMulticastDelegate* fail = Over("Fail");
    ScriptObject* exception = nullptr;
    ScriptObject* asyncResult = Begin(fail, 1, nullptr, nullptr, &exception);
    ASSERT_NE(asyncResult, nullptr);
    End(fail, asyncResult, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.ArgumentException");
    EXPECT_EQ(std::string(ScriptExceptionGetMessage(exception).c_str()), "the call fails");
}

TEST_F(ScriptAsyncCalls, MisusesRaiseTheirErrors)
{
    g_Gate.Open();
    ScriptMulticastDelegate* describe = Over("Describe");
    ScriptMulticastDelegate* other = Over("Describe");
    ScriptObject* exception = nullptr;
    ScriptObject* asyncResult = Begin(describe, 2, nullptr, nullptr, &exception);
    ASSERT_NE(asyncResult, nullptr);

    // Another delegate's EndInvoke, then a second EndInvoke of the right one.
    End(other, asyncResult, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.InvalidOperationException");
    End(describe, asyncResult, &exception);
    EXPECT_EQ(exception, nullptr);
    End(describe, asyncResult, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.InvalidOperationException");
    End(describe, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.ArgumentNullException");

    // A delegate of two parts has no single call to run, and starts no worker.
    ScriptAsyncCallsJoinAll();
    Begin(ScriptDelegateCombine(describe, other), 3, nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(exception->klass->fullName.c_str(), "System.ArgumentException");
    EXPECT_EQ(ScriptAsyncCallsWorkerCount(), 0);
}

// Many calls at once, each with its own answer, collected while they run.
TEST_F(ScriptAsyncCalls, ConcurrentCallsKeepTheirOwnArgumentsAndResults)
{
    constexpr int kCalls = 8;
    ScriptMulticastDelegate* describe = Over("Describe");
    ScriptArrayOf<ScriptObject*>* results =
        static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(ScriptGetCorlib().objectClass, kCalls));
    ScriptObject* exception = nullptr;
    for (int i = 0; i < kCalls; ++i)
        ScriptArraySetReference(results, uintptr_t(i), Begin(describe, i, nullptr, nullptr, &exception));
    // The collection runs with every call in flight, each parked at the gate.
    // A worker still allocating would wait for the collector's lock, and under
    // the thread checker a signal is not delivered to a thread waiting for a
    // lock: the collector's stop signal would never be answered.
    g_Gate.AwaitWaiting(kCalls);
    ScriptGCCollect();
    g_Gate.Open();
    for (int i = 0; i < kCalls; ++i)
    {
        ScriptObject* answer = End(describe, results->Data()[i], &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(std::string(ScriptStringToUtf8(reinterpret_cast<ScriptString*>(answer)).c_str()), "n=" + std::to_string(i * i));
    }
}
