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

namespace
{
using TevloEngine::RemoteNotification;

// Null both for a null script object and for one whose copy was already freed, because
// FreeNotificationCopy clears the pointer field.
RemoteNotificationRecord* RecordOf(RemoteNotification* self)
{
    return self != nullptr ? static_cast<RemoteNotificationRecord*>(GetScriptingPointerField(self)) : nullptr;
}

RemoteNotification* CopyRemoteNotification(int index)
{
    // Tested before the store is asked, since GetRemoteNotification logs an error of its own for
    // the same index.
    if (index < 0 || index >= GetRemoteNotificationCount())
        RaiseTevloException("Index out of bounds.");
    RemoteNotificationRecord record;
    if (!GetRemoteNotification(index, record))
        RaiseTevloException("Index out of bounds.");
    // The local record is moved into the heap copy, so its strings are not duplicated again. The
    // script object holds that copy until FreeNotificationCopy deletes it under the same memory
    // label.
    auto* copy = TEVLO_NEW(RemoteNotificationRecord, kMemDefault)(std::move(record));
    return TevloEngine::NewRemoteNotification(copy);
}

ScriptArray* DeviceTokenBytes()
{
    const uint8_t* bytes = GetDeviceTokenBytes();
    const int length = GetDeviceTokenLength();
    // Without a token the script gets a null array, not an empty one.
    if (bytes == nullptr || length <= 0)
        return nullptr;
    return TevloEngine::NewByteArray(bytes, size_t(length));
}

ScriptString* NotificationAlertBody(RemoteNotification* self)
{
    RemoteNotificationRecord* record = RecordOf(self);
    // A freed notification and one with an empty alert both read as a null string.
    if (record == nullptr || record->alertBody.empty())
        return nullptr;
    return ScriptingStringNewWithLength(record->alertBody.data(), int(record->alertBody.size()));
}

void FreeNotificationCopy(RemoteNotification* self)
{
    RemoteNotificationRecord* record = RecordOf(self);
    if (record == nullptr)
        return;
    // The field is cleared before the delete, so when Destroy is followed by the finalizer the
    // second call finds null and returns.
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(record, kMemDefault);
}
} // namespace

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_NOTIFICATION_SERVICES_MEMBERS)
TEVLO_SCRIPT_CALL_ENTRIES(TEVLO_REMOTE_NOTIFICATION_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetNotificationServicesBindings, TEVLO_NOTIFICATION_SERVICES_MEMBERS, TEVLO_REMOTE_NOTIFICATION_MEMBERS)
} // namespace TevloEngine
