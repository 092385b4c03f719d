// The script side's remote notifications over the shell's notification
// store: each fetched notification is a copy of its own, freed once by its
// Destroy or finalizer.
#include "Classes/NotificationStore.h"
#include "Classes/OnScreenKeyboard.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Services/PlatformServicesApi.h"
#include "ScriptApi/Services/PlatformServicesBindings.h"

namespace
{
RemoteNotificationRecord* RecordOf(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<RemoteNotificationRecord*>(GetScriptingPointerField(self)) : nullptr;
}
} // namespace

int NotificationServices_Get_Custom_PropRemoteNotificationCount() { return GetRemoteNotificationCount(); }

ScriptingObjectPtr NotificationServices_CUSTOM_GetRemoteNotification(int index)
{
    if (index < 0 || index >= GetRemoteNotificationCount())
        RaiseTevloException("Index out of bounds.");
    RemoteNotificationRecord record;
    if (!GetRemoteNotification(index, record))
        RaiseTevloException("Index out of bounds.");
    auto* copy = TEVLO_NEW(RemoteNotificationRecord, kMemDefault)(std::move(record));
    return reinterpret_cast<ScriptingObjectPtr>(TevloEngine::NewRemoteNotification(copy));
}

void NotificationServices_CUSTOM_ClearRemoteNotifications() { ClearRemoteNotifications(); }

void NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes(int notificationTypes) { RegisterForRemoteNotificationTypes(notificationTypes); }

ScriptingArrayPtr NotificationServices_Get_Custom_PropDeviceToken()
{
    const uint8_t* bytes = GetDeviceTokenBytes();
    const int length = GetDeviceTokenLength();
    if (bytes == nullptr || length <= 0)
        return nullptr;
    return reinterpret_cast<ScriptingArrayPtr>(TevloEngine::NewByteArray(bytes, size_t(length)));
}

ScriptingStringPtr RemoteNotification_Get_Custom_PropAlertBody(ScriptingObjectPtr self)
{
    RemoteNotificationRecord* record = RecordOf(self);
    if (record == nullptr || record->alertBody.empty())
        return nullptr;
    return ScriptingStringNewWithLength(record->alertBody.data(), int(record->alertBody.size()));
}

void RemoteNotification_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    RemoteNotificationRecord* record = RecordOf(self);
    if (record == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(record, kMemDefault);
}

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.NotificationServices::get_remoteNotificationCount", &NotificationServices_Get_Custom_PropRemoteNotificationCount),
    BindInternalCall("TevloEngine.NotificationServices::GetRemoteNotification", &NotificationServices_CUSTOM_GetRemoteNotification),
    BindInternalCall("TevloEngine.NotificationServices::ClearRemoteNotifications", &NotificationServices_CUSTOM_ClearRemoteNotifications),
    BindInternalCall("TevloEngine.NotificationServices::RegisterForRemoteNotificationTypes",
        &NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes),
    BindInternalCall("TevloEngine.NotificationServices::get_deviceToken", &NotificationServices_Get_Custom_PropDeviceToken),
    BindInternalCall("TevloEngine.RemoteNotification::get_alertBody", &RemoteNotification_Get_Custom_PropAlertBody),
    BindInternalCall("TevloEngine.RemoteNotification::Destroy", &RemoteNotification_CUSTOM_Destroy),
};
} // namespace

InternalCallGroup GetNotificationServicesBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
