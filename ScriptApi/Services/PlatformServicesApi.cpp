/*
 * Backs the script classes for the on-screen keyboard, device generation, full-screen movies,
 * system information and remote notifications, and registers them with the script runtime. Member
 * lists in the header drive most of it: one list is expanded here into call code and again into
 * method rows, so both stay in step. The hand-written bodies are the parts that combine several
 * calls, such as opening a keyboard or gathering the notifications into an array. Keyboard and
 * notification objects hold a native record in m_Ptr, which Destroy gives up, whether scripts call
 * it or the finalizer does.
 */
#include "ScriptApi/Services/PlatformServicesApi.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "Runtime/Mono/Bindings/ResourcesBindings.h"

namespace TevloEngine
{
// The header only declares this enum, with its underlying type. It has no enumerators here either:
// names and numbers are paired in the registration table below, through casts.
enum class iPhoneGeneration : int32_t
{
};

namespace
{
// Fills the placeholder for the shorter open calls. The defaults that scripts see are attribute
// records, not C++ default arguments, so C++ callers must pass every value.
ScriptString* EmptyString() { return ScriptStringNew(""); }
} // namespace

// Forwarders suit the lists whose call bodies are expanded in the shell. SystemInfo takes
// definitions and a call group instead, because its body is expanded right here.
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS)
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_IPHONE_MEMBERS)
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_FULL_SCREEN_MOVIE_MEMBERS)
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_REMOTE_NOTIFICATION_MEMBERS)
TEVLO_SCRIPT_CALL_FORWARDERS(TEVLO_NOTIFICATION_SERVICES_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SYSTEM_INFO_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetSystemInfoBindings, TEVLO_SYSTEM_INFO_MEMBERS)

void TouchScreenKeyboard::Construct(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
    bool secure, bool alert, ScriptString* textPlaceholder)
{
    // The flags are widened to 32 bits so that the record is five equal fields, laid out like
    // TouchScreenKeyboardConstructorArguments on the shell's side. A field added or moved in one
    // must change in the other. The record is a local, so its address is good only until the
    // helper returns.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = uint32_t(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(&arguments, text, textPlaceholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline, bool secure, bool alert, ScriptString* textPlaceholder)
{
    // Allocation and construction are separate steps: Construct, registered as ".ctor", has to be
    // called by hand, and m_Ptr receives the shell's keyboard only there.
    auto* keyboard = static_cast<TouchScreenKeyboard*>(ScriptObjectNew(ScriptClassSlot<TouchScreenKeyboard>::klass));
    keyboard->Construct(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    return keyboard;
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenSecure(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline, bool secure)
{
    // The flags are neighbouring bools, so a swapped pair would still compile. OpenSecure(t, URL,
    // false, true, true) becomes Open(t, URL, false, true, true, false, empty placeholder).
    return Open(text, keyboardType, autocorrection, multiline, secure, false, EmptyString());
}

// Both short forms have their own C++ names, but their rows carry the script name Open, so scripts
// see them as overloads told apart by parameter count: seven, five or four.
TouchScreenKeyboard* TouchScreenKeyboard::OpenMultiline(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, EmptyString());
}

// Runs even if scripts have already called Destroy, so Destroy must accept an object whose m_Ptr
// is already 0.
void TouchScreenKeyboard::Finalize() { Destroy(); }

// Decided by the running platform alone, without asking the shell. A platform not listed answers
// false, so support for a new one needs its own case.
bool TouchScreenKeyboard::get_isSupported()
{
    switch (Application::get_platform())
    {
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::Android:
    case RuntimePlatform::WP8Player:
    case RuntimePlatform::BB10Player:
    case RuntimePlatform::TizenPlayer:
        return true;
    default:
        return false;
    }
}

void RemoteNotification::Finalize() { Destroy(); }

ScriptArrayOf<RemoteNotification*>* NotificationServices::get_remoteNotifications()
{
    // The count is read once; each entry is its own copy.
    const int32_t count = get_remoteNotificationCount();
    // Only the array length is clamped; the loop keeps the raw count. A count of -1 therefore
    // gives an array of length 0 and no passes, and callers get an empty array.
    auto* array = static_cast<ScriptArrayOf<RemoteNotification*>*>(
        ScriptArrayNew(ScriptClassSlot<RemoteNotification>::klass, intptr_t(count < 0 ? 0 : count)));
    for (int32_t i = 0; i < count; ++i)
        ScriptArraySetReference(array, uintptr_t(i), GetRemoteNotification(i));
    return array;
}

// Each notification's finalizer calls Destroy on its record, so one record must never be given to
// two notifications.
RemoteNotification* NewRemoteNotification(void* record)
{
    auto* notification = static_cast<RemoteNotification*>(ScriptObjectNew(ScriptClassSlot<RemoteNotification>::klass));
    // No constructor is run for this class; this store is what makes the object usable. It is a
    // native pointer and not a script reference, so a plain assignment is enough.
    notification->m_Ptr = record;
    return notification;
}

ScriptArray* NewByteArray(const uint8_t* bytes, size_t count)
{
    ScriptArray* array = ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(count));
    // With a count of 0 there is no element 0 to address, so the copy is skipped and bytes may be
    // null. The data is copied, which leaves the caller's buffer its own. A failed allocation is
    // returned as null.
    if (array != nullptr && count != 0)
        std::memcpy(ScriptArrayElementAddress(array, 0, 1), bytes, count);
    return array;
}

// The names given here are what scripts bind to, and the field rows tie them to the C++ members,
// so renaming or retyping a member means checking its row too.
void RegisterPlatformServicesClasses(ScriptImage* image)
{
    const char* ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kFinalizer = kScriptMethodFamily | kScriptMethodVirtual;
    ScriptRegisterEnum<TouchScreenKeyboardType>(image, ns, "TouchScreenKeyboardType",
        {{"Default", TouchScreenKeyboardType::Default}, {"ASCIICapable", TouchScreenKeyboardType::ASCIICapable},
            {"NumbersAndPunctuation", TouchScreenKeyboardType::NumbersAndPunctuation}, {"URL", TouchScreenKeyboardType::URL},
            {"NumberPad", TouchScreenKeyboardType::NumberPad}, {"PhonePad", TouchScreenKeyboardType::PhonePad},
            {"NamePhonePad", TouchScreenKeyboardType::NamePhonePad}, {"EmailAddress", TouchScreenKeyboardType::EmailAddress}});
    using G = iPhoneGeneration;
    // Numbers run from 0 to 24, then from 10001 to 10003 for models known only by family.
    // get_generation casts the host's number without consulting this table, so a number without a
    // name can still reach scripts.
    ScriptRegisterEnum<iPhoneGeneration>(image, ns, "iPhoneGeneration",
        {{"Unknown", G(0)}, {"iPhone", G(1)}, {"iPhone3G", G(2)}, {"iPhone3GS", G(3)}, {"iPodTouch1Gen", G(4)}, {"iPodTouch2Gen", G(5)},
            {"iPodTouch3Gen", G(6)}, {"iPad1Gen", G(7)}, {"iPhone4", G(8)}, {"iPodTouch4Gen", G(9)}, {"iPad2Gen", G(10)},
            {"iPhone4S", G(11)}, {"iPad3Gen", G(12)}, {"iPhone5", G(13)}, {"iPodTouch5Gen", G(14)}, {"iPadMini1Gen", G(15)},
            {"iPad4Gen", G(16)}, {"iPhone5C", G(17)}, {"iPhone5S", G(18)}, {"iPad5Gen", G(19)}, {"iPadMini2Gen", G(20)},
            {"iPhone6", G(21)}, {"iPhone6Plus", G(22)}, {"iPadMini3Gen", G(23)}, {"iPadAir2", G(24)}, {"iPhoneUnknown", G(10001)},
            {"iPadUnknown", G(10002)}, {"iPodTouchUnknown", G(10003)}});
    // The null parent sets this apart from the classes below, which pass objectClass: it is a
    // plain struct without the ScriptObject base, as is WebCamDevice.
    ScriptClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>(image, ns,
        "TouchScreenKeyboard_InternalConstructorHelperArguments", nullptr)
        .Field("keyboardType", &TouchScreenKeyboard_InternalConstructorHelperArguments::keyboardType)
        .Field("autocorrection", &TouchScreenKeyboard_InternalConstructorHelperArguments::autocorrection)
        .Field("multiline", &TouchScreenKeyboard_InternalConstructorHelperArguments::multiline)
        .Field("secure", &TouchScreenKeyboard_InternalConstructorHelperArguments::secure)
        .Field("alert", &TouchScreenKeyboard_InternalConstructorHelperArguments::alert);
    // Row order matters: an attribute record follows the member it describes, so the record after
    // m_Ptr belongs to that field, and the default-value records in the list belong to Open. The
    // constructor goes ahead of the list.
    ScriptClassBuilder<TouchScreenKeyboard>(image, ns, "TouchScreenKeyboard", corlib.objectClass, kSealed)
        .Field("m_Ptr", &TouchScreenKeyboard::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .Method<&TouchScreenKeyboard::Construct>(".ctor")
        TEVLO_TOUCH_SCREEN_KEYBOARD_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<iPhone>(image, ns, "iPhone", corlib.objectClass, kSealed) TEVLO_IPHONE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<FullScreenMovie>(image, ns, "FullScreenMovie", corlib.objectClass, kSealed)
        TEVLO_FULL_SCREEN_MOVIE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<SystemInfo>(image, ns, "SystemInfo", corlib.objectClass, kSealed) TEVLO_SYSTEM_INFO_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The values are single bits, so they combine: Badge with Alert is 1 | 4 = 5, which has no
    // name here but is passed on as an int.
    ScriptRegisterEnum<RemoteNotificationType>(image, ns, "RemoteNotificationType",
        {{"None", RemoteNotificationType::None}, {"Badge", RemoteNotificationType::Badge}, {"Sound", RemoteNotificationType::Sound},
            {"Alert", RemoteNotificationType::Alert}});
    // Finalize is added by hand because this member list stops before it, while the keyboard's
    // list already contains its own.
    ScriptClassBuilder<RemoteNotification>(image, ns, "RemoteNotification", corlib.objectClass, kSealed)
        .Field("m_Ptr", &RemoteNotification::m_Ptr, kScriptFieldPrivate)
        TEVLO_REMOTE_NOTIFICATION_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Method<&RemoteNotification::Finalize>("Finalize", kFinalizer);
    ScriptClassBuilder<NotificationServices>(image, ns, "NotificationServices", corlib.objectClass, kSealed)
        TEVLO_NOTIFICATION_SERVICES_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Bit 0 of m_Flags marks a front-facing camera: 3 answers true, 2 answers false.
    ScriptClassBuilder<WebCamDevice>(image, ns, "WebCamDevice", nullptr)
        .Field("m_Name", &WebCamDevice::m_Name, kScriptFieldPrivate)
        .Field("m_Flags", &WebCamDevice::m_Flags, kScriptFieldPrivate)
        .Method<&WebCamDevice::get_name>("get_name")
        .Method<&WebCamDevice::get_isFrontFacing>("get_isFrontFacing");
}
} // namespace TevloEngine
