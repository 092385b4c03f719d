#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The shell's store behind the engine's notification services: remote
// registration and its answer, the remote notifications that arrived as
// records the engine lists, copies and clears, and the local notifications.
// A desktop has no push service: registration always ends in an error. Local
// notifications are scheduled here and delivered by the frame once the
// shell's clock (the virtual one when headless) reaches their fire date.
// Main thread only.

struct NotificationEntry;

// One value of a notification's payload.
struct NotificationValue
{
    enum Kind : int32_t
    {
        kString = 0,
        kInteger,
        kBoolean,
        kDictionary,
    };
    Kind kind = kString;
    std::string text;
    int64_t integer = 0;
    bool boolean = false;
    std::vector<NotificationEntry> dictionary;

    static NotificationValue String(const std::string& value);
    static NotificationValue Integer(int64_t value);
    static NotificationValue Boolean(bool value);
    static NotificationValue Dictionary(std::vector<NotificationEntry> entries);
    // The entry under a key, or null.
    const NotificationValue* Find(const char* key) const;
};

struct NotificationEntry
{
    std::string key;
    NotificationValue value;
};
using NotificationPayload = std::vector<NotificationEntry>;

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    // Every payload key but "aps"; absent until the first such key.
    bool hasUserInfo = false;
    NotificationPayload userInfo;
};

struct LocalNotificationRecord
{
    // Seconds on the shell's clock.
    double fireDate = 0;
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    NotificationPayload userInfo;
};

enum RemoteNotificationType : int32_t
{
    kRemoteNotificationNone = 0,
    kRemoteNotificationBadge = 1,
    kRemoteNotificationSound = 2,
    kRemoteNotificationAlert = 4,
};

RemoteNotificationRecord ParseRemoteNotification(const NotificationPayload& payload);

void RegisterForRemoteNotificationTypes(int32_t types);
void RegisterForLocalNotificationTypes(int32_t types);
void SetDeviceToken(const uint8_t* bytes, int length);
void SetRegistrationError(const char* description);
const uint8_t* GetDeviceTokenBytes();
int GetDeviceTokenLength();
const std::string& GetRegistrationError();

void QueueRemoteNotification(const NotificationPayload& payload);
int GetRemoteNotificationCount();
// A copy the caller owns; false (and "Index out of bounds." logged) for an
// index outside the queue.
bool GetRemoteNotification(int index, RemoteNotificationRecord& out);
void ClearRemoteNotifications();

void ScheduleLocalNotification(const LocalNotificationRecord& notification);
void CancelAllLocalNotifications();
int GetScheduledLocalNotificationCount();
void QueueLocalNotification(const LocalNotificationRecord& notification);
int GetLocalNotificationCount();
bool GetLocalNotification(int index, LocalNotificationRecord& out);
void ClearLocalNotifications();
// Moves every scheduled notification whose fire date is not after `now`
// into the received queue, earliest first.
void DeliverDueLocalNotifications(double now);

// Calendar numbers 0 to 10 and their identifiers; -1 and "" for unknown
// ones.
const char* GetCalendarIdentifier(int number);
int GetCalendarNumber(const char* identifier);

// A user-authorization request waiting for its answer. Nothing in this
// system makes one (a plugin may): the store takes over one reference of the
// operation. Raising the completion flag (any thread) makes the next
// frame's deferred callbacks run CompleteUserAuthorizationRequest: the
// request is answered, a pending operation's completion callback runs with
// success and the operation is released and forgotten.
class AsyncOperation;
void SetPendingUserAuthorizationRequest(AsyncOperation* operation);
void RequestUserAuthorizationCompletion();
bool IsUserAuthorizationRequestAnswered();
void CompleteUserAuthorizationRequest();
// Runs CompleteUserAuthorizationRequest once when the flag is raised.
void RunRequestedUserAuthorizationCompletion();

// Back to the start state (tests).
void ResetNotificationStore();
