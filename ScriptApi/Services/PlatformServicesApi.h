#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptImage;
struct ScriptInternalCallSlot;

// TevloEngine.TouchScreenKeyboard and TevloEngine.iPhone: the device's
// on-screen keyboard and its generation, over the shell's services.
namespace TevloEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

struct TouchScreenKeyboard : ScriptObject
{
    // The shell's keyboard record; 0 after Destroy.
    void* m_Ptr;

    void Construct(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
        bool alert, ScriptString* textPlaceholder);
    void TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
        ScriptString* text, ScriptString* textPlaceholder);
    static TouchScreenKeyboard* Open(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
        bool secure, bool alert, ScriptString* textPlaceholder);
    static TouchScreenKeyboard* OpenSecure(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
        bool multiline, bool secure);
    static TouchScreenKeyboard* OpenMultiline(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
        bool multiline);
    void Destroy();
    void Finalize();
    static bool get_isSupported();
    ScriptString* get_text();
    void set_text(ScriptString* value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();
};

enum class iPhoneGeneration : int32_t;

struct iPhone : ScriptObject
{
    static iPhoneGeneration get_generation();
};

enum class RemoteNotificationType : int32_t
{
    None = 0,
    Badge = 1,
    Sound = 2,
    Alert = 4,
};

// A copy of one received remote notification, owned by the shell.
struct RemoteNotification : ScriptObject
{
    void* m_Ptr;

    ScriptString* get_alertBody();
    void Destroy();
    void Finalize();
};

struct NotificationServices : ScriptObject
{
    static int32_t get_remoteNotificationCount();
    static RemoteNotification* GetRemoteNotification(int32_t index);
    static ScriptArrayOf<RemoteNotification*>* get_remoteNotifications();
    static void ClearRemoteNotifications();
    static void RegisterForRemoteNotificationTypes(RemoteNotificationType notificationTypes);
    static ScriptArray* get_deviceToken();
};

// For the shell: a new script notification that owns `record` (freed by
// its Destroy or finalizer).
RemoteNotification* NewRemoteNotification(void* record);
// For the shell: a new byte array holding the bytes.
ScriptArray* NewByteArray(const uint8_t* bytes, size_t count);

// A camera of the device as scripts list it.
struct WebCamDevice
{
    ScriptString* m_Name;
    int32_t m_Flags;

    ScriptString* get_name() { return m_Name; }
    bool get_isFrontFacing() { return (m_Flags & 1) != 0; }
};

void RegisterPlatformServicesClasses(ScriptImage* image);
ScriptInternalCallSlot* const* GetPlatformServicesInternalCallSlots(size_t& count);
} // namespace TevloEngine
