#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// TevloEngine.TouchScreenKeyboard, iPhone, NotificationServices and
// RemoteNotification: the device's on-screen keyboard, its generation and its
// remote notifications, over the shell's services. The bodies of their
// internal calls reach the shell, so they are expanded there
// (Classes/OnScreenKeyboard.cpp, Classes/NotificationServicesBindings.cpp);
// SystemInfo's call is expanded beside the class.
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

// The keyboard's members from its constructor call on, in the order of its
// method rows. The call opens the shell's keyboard and stores its pointer in
// m_Ptr; the accessors of a freed keyboard answer as for none.
#define TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS(X) \
    X(TouchScreenKeyboard, Call, Private, void, TouchScreenKeyboard_InternalConstructorHelper, \
        (TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, ScriptString* text, ScriptString* textPlaceholder), \
        (arguments, text, textPlaceholder), { OpenShellKeyboard(self, arguments, text, textPlaceholder); }) \
    X(TouchScreenKeyboard, StaticRow, Public, TouchScreenKeyboard*, Open, \
        (ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, \
            ScriptString* textPlaceholder), \
        (text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder)) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("TouchScreenKeyboardType.Default"), 1) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("true"), 2) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("false"), 3) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("false"), 4) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("false"), 5) \
    X(TouchScreenKeyboard, Record, , , , , , DefaultValueRecord("\"\""), 6) \
    X(TouchScreenKeyboard, StaticNamedRow, Public, TouchScreenKeyboard*, OpenSecure, \
        (ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure), \
        (text, keyboardType, autocorrection, multiline, secure), Open) \
    X(TouchScreenKeyboard, Record, , , , , , ExcludeFromDocsRecord()) \
    X(TouchScreenKeyboard, StaticNamedRow, Public, TouchScreenKeyboard*, OpenMultiline, \
        (ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline), \
        (text, keyboardType, autocorrection, multiline), Open) \
    X(TouchScreenKeyboard, Record, , , , , , ExcludeFromDocsRecord()) \
    X(TouchScreenKeyboard, Call, Public, void, Destroy, (), (), { CloseShellKeyboard(self); }) \
    X(TouchScreenKeyboard, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(TouchScreenKeyboard, StaticRow, Public, bool, get_isSupported, (), ()) \
    X(TouchScreenKeyboard, Call, Public, ScriptString*, get_text, (), (), { return ShellKeyboardText(self); }) \
    X(TouchScreenKeyboard, Call, Public, void, set_text, (ScriptString* value), (value), { SetShellKeyboardText(self, value); }) \
    X(TouchScreenKeyboard, StaticCall, Public, void, set_hideInput, (bool value), (value), { TevloKeyboardSetInputHidden(value); }) \
    X(TouchScreenKeyboard, Call, Public, bool, get_active, (), (), { return IsShellKeyboardActive(self); }) \
    X(TouchScreenKeyboard, Call, Public, void, set_active, (bool value), (value), { SetShellKeyboardActive(self, value); }) \
    X(TouchScreenKeyboard, Call, Public, bool, get_done, (), (), { return IsShellKeyboardDone(self); }) \
    X(TouchScreenKeyboard, Call, Public, bool, get_wasCanceled, (), (), { return WasShellKeyboardCanceled(self); })

struct TouchScreenKeyboard : ScriptObject
{
    // The shell's keyboard record; 0 after Destroy.
    void* m_Ptr;

    void Construct(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
        bool alert, ScriptString* textPlaceholder);
    static TouchScreenKeyboard* Open(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
        bool secure, bool alert, ScriptString* textPlaceholder);
    static TouchScreenKeyboard* OpenSecure(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
        bool multiline, bool secure);
    static TouchScreenKeyboard* OpenMultiline(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
        bool multiline);
    void Finalize();
    static bool get_isSupported();
    TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

enum class iPhoneGeneration : int32_t;

// The device's hardware model, as the shell's host reports it.
#define TEVLO_IPHONE_MEMBERS(X) \
    X(iPhone, StaticCall, Public, iPhoneGeneration, get_generation, (), (), { return iPhoneGeneration(GetHostDeviceGeneration()); })

struct iPhone : ScriptObject
{
    TEVLO_IPHONE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_IPHONE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_IPHONE_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

// A movie played by the shell over the whole screen, from a file of the
// application bundle (a path relative to it) or an absolute path: the
// engine pauses until it ends; the background colour fills what the frame
// leaves free, the scaling mode (0 none, 1 aspect fit, 2 aspect fill, 3
// fill) places the frame, and with cancelOnTouch a touch ends it.
#define TEVLO_FULL_SCREEN_MOVIE_MEMBERS(X) \
    X(FullScreenMovie, StaticRow, Public, void, Play, \
        (ScriptString* path, Color background, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch), \
        (path, background, controlMode, scalingMode, cancelOnTouch)) \
    X(FullScreenMovie, StaticCall, Private, void, INTERNAL_CALL_Play, \
        (ScriptString* path, Color* background, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch), \
        (path, background, controlMode, scalingMode, cancelOnTouch), \
        { PlayShellFullScreenMovie(path, background, controlMode, scalingMode, cancelOnTouch); }) \
    X(FullScreenMovie, StaticCall, Public, bool, get_isPlaying, (), (), { return IsShellFullScreenMoviePlaying(); }) \
    X(FullScreenMovie, StaticCall, Public, void, Stop, (), (), { StopShellFullScreenMovie(); })

struct FullScreenMovie : ScriptObject
{
    static void Play(ScriptString* path, Color background, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch)
    {
        INTERNAL_CALL_Play(path, &background, controlMode, scalingMode, cancelOnTouch);
    }
    TEVLO_FULL_SCREEN_MOVIE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_FULL_SCREEN_MOVIE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_FULL_SCREEN_MOVIE_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

// The name and version of the system the player runs on, joined by a blank.
#define TEVLO_SYSTEM_INFO_MEMBERS(X) \
    X(SystemInfo, StaticCall, Public, ScriptString*, get_operatingSystem, (), (), { return NativeSystemInfoGetOperatingSystem(); })

struct SystemInfo : ScriptObject
{
    TEVLO_SYSTEM_INFO_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SYSTEM_INFO_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// SystemInfo's internal call, derived from its member list.
InternalCallGroup GetSystemInfoBindings();

enum class RemoteNotificationType : int32_t
{
    None = 0,
    Badge = 1,
    Sound = 2,
    Alert = 4,
};

// A notification's members before its finalizer, over the shell's copy of
// the notification in m_Ptr, which Destroy frees once.
#define TEVLO_REMOTE_NOTIFICATION_MEMBERS(X) \
    X(RemoteNotification, Call, Public, ScriptString*, get_alertBody, (), (), { return NotificationAlertBody(self); }) \
    X(RemoteNotification, Call, Public, void, Destroy, (), (), { FreeNotificationCopy(self); })

// A copy of one received remote notification, owned by the shell.
struct RemoteNotification : ScriptObject
{
    void* m_Ptr;

    TEVLO_REMOTE_NOTIFICATION_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Finalize();
};
TEVLO_REMOTE_NOTIFICATION_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_REMOTE_NOTIFICATION_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

// The queue of received remote notifications, over the shell's notification
// store; each fetched notification is a copy of its own.
#define TEVLO_NOTIFICATION_SERVICES_MEMBERS(X) \
    X(NotificationServices, StaticCall, Public, int32_t, get_remoteNotificationCount, (), (), { return GetRemoteNotificationCount(); }) \
    X(NotificationServices, StaticCall, Public, RemoteNotification*, GetRemoteNotification, (int32_t index), (index), \
        { return CopyRemoteNotification(index); }) \
    X(NotificationServices, StaticRow, Public, ScriptArrayOf<RemoteNotification*>*, get_remoteNotifications, (), ()) \
    X(NotificationServices, StaticCall, Public, void, ClearRemoteNotifications, (), (), { ::ClearRemoteNotifications(); }) \
    X(NotificationServices, StaticCall, Public, void, RegisterForRemoteNotificationTypes, (RemoteNotificationType notificationTypes), \
        (notificationTypes), { ::RegisterForRemoteNotificationTypes(int(notificationTypes)); }) \
    X(NotificationServices, StaticCall, Public, ScriptArrayOf<uint8_t>*, get_deviceToken, (), (), { return static_cast<ScriptArrayOf<uint8_t>*>(DeviceTokenBytes()); })

struct NotificationServices : ScriptObject
{
    static ScriptArrayOf<RemoteNotification*>* get_remoteNotifications();
    TEVLO_NOTIFICATION_SERVICES_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_NOTIFICATION_SERVICES_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_NOTIFICATION_SERVICES_MEMBERS(TEVLO_SCRIPT_SLOT_DECLARATION)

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
} // namespace TevloEngine
