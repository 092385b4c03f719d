/*
 * Checks how notification payloads and schedules turn into the records that scripts read. Remote
 * payloads are parsed and queued at once, while local notifications wait in a schedule until
 * `DeliverDueLocalNotifications` is called with a time that reaches them, and then move to a queue
 * of their own. Authorization answers take another path: they are requested first and take effect
 * when the deferred script callbacks are invoked. The store is shared by the whole process, so the
 * fixture resets it around each test, while the invoker and the observers that some tests install
 * are taken out by those tests themselves.
 */
#include <gtest/gtest.h>
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/NotificationStore.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Classes/TevloAppController.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using V = NotificationValue;

// Resetting on both sides keeps out what earlier code in the process left in the store, and leaves
// nothing behind for the tests that follow.
struct NotificationStoreTest : ::testing::Test
{
    NotificationStoreTest() { ResetNotificationStore(); }
    ~NotificationStoreTest() override { ResetNotificationStore(); }
};

// Each row gives a payload and the whole record expected from it, so a row also shows which fields
// keep their defaults: an action is present, the badge is 0 and there is no user info.
TEST_F(NotificationStoreTest, PayloadsBecomeRecords)
{
    struct Case
    {
        const char* name;
        NotificationPayload payload;
        const char* alertBody;
        bool hasAction;
        int badge;
        const char* sound;
        bool hasUserInfo;
    };
    // In the second row the alert is a dictionary: its "body" becomes the text, and "show-view"
    // set to false is what turns the action off.
    const Case cases[] = {
        {"text alert and badge", {{"aps", V::Dictionary({{"alert", V::String("Hi")}, {"badge", V::Integer(3)}})}}, "Hi", true, 3, "",
            false},
        {"dictionary alert", {{"aps", V::Dictionary({{"alert", V::Dictionary({{"body", V::String("Go")}, {"show-view", V::Boolean(false)}})}})}},
            "Go", false, 0, "", false},
        {"extra key", {{"aps", V::Dictionary({{"sound", V::String("ding.caf")}})}, {"level", V::Integer(7)}}, "", true, 0, "ding.caf",
            true},
        {"empty", {}, "", true, 0, "", false},
        // A badge given as text is no number: the default stays.
        {"text badge", {{"aps", V::Dictionary({{"badge", V::String("3")}})}}, "", true, 0, "", false},
        // An alert that is neither text nor a dictionary is shown as its text.
        {"number alert", {{"aps", V::Dictionary({{"alert", V::Integer(42)}})}}, "42", true, 0, "", false},
        {"true alert", {{"aps", V::Dictionary({{"alert", V::Boolean(true)}})}}, "1", true, 0, "", false},
    };
    for (const Case& c : cases)
    {
        const RemoteNotificationRecord record = ParseRemoteNotification(c.payload);
        EXPECT_EQ(record.alertBody, c.alertBody) << c.name;
        EXPECT_EQ(record.hasAction, c.hasAction) << c.name;
        EXPECT_EQ(record.applicationIconBadgeNumber, c.badge) << c.name;
        EXPECT_EQ(record.soundName, c.sound) << c.name;
        EXPECT_EQ(record.hasUserInfo, c.hasUserInfo) << c.name;
        if (c.hasUserInfo)
        {
            // Keys beside "aps" become user info and "aps" itself does not, so the "extra key" row
            // holds one entry although its payload has two keys.
            ASSERT_EQ(record.userInfo.size(), 1u);
            EXPECT_EQ(record.userInfo[0].key, "level");
        }
    }
}

// Never reports itself done, so only the answer to the authorization request can bring about its
// completion here.
struct AuthorizationOperation : AsyncOperation
{
    bool IsDone() override { return false; }
    float GetProgress() override { return 0; }
};
int g_AuthorizationCleanups = 0;

// The answer arrives with the next frame's deferred callbacks: the request
// is answered, the pending operation's completion runs once and the store
// lets its reference go.
TEST_F(NotificationStoreTest, AnAnsweredAuthorizationCompletesAndReleasesItsOperation)
{
    SetDeferredScriptInvoker([](int) {});
    g_AuthorizationCleanups = 0;
    auto* operation = new AuthorizationOperation;
    operation->Retain(); // the test's own reference; the first is the store's
    // The completion callback does nothing; the test counts runs of the cleanup, the last
    // argument, instead. The counter is global because the lambda captures nothing.
    operation->SetCompletionCallback([](Object*, void*) {}, nullptr, nullptr, [](void*) { ++g_AuthorizationCleanups; });
    SetPendingUserAuthorizationRequest(operation);
    // Invoking the callbacks before any answer must change nothing: the operation stays pending
    // with both references, the store's and the test's.
    InvokeDeferredScriptCallbacks();
    EXPECT_FALSE(IsUserAuthorizationRequestAnswered());
    EXPECT_EQ(operation->GetReferenceCount(), 2);

    RequestUserAuthorizationCompletion();
    InvokeDeferredScriptCallbacks();
    EXPECT_TRUE(IsUserAuthorizationRequestAnswered());
    EXPECT_EQ(g_AuthorizationCleanups, 1);
    EXPECT_FALSE(operation->HasCompletionCallback());
    // Down from 2 to 1: the store has released its reference and only the test's own is left,
    // which keeps the object alive for these checks.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // A second answer finds nothing pending.
    RequestUserAuthorizationCompletion();
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_AuthorizationCleanups, 1);
    // Gives up the last reference, so `operation` must not be used after this line.
    operation->Release();
    SetDeferredScriptInvoker(nullptr);
}

TEST_F(NotificationStoreTest, RemoteQueueCopiesAndClears)
{
    QueueRemoteNotification({{"aps", V::Dictionary({{"alert", V::String("one")}})}});
    QueueRemoteNotification({{"aps", V::Dictionary({{"alert", V::String("two")}})}});
    EXPECT_EQ(GetRemoteNotificationCount(), 2);
    RemoteNotificationRecord copy;
    ASSERT_TRUE(GetRemoteNotification(1, copy));
    EXPECT_EQ(copy.alertBody, "two");
    ClearRemoteNotifications();
    EXPECT_EQ(GetRemoteNotificationCount(), 0);
    // The copy handed out stays the caller's.
    EXPECT_EQ(copy.alertBody, "two");
    LogCapture capture;
    // The queue was just cleared, so even index 0 is out of range: the call returns false and
    // logs.
    EXPECT_FALSE(GetRemoteNotification(0, copy));
    EXPECT_TRUE(capture.Contains("Index out of bounds."));
}

TEST_F(NotificationStoreTest, RegistrationOnADesktopEndsInAnError)
{
    // A token is put in place first so that the test can see the remote registration drop it.
    const uint8_t token[] = {1, 2, 3};
    SetDeviceToken(token, 3);
    EXPECT_EQ(GetDeviceTokenLength(), 3);
    RegisterForLocalNotificationTypes(kRemoteNotificationAlert);
    LogCapture capture;
    // Badge and alert differ from the alert alone registered for local notifications just before,
    // and that mismatch is what gets logged.
    RegisterForRemoteNotificationTypes(kRemoteNotificationBadge | kRemoteNotificationAlert);
    EXPECT_TRUE(capture.Contains("were requested with different notification types"));
    // The old token is gone and no new one comes.
    EXPECT_EQ(GetDeviceTokenBytes(), nullptr);
    EXPECT_EQ(GetDeviceTokenLength(), 0);
    EXPECT_FALSE(GetRegistrationError().empty());
    // A null error still leaves a readable text behind.
    SetRegistrationError(nullptr);
    EXPECT_EQ(GetRegistrationError(), "unknown error");
}

// Two of the three share the fire date 5, and the earliest is scheduled in the middle, so the
// order of arrival shows both the sorting by date and what happens on a tie.
TEST_F(NotificationStoreTest, LocalNotificationsArriveWhenTheClockReachesThem)
{
    LocalNotificationRecord late;
    late.fireDate = 5;
    late.alertBody = "late";
    LocalNotificationRecord early;
    early.fireDate = 2;
    early.alertBody = "early";
    LocalNotificationRecord same;
    same.fireDate = 5;
    same.alertBody = "same";
    ScheduleLocalNotification(late);
    ScheduleLocalNotification(early);
    ScheduleLocalNotification(same);
    EXPECT_EQ(GetScheduledLocalNotificationCount(), 3);
    DeliverDueLocalNotifications(1.99);
    EXPECT_EQ(GetLocalNotificationCount(), 0);
    // A notification is due when the time equals its fire date: 1.99 delivered nothing, 2 delivers
    // "early".
    DeliverDueLocalNotifications(2);
    ASSERT_EQ(GetLocalNotificationCount(), 1);
    DeliverDueLocalNotifications(10);
    ASSERT_EQ(GetLocalNotificationCount(), 3);
    LocalNotificationRecord got;
    // "late" and "same" both fire at 5 and arrive in the order they were scheduled.
    const char* order[] = {"early", "late", "same"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(GetLocalNotification(i, got));
        EXPECT_EQ(got.alertBody, order[i]);
    }
    EXPECT_EQ(GetScheduledLocalNotificationCount(), 0);
    ScheduleLocalNotification(late);
    // Cancelling empties the schedule only; the three already delivered stay in the queue, so the
    // count below is still 3.
    CancelAllLocalNotifications();
    DeliverDueLocalNotifications(100);
    EXPECT_EQ(GetLocalNotificationCount(), 3);
}

namespace
{
// What the observer saw, gathered in the order of the posts, so that one index stands for the same
// notification in each list.
struct Heard
{
    std::vector<std::string> bodies;
    std::vector<int> queuedBefore;
    std::vector<bool> hasAction;
};
void HearLocal(const ShellNotification& n, void* context)
{
    // `context` is the pointer given when the observer was added, here the test's own `Heard`.
    auto* heard = static_cast<Heard*>(context);
    for (const auto& entry : n.userInfo)
        if (entry.first == "alertBody")
            heard->bodies.push_back(entry.second);
    // The queue's length is read from inside the post, which is how the test tells that posting
    // comes before queuing.
    heard->queuedBefore.push_back(GetLocalNotificationCount());
    heard->hasAction.push_back(n.Has("alertAction"));
}
} // namespace

// Each notification that falls due is posted to the shell's observers as
// "kTevloDidReceiveLocalNotification" before the scripts' queue takes it,
// one post per notification in firing order; one not yet due posts nothing.
TEST_F(NotificationStoreTest, ADueLocalNotificationIsPostedBeforeItIsQueued)
{
    Heard heard;
    AddShellNotificationObserver("kTevloDidReceiveLocalNotification", &HearLocal, &heard);
    LocalNotificationRecord first;
    first.fireDate = 1;
    first.alertBody = "first";
    first.alertAction = "Open";
    LocalNotificationRecord second = first;
    second.fireDate = 2;
    second.alertBody = "second";
    // The copy keeps the action text "Open", yet its post must carry no "alertAction": the flag
    // decides, not the text.
    second.hasAction = false;
    LocalNotificationRecord later = first;
    later.fireDate = 9;
    later.alertBody = "later";
    // Scheduled in reverse, so the expected order can only come from the fire dates.
    ScheduleLocalNotification(later);
    ScheduleLocalNotification(second);
    ScheduleLocalNotification(first);
    DeliverDueLocalNotifications(0.5);
    EXPECT_TRUE(heard.bodies.empty());
    DeliverDueLocalNotifications(3);
    EXPECT_EQ(heard.bodies, (std::vector<std::string>{"first", "second"}));
    // "first" is posted while the queue is empty and "second" once "first" is in it, so each one
    // is posted and queued before the next is posted.
    EXPECT_EQ(heard.queuedBefore, (std::vector<int>{0, 1}));
    EXPECT_EQ(heard.hasAction, (std::vector<bool>{true, false}));
    EXPECT_EQ(GetLocalNotificationCount(), 2);
    EXPECT_EQ(GetScheduledLocalNotificationCount(), 1);
    // The observer holds a pointer to the local `heard`, so it has to go before the test returns.
    // The checks above are EXPECTs, which do not leave the test early.
    RemoveShellNotificationObservers();
}

// The round trip over 0 to 10 also proves the eleven identifiers distinct, since two equal ones
// would give the same number back. A name outside the table gives -1.
TEST_F(NotificationStoreTest, CalendarTablesGoBothWays)
{
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(GetCalendarNumber(GetCalendarIdentifier(i)), i);
    EXPECT_STREQ(GetCalendarIdentifier(11), "");
    EXPECT_EQ(GetCalendarNumber("mayan"), -1);
}
} // namespace
