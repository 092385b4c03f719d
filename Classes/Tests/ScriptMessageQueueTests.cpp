#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "Classes/ScriptMessageQueue.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Calls = std::vector<std::string>;

class PluginMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearQueue();
        ReceivedCalls().clear();
        SetReceiverHook(nullptr);
    }
    void TearDown() override
    {
        SetReceiverHook(nullptr);
        for (auto& entry : m_Objects)
            if (Object::FindObjectByInstanceID(entry.second) == entry.first)
                DestroyObjectChecked(entry.first, true);
        ClearQueue();
        // What a case's scripts heard and the case did not read is no later
        // case's to read.
        ReceivedCalls().clear();
    }

    GameObject& Make(const char* name, std::vector<ReceiverKind> receivers = {ReceiverKind::First})
    {
        GameObject& go = NewShellTestObject(name);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        for (ReceiverKind kind : receivers)
            AddReceiver(go, kind);
        return go;
    }
    static void Parent(GameObject& child, GameObject& parent) { child.QueryTransform()->SetParent(parent.QueryTransform()); }

    static size_t QueueLength()
    {
        ScriptMessageQueue& queue = GetScriptMessageQueue();
        Mutex::AutoLock lock(queue.GetMutex());
        return queue.GetLength();
    }
    static void ClearQueue()
    {
        ScriptMessageQueue& queue = GetScriptMessageQueue();
        Mutex::AutoLock lock(queue.GetMutex());
        queue.Clear();
    }
    static void Dispatch() { DispatchScriptMessage(GetScriptMessageQueue()); }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};

TEST_F(PluginMessageTest, DeliversEachMessageOnceInQueueOrderAndEmptiesTheQueue)
{
    Make("A");
    Make("B");
    PluginSendMessage("A", "Hear", "first");
    PluginSendMessage("B", "Hear", "second");
    PluginSendMessage("A", "Hear", "third");
    // Sending only queues: nothing runs before the dispatch.
    EXPECT_EQ(QueueLength(), 3u);
    EXPECT_TRUE(ReceivedCalls().empty());

    LogCapture log;
    Dispatch();
    EXPECT_EQ(TakeReceivedCalls(), (Calls{"A.Hear:first", "B.Hear:second", "A.Hear:third"}));
    EXPECT_EQ(QueueLength(), 0u);
    Dispatch();
    EXPECT_TRUE(ReceivedCalls().empty());
    EXPECT_EQ(log.AllText(), "");
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(PluginMessageTest, PathsReachTheirObjects)
{
    GameObject& parent = Make("Parent");
    GameObject& child = Make("Child");
    Parent(child, parent);
    struct Case
    {
        const char* path;
        const char* reached;
    };
    const Case cases[] = {
        {"Parent/Child", "Child"},
        {"/Parent/Child", "Child"},
        {"Parent", "Parent"},
        {"Child", "Child"},
    };
    for (const Case& c : cases)
    {
        PluginSendMessage(c.path, "Hear", c.path);
        Dispatch();
        EXPECT_EQ(TakeReceivedCalls(), (Calls{std::string(c.reached) + ".Hear:" + c.path})) << c.path;
    }
}

// Every undeliverable message prints one console line (not through the error
// log) and the message after it still arrives.
TEST_F(PluginMessageTest, UndeliverableMessagesPrintALineAndDoNotStopTheRest)
{
    GameObject& parent = Make("A");
    GameObject& child = Make("Child");
    Parent(child, parent);
    GameObject& sleeper = Make("Sleeper");
    sleeper.SetActive(false);
    struct Case
    {
        const char* object;
        const char* method;
        const char* line;
    };
    const Case cases[] = {
        {"", "Hear", "SendMessage: object  not found!\n"},
        {nullptr, "Hear", "SendMessage: object  not found!\n"},
        {"Nobody", "Hear", "SendMessage: object Nobody not found!\n"},
        {"/Child", "Hear", "SendMessage: object /Child not found!\n"},
        {"A/Nobody", "Hear", "SendMessage: object A/Nobody not found!\n"},
        {"Sleeper", "Hear", "SendMessage: object Sleeper not found!\n"},
        {"A", "Missing", "SendMessage: object A does not have receiver for function Missing!\n"},
        {"A", "", "SendMessage: object A does not have receiver for function !\n"},
        {"A", nullptr, "SendMessage: object A does not have receiver for function !\n"},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.object ? c.object : "(null)") + " " + (c.method ? c.method : "(null)");
        LogCapture log;
        PluginSendMessage(c.object, c.method, "lost");
        PluginSendMessage("A", "Hear", "after");
        Dispatch();
        EXPECT_EQ(log.AllText(), c.line) << label;
        EXPECT_TRUE(log.Messages().empty()) << label;
        EXPECT_EQ(TakeReceivedCalls(), (Calls{"A.Hear:after"})) << label;
        EXPECT_EQ(QueueLength(), 0u) << label;
    }
}

TEST_F(PluginMessageTest, MessageTextsArriveAsTheSameScriptStrings)
{
    Make("A");
    struct Case
    {
        const char* message;
        std::u16string units;
        bool wellFormed;
    };
    const Case cases[] = {
        {"plain", u"plain", true},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", u"caf\u00E9 \u65E5\u672C", true},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!", true},
        {"", u"", true},
        // A null message is delivered as the empty text.
        {nullptr, u"", true},
        // A plugin's broken UTF-8 ends in replacement characters, not past the text.
        {"ab\xE6\x97", u"ab\uFFFD\uFFFD", false},
    };
    for (const Case& c : cases)
        PluginSendMessage("A", "Hear", c.message);
    Dispatch();
    ASSERT_EQ(ReceivedCalls().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const ReceivedCall& call = ReceivedCalls()[i];
        EXPECT_FALSE(call.nullArgument) << i;
        EXPECT_EQ(call.units, cases[i].units) << i;
        if (cases[i].wellFormed)
        {
            EXPECT_EQ(call.text, cases[i].message ? cases[i].message : "") << i;
        }
    }
}

TEST_F(PluginMessageTest, EveryScriptComponentOfTheObjectIsCalled)
{
    Make("A", {ReceiverKind::First, ReceiverKind::Second});
    PluginSendMessage("A", "Hear", "both");
    // A method without a parameter is called too; the text is dropped.
    PluginSendMessage("A", "Ping", "ignored");
    Dispatch();
    EXPECT_EQ(TakeReceivedCalls(), (Calls{"A.Hear:both", "A.Hear2:both", "A.Ping:"}));
}

// A script method that sends on the main thread re-enters the queue's lock;
// its messages come at the back of the same pass. Sending many of them grows
// the queue's array while the pass is between two script components of one
// object: the second component must still get the call by its name.
TEST_F(PluginMessageTest, MessagesSentFromAScriptDuringDispatchArriveLaterInTheSamePass)
{
    Make("A", {ReceiverKind::First, ReceiverKind::Second});
    Make("B");
    constexpr int kRelayed = 40;
    SetReceiverHook([](const std::string& text) {
        if (text != "relay")
            return;
        for (int i = 0; i < kRelayed; ++i)
            PluginSendMessage("B", "Hear", ("r" + std::to_string(i)).c_str());
    });
    PluginSendMessage("A", "Hear", "relay");
    PluginSendMessage("B", "Hear", "tail");
    LogCapture log;
    Dispatch();
    Calls expected{"A.Hear:relay", "A.Hear2:relay", "B.Hear:tail"};
    for (int i = 0; i < kRelayed; ++i)
        expected.push_back("B.Hear:r" + std::to_string(i));
    EXPECT_EQ(TakeReceivedCalls(), expected);
    EXPECT_EQ(QueueLength(), 0u);
    EXPECT_EQ(log.AllText(), "");
}

// Scripts run without the queue's lock: a plugin thread that sends while a
// script method runs is not held up, and its message arrives later in the
// same pass, once.
TEST_F(PluginMessageTest, APluginThreadSendsWhileAScriptRunsAndItsMessageArrivesInTheSamePass)
{
    Make("A");
    Make("B");
    bool lockWasFree = false;
    SetReceiverHook([&](const std::string& text) {
        if (text != "wait")
            return;
        // Joined before the script returns. With the lock held through the
        // call the thread's try fails and it sends nothing, so the test fails
        // instead of waiting.
        std::thread plugin([&] {
            ScriptMessageQueue& queue = GetScriptMessageQueue();
            lockWasFree = queue.GetMutex().TryLock();
            if (lockWasFree)
            {
                queue.GetMutex().Unlock();
                PluginSendMessage("B", "Hear", "threaded");
            }
        });
        plugin.join();
    });
    PluginSendMessage("A", "Hear", "wait");
    Dispatch();
    EXPECT_TRUE(lockWasFree) << "the pass held the queue's lock while a script ran";
    EXPECT_EQ(TakeReceivedCalls(), (Calls{"A.Hear:wait", "B.Hear:threaded"}));
    EXPECT_EQ(QueueLength(), 0u);
}

// A script that answers every message with another would keep one pass going
// for ever; the pass ends after a bound and the next one goes on where it
// stopped, in order.
TEST_F(PluginMessageTest, ASelfAnsweringScriptEndsThePassAndGoesOnInTheNext)
{
    Make("A");
    int heard = 0;
    SetReceiverHook([&](const std::string& text) {
        // Stops answering far beyond the bound, so an unbounded pass fails
        // the test rather than hanging it.
        if (++heard > int(8 * kMaxScriptMessagesSentDuringPass))
            return;
        PluginSendMessage("A", "Hear", std::to_string(std::stoi(text) + 1).c_str());
    });
    PluginSendMessage("A", "Hear", "0");
    PluginSendMessage("A", "Hear", "1000000");
    Dispatch();
    // Both queued messages and the bounded number of answers.
    EXPECT_EQ(heard, int(2 + kMaxScriptMessagesSentDuringPass));
    EXPECT_EQ(QueueLength(), 2u) << "the last two answers wait";
    Calls calls = TakeReceivedCalls();
    ASSERT_EQ(calls.size(), size_t(heard));
    EXPECT_EQ(calls[0], "A.Hear:0");
    EXPECT_EQ(calls[1], "A.Hear:1000000");
    EXPECT_EQ(calls[2], "A.Hear:1");
    EXPECT_EQ(calls[3], "A.Hear:1000001");

    heard = 0;
    Dispatch();
    EXPECT_EQ(heard, int(2 + kMaxScriptMessagesSentDuringPass));
    calls = TakeReceivedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "A.Hear:" + std::to_string(kMaxScriptMessagesSentDuringPass / 2 + 1));

    SetReceiverHook(nullptr);
    Dispatch();
    EXPECT_EQ(QueueLength(), 0u);
}

TEST_F(PluginMessageTest, MessagesStreamedFromAnotherThreadArriveOnceInOrder)
{
    Make("A");
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::thread plugin([&] {
        for (int i = 0; i < kCount; ++i)
        {
            // Half-way, wait until the main thread has dispatched at least
            // once, so sending and dispatching surely overlap.
            if (i == kCount / 2)
                while (passes.load() == 0)
                    std::this_thread::yield();
            PluginSendMessage("A", "Hear", std::to_string(i).c_str());
        }
        done.store(true);
    });
    while (!done.load())
    {
        Dispatch();
        passes.fetch_add(1);
    }
    plugin.join();
    Dispatch();
    Calls expected;
    for (int i = 0; i < kCount; ++i)
        expected.push_back("A.Hear:" + std::to_string(i));
    EXPECT_EQ(TakeReceivedCalls(), expected);
    EXPECT_GT(passes.load(), 0);
}

TEST_F(PluginMessageTest, ThePlayerLoopStepDeliversTheQueue)
{
    Make("A");
    PlayerLoopSteps saved = GetPlayerLoopSteps();
    GetPlayerLoopSteps().dispatchScriptMessages = nullptr;
    InstallScriptMessageDispatch();
    ASSERT_NE(GetPlayerLoopSteps().dispatchScriptMessages, nullptr);
    PluginSendMessage("A", "Hear", "frame");
    GetPlayerLoopSteps().dispatchScriptMessages();
    EXPECT_EQ(TakeReceivedCalls(), (Calls{"A.Hear:frame"}));
    GetPlayerLoopSteps() = saved;
}

TEST(ScriptMessageRecord, CopiesAreDeepAndNullTextsReadAsEmpty)
{
    ScriptMessageText none(nullptr);
    EXPECT_EQ(none.length, 0);
    EXPECT_EQ(none.text, nullptr);
    EXPECT_STREQ(none.c_str(), "");

    ScriptMessage original;
    original.objectName = ScriptMessageText("Holder");
    original.methodName = ScriptMessageText("Hear");
    original.argument = ScriptMessageArgument("payload");
    original.argument.childCount = 2;
    original.argument.children = static_cast<ScriptMessageArgument*>(
        TEVLO_MALLOC(kMemNewDelete, sizeof(ScriptMessageArgument) * 2));
    new (&original.argument.children[0]) ScriptMessageArgument("one");
    new (&original.argument.children[1]) ScriptMessageArgument("two");

    ScriptMessage copy = original;
    EXPECT_NE(copy.objectName.text, original.objectName.text);
    EXPECT_NE(copy.argument.text.text, original.argument.text.text);
    EXPECT_NE(copy.argument.children, original.argument.children);
    EXPECT_EQ(copy.argument.kind, ScriptMessageArgument::kText);
    EXPECT_EQ(copy.argument.intValue, -1);
    EXPECT_EQ(copy.argument.floatValue, -1.0f);
    EXPECT_EQ(copy.argument.text.length, 7);
    ASSERT_EQ(copy.argument.childCount, 2u);
    EXPECT_STREQ(copy.argument.children[1].text.c_str(), "two");

    // The copy outlives changes to the original; self-assignment keeps the text.
    original.argument.text = ScriptMessageText("changed");
    ScriptMessageText& child = original.argument.children[1].text;
    child = original.argument.children[1].text;
    EXPECT_STREQ(child.c_str(), "two");
    const ScriptMessage& same = copy;
    copy = same;
    EXPECT_STREQ(copy.argument.text.c_str(), "payload");
    EXPECT_STREQ(copy.objectName.c_str(), "Holder");
}
} // namespace
