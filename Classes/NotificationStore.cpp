/*
 * Holds the process-wide notification state and moves records through it. A remote payload is
 * flattened into a record and appended to the remote queue, while a local notification waits in a
 * list sorted by fire date until a delivery call moves it to the received queue. Readers take
 * copies by index, and entries stay queued until that queue is cleared. Beside the queues sits at
 * most one pending authorization operation: any thread may raise the atomic flag that asks for its
 * completion, and a polling call then answers it.
 */
#include "Classes/NotificationStore.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Classes/TevloAppController.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Player/AsyncOperation.h"

namespace
{
// ResetNotificationStore replaces this whole object with a fresh one, so a field added here is
// reset without further code. The authorization state stays outside because its operation needs a
// Release.
struct Store
{
    std::vector<RemoteNotificationRecord> remote;
    std::vector<LocalNotificationRecord> scheduled;
    std::vector<LocalNotificationRecord> local;
    std::vector<uint8_t> deviceToken;
    // Kept apart from the vector's size, so the getters can tell a token that was set from none at
    // all.
    bool hasDeviceToken = false;
    std::string registrationError;
    // -1 means that no registration was made yet; 0 cannot say that, since it is the valid request
    // for no notification types.
    int32_t remoteTypes = -1;
    int32_t localTypes = -1;
};

Store g_Store;

// Owns one reference, given up when another operation replaces it or once its callback has run.
AsyncOperation* g_PendingAuthorization = nullptr;
// Stays true after the first answer, even when a new request is stored, until the store is reset.
bool g_AuthorizationAnswered = false;
std::atomic<bool> g_AuthorizationCompletionRequested{false};

// The position in this table is the calendar number, so the order is part of the contract. The
// length 11 is repeated in both lookups below and must change with it.
const char* const kCalendars[11] = {"gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil", "japanese",
    "roc", "persian", "indian", "iso8601"};
} // namespace

NotificationValue NotificationValue::String(const std::string& value)
{
    NotificationValue v;
    v.kind = kString;
    v.text = value;
    return v;
}

NotificationValue NotificationValue::Integer(int64_t value)
{
    NotificationValue v;
    v.kind = kInteger;
    v.integer = value;
    return v;
}

NotificationValue NotificationValue::Boolean(bool value)
{
    NotificationValue v;
    v.kind = kBoolean;
    v.boolean = value;
    return v;
}

NotificationValue NotificationValue::Dictionary(std::vector<NotificationEntry> entries)
{
    NotificationValue v;
    v.kind = kDictionary;
    v.dictionary = std::move(entries);
    return v;
}

// Walks the entries in order, so the first of two equal keys wins. A value without entries, such
// as one made by String, gives null, which lets ParseRemoteNotification search "aps" without
// testing its kind. The pointer refers into this dictionary and lasts until the dictionary
// changes.
const NotificationValue* NotificationValue::Find(const char* key) const
{
    for (const auto& [name, value] : dictionary)
        if (name == key)
            return &value;
    return nullptr;
}

namespace
{
// Numbers and booleans both count as numbers the way a property list reads
// them; text is no number.
bool AsInteger(const NotificationValue& value, int64_t& out)
{
    // On a kind that is no number, out keeps its old value, so callers must look at the result
    // before using it.
    if (value.kind == NotificationValue::kInteger)
        out = value.integer;
    else if (value.kind == NotificationValue::kBoolean)
        out = value.boolean ? 1 : 0;
    else
        return false;
    return true;
}
} // namespace

// From "aps" come the alert, badge and sound; other top-level keys go to userInfo in their payload
// order. A missing entry or one of an unusable kind leaves the record's default. For example,
// "aps" holding alert "Hi" and badge 3, beside a key "id" of 7, gives alertBody "Hi", badge 3,
// hasAction true and one userInfo entry.
RemoteNotificationRecord ParseRemoteNotification(const NotificationPayload& payload)
{
    RemoteNotificationRecord record;
    for (const auto& [key, value] : payload)
    {
        if (key != "aps")
        {
            record.hasUserInfo = true;
            record.userInfo.push_back(NotificationEntry{key, value});
            continue;
        }
        if (const NotificationValue* alert = value.Find("alert"))
        {
            if (alert->kind == NotificationValue::kDictionary)
            {
                if (const NotificationValue* body = alert->Find("body"); body != nullptr && body->kind == NotificationValue::kString)
                    record.alertBody = body->text;
                // A "show-view" of 0 or false turns the action off; without that key hasAction
                // keeps its default of true.
                int64_t show = 0;
                if (const NotificationValue* view = alert->Find("show-view"); view != nullptr && AsInteger(*view, show))
                    record.hasAction = show != 0;
            }
            else if (alert->kind == NotificationValue::kString)
                record.alertBody = alert->text;
            else if (alert->kind == NotificationValue::kInteger)
                record.alertBody = std::to_string(alert->integer);
            else
                record.alertBody = alert->boolean ? "1" : "0"; // a number's text, as a payload's true reads
        }
        int64_t badge = 0;
        if (const NotificationValue* value2 = value.Find("badge"); value2 != nullptr && AsInteger(*value2, badge))
            record.applicationIconBadgeNumber = int32_t(badge);
        if (const NotificationValue* sound = value.Find("sound"); sound != nullptr && sound->kind == NotificationValue::kString)
            record.soundName = sound->text;
    }
    return record;
}

void RegisterForRemoteNotificationTypes(int32_t types)
{
    // The previous answer is wiped first, so a token from an earlier registration cannot be read
    // as the answer to this one.
    g_Store.registrationError.clear();
    g_Store.deviceToken.clear();
    g_Store.hasDeviceToken = false;
    if (g_Store.localTypes != -1 && g_Store.localTypes != types)
        LogMessage("Warning: NotificationServices.RegisterForLocalNotificationTypes() and "
                   "NotificationServices.RegisterForRemoteNotificationTypes() were requested with different notification types. "
                   "Registered types used in the last call will be used for both local and remote notifications.",
            0, "", 506, kLogModeScriptingWarning, 0, 0);
    g_Store.remoteTypes = types;
    // No push service answers on a desktop.
    SetRegistrationError("remote notifications are not supported on this device");
}

void RegisterForLocalNotificationTypes(int32_t types) { g_Store.localTypes = types; }

void SetDeviceToken(const uint8_t* bytes, int length)
{
    // A negative length counts as zero and stores an empty token, since a range ending before its
    // start would be undefined.
    g_Store.deviceToken.assign(bytes, bytes + std::max(length, 0));
    g_Store.hasDeviceToken = true;
}

void SetRegistrationError(const char* description)
{
    // A null or empty description still gets a text, because an empty error string is the state
    // before any failure was reported.
    g_Store.registrationError = description != nullptr && description[0] != '\0' ? description : "unknown error";
}

// The pointer leads into the store's own vector, so it must not be kept across a new token, a
// registration or a reset.
const uint8_t* GetDeviceTokenBytes() { return g_Store.hasDeviceToken ? g_Store.deviceToken.data() : nullptr; }
int GetDeviceTokenLength() { return g_Store.hasDeviceToken ? int(g_Store.deviceToken.size()) : 0; }
const std::string& GetRegistrationError() { return g_Store.registrationError; }

void QueueRemoteNotification(const NotificationPayload& payload) { g_Store.remote.push_back(ParseRemoteNotification(payload)); }
int GetRemoteNotificationCount() { return int(g_Store.remote.size()); }

bool GetRemoteNotification(int index, RemoteNotificationRecord& out)
{
    if (index < 0 || index >= int(g_Store.remote.size()))
    {
        ErrorString("Index out of bounds.");
        return false;
    }
    out = g_Store.remote[size_t(index)];
    return true;
}

void ClearRemoteNotifications() { g_Store.remote.clear(); }

void ScheduleLocalNotification(const LocalNotificationRecord& notification)
{
    // Kept in fire-date order; equal dates in the order scheduled.
    auto at = std::upper_bound(g_Store.scheduled.begin(), g_Store.scheduled.end(), notification.fireDate,
        [](double date, const LocalNotificationRecord& n) { return date < n.fireDate; });
    // With dates 1, 5 and 9 waiting, a new 5 goes to index 2, behind the old 5.
    // DeliverDueLocalNotifications relies on this order.
    g_Store.scheduled.insert(at, notification);
}

void CancelAllLocalNotifications() { g_Store.scheduled.clear(); }
int GetScheduledLocalNotificationCount() { return int(g_Store.scheduled.size()); }
void QueueLocalNotification(const LocalNotificationRecord& notification) { g_Store.local.push_back(notification); }
int GetLocalNotificationCount() { return int(g_Store.local.size()); }

bool GetLocalNotification(int index, LocalNotificationRecord& out)
{
    if (index < 0 || index >= int(g_Store.local.size()))
    {
        ErrorString("Index out of bounds.");
        return false;
    }
    out = g_Store.local[size_t(index)];
    return true;
}

void ClearLocalNotifications() { g_Store.local.clear(); }

void DeliverDueLocalNotifications(double now)
{
    // The list is sorted, so the due notifications form a prefix and the count stops at the first
    // later date. With dates 1, 5 and 9 and now at 5, due becomes 2.
    size_t due = 0;
    while (due < g_Store.scheduled.size() && g_Store.scheduled[due].fireDate <= now)
        ++due;
    // Taken out first: an observer may schedule or cancel notifications.
    std::vector<LocalNotificationRecord> fired(g_Store.scheduled.begin(), g_Store.scheduled.begin() + std::ptrdiff_t(due));
    g_Store.scheduled.erase(g_Store.scheduled.begin(), g_Store.scheduled.begin() + std::ptrdiff_t(due));
    for (const LocalNotificationRecord& notification : fired)
    {
        // Native plugins hear it before the scripts' queue has it.
        ShellNotification posted;
        posted.name = "kTevloDidReceiveLocalNotification";
        posted.userInfo.emplace_back("alertBody", notification.alertBody);
        // A notification without an action is posted without the "alertAction" key, and one
        // without a sound lacks "soundName"; an observer has to allow for their absence.
        if (notification.hasAction)
            posted.userInfo.emplace_back("alertAction", notification.alertAction);
        posted.userInfo.emplace_back("applicationIconBadgeNumber", std::to_string(notification.applicationIconBadgeNumber));
        if (!notification.soundName.empty())
            posted.userInfo.emplace_back("soundName", notification.soundName);
        PostShellNotification(posted);
        QueueLocalNotification(notification);
    }
}

const char* GetCalendarIdentifier(int number) { return number >= 0 && number < 11 ? kCalendars[number] : ""; }

int GetCalendarNumber(const char* identifier)
{
    for (int i = 0; i < 11 && identifier != nullptr; ++i)
        if (std::strcmp(kCalendars[i], identifier) == 0)
            return i;
    return -1;
}

// Takes over the caller's reference. An operation that is replaced is released without its
// callback running, storing the same one again releases nothing, and null just drops the current
// one.
void SetPendingUserAuthorizationRequest(AsyncOperation* operation)
{
    if (g_PendingAuthorization != nullptr && g_PendingAuthorization != operation)
        g_PendingAuthorization->Release();
    g_PendingAuthorization = operation;
}

// The release store pairs with the exchange in RunRequestedUserAuthorizationCompletion, so what
// this thread wrote before the call is visible to the thread that completes the request.
void RequestUserAuthorizationCompletion() { g_AuthorizationCompletionRequested.store(true, std::memory_order_release); }

bool IsUserAuthorizationRequestAnswered() { return g_AuthorizationAnswered; }

void CompleteUserAuthorizationRequest()
{
    // Set even when no operation is pending, so the request counts as answered either way.
    g_AuthorizationAnswered = true;
    AsyncOperation* operation = g_PendingAuthorization;
    if (operation == nullptr)
        return;
    // Forgotten first: the callback may start another request.
    g_PendingAuthorization = nullptr;
    operation->RunCompletionCallback();
    operation->Release();
}

void RunRequestedUserAuthorizationCompletion()
{
    // Reading and clearing the flag is one atomic step: several requests before this call give one
    // completion, and one raised during the callback waits for the next call.
    if (g_AuthorizationCompletionRequested.exchange(false, std::memory_order_acq_rel))
        CompleteUserAuthorizationRequest();
}

void ResetNotificationStore()
{
    g_Store = Store();
    // Goes through the setter so that the pending operation's reference is released; its callback
    // does not run.
    SetPendingUserAuthorizationRequest(nullptr);
    g_AuthorizationAnswered = false;
    g_AuthorizationCompletionRequested.store(false);
}
