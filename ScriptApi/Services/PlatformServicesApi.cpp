#include "ScriptApi/Services/PlatformServicesApi.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Services/PlatformServicesBindings.h"

namespace TevloEngine
{
enum class iPhoneGeneration : int32_t
{
};

namespace
{
#define KB_SLOT(var, fn, sig) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.TouchScreenKeyboard::" sig}
KB_SLOT(s_constructorHelper, TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper,
    "TouchScreenKeyboard_InternalConstructorHelper(TevloEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,"
    "System.String)");
KB_SLOT(s_destroy, TouchScreenKeyboard_CUSTOM_Destroy, "Destroy()");
KB_SLOT(s_get_text, TouchScreenKeyboard_Get_Custom_PropText, "get_text()");
KB_SLOT(s_set_text, TouchScreenKeyboard_Set_Custom_PropText, "set_text(System.String)");
KB_SLOT(s_set_hideInput, TouchScreenKeyboard_Set_Custom_PropHideInput, "set_hideInput(System.Boolean)");
KB_SLOT(s_get_active, TouchScreenKeyboard_Get_Custom_PropActive, "get_active()");
KB_SLOT(s_set_active, TouchScreenKeyboard_Set_Custom_PropActive, "set_active(System.Boolean)");
KB_SLOT(s_get_done, TouchScreenKeyboard_Get_Custom_PropDone, "get_done()");
KB_SLOT(s_get_wasCanceled, TouchScreenKeyboard_Get_Custom_PropWasCanceled, "get_wasCanceled()");
#undef KB_SLOT
ScriptInternalCallSlotT<decltype(::iPhone_Get_Custom_PropGeneration)> s_get_generation{"TevloEngine.iPhone::get_generation()"};

#define NS_SLOT(var, fn, sig) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.NotificationServices::" sig}
NS_SLOT(s_get_remoteNotificationCount, NotificationServices_Get_Custom_PropRemoteNotificationCount, "get_remoteNotificationCount()");
NS_SLOT(s_getRemoteNotification, NotificationServices_CUSTOM_GetRemoteNotification, "GetRemoteNotification(System.Int32)");
NS_SLOT(s_clearRemoteNotifications, NotificationServices_CUSTOM_ClearRemoteNotifications, "ClearRemoteNotifications()");
NS_SLOT(s_registerForRemoteNotificationTypes, NotificationServices_CUSTOM_RegisterForRemoteNotificationTypes,
    "RegisterForRemoteNotificationTypes(TevloEngine.RemoteNotificationType)");
NS_SLOT(s_get_deviceToken, NotificationServices_Get_Custom_PropDeviceToken, "get_deviceToken()");
#undef NS_SLOT
ScriptInternalCallSlotT<decltype(::RemoteNotification_Get_Custom_PropAlertBody)> s_get_alertBody{
    "TevloEngine.RemoteNotification::get_alertBody()"};
ScriptInternalCallSlotT<decltype(::RemoteNotification_CUSTOM_Destroy)> s_notificationDestroy{"TevloEngine.RemoteNotification::Destroy()"};

ScriptInternalCallSlot* const kSlots[] = {&s_constructorHelper, &s_destroy, &s_get_text, &s_set_text, &s_set_hideInput, &s_get_active,
    &s_set_active, &s_get_done, &s_get_wasCanceled, &s_get_generation, &s_get_remoteNotificationCount, &s_getRemoteNotification,
    &s_clearRemoteNotifications, &s_registerForRemoteNotificationTypes, &s_get_deviceToken, &s_get_alertBody, &s_notificationDestroy};

ScriptString* EmptyString() { return ScriptStringNew(""); }
} // namespace

void TouchScreenKeyboard::Construct(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
    bool secure, bool alert, ScriptString* textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = uint32_t(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(&arguments, text, textPlaceholder);
}

void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
    ScriptString* text, ScriptString* textPlaceholder)
{
    static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == sizeof(TouchScreenKeyboardConstructorArguments));
    s_constructorHelper(this, reinterpret_cast<TouchScreenKeyboardConstructorArguments*>(arguments), text, textPlaceholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline, bool secure, bool alert, ScriptString* textPlaceholder)
{
    auto* keyboard = static_cast<TouchScreenKeyboard*>(ScriptObjectNew(ScriptClassSlot<TouchScreenKeyboard>::klass));
    keyboard->Construct(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    return keyboard;
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenSecure(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, EmptyString());
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenMultiline(ScriptString* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
    bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, EmptyString());
}

void TouchScreenKeyboard::Destroy() { s_destroy(this); }
void TouchScreenKeyboard::Finalize() { Destroy(); }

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

ScriptString* TouchScreenKeyboard::get_text() { return s_get_text(this); }
void TouchScreenKeyboard::set_text(ScriptString* value) { s_set_text(this, value); }
void TouchScreenKeyboard::set_hideInput(bool value) { s_set_hideInput(value); }
bool TouchScreenKeyboard::get_active() { return s_get_active(this); }
void TouchScreenKeyboard::set_active(bool value) { s_set_active(this, value); }
bool TouchScreenKeyboard::get_done() { return s_get_done(this); }
bool TouchScreenKeyboard::get_wasCanceled() { return s_get_wasCanceled(this); }

iPhoneGeneration iPhone::get_generation() { return iPhoneGeneration(s_get_generation()); }

ScriptString* RemoteNotification::get_alertBody() { return static_cast<ScriptString*>(s_get_alertBody(this)); }
void RemoteNotification::Destroy() { s_notificationDestroy(this); }
void RemoteNotification::Finalize() { Destroy(); }

int32_t NotificationServices::get_remoteNotificationCount() { return s_get_remoteNotificationCount(); }

RemoteNotification* NotificationServices::GetRemoteNotification(int32_t index)
{
    return static_cast<RemoteNotification*>(s_getRemoteNotification(index));
}

ScriptArrayOf<RemoteNotification*>* NotificationServices::get_remoteNotifications()
{
    // The count is read once; each entry is its own copy.
    const int32_t count = get_remoteNotificationCount();
    auto* array = static_cast<ScriptArrayOf<RemoteNotification*>*>(
        ScriptArrayNew(ScriptClassSlot<RemoteNotification>::klass, intptr_t(count < 0 ? 0 : count)));
    for (int32_t i = 0; i < count; ++i)
        ScriptArraySetReference(array, uintptr_t(i), GetRemoteNotification(i));
    return array;
}

void NotificationServices::ClearRemoteNotifications() { s_clearRemoteNotifications(); }

void NotificationServices::RegisterForRemoteNotificationTypes(RemoteNotificationType notificationTypes)
{
    s_registerForRemoteNotificationTypes(int(notificationTypes));
}

ScriptArray* NotificationServices::get_deviceToken() { return static_cast<ScriptArray*>(s_get_deviceToken()); }

RemoteNotification* NewRemoteNotification(void* record)
{
    auto* notification = static_cast<RemoteNotification*>(ScriptObjectNew(ScriptClassSlot<RemoteNotification>::klass));
    notification->m_Ptr = record;
    return notification;
}

ScriptArray* NewByteArray(const uint8_t* bytes, size_t count)
{
    ScriptArray* array = ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(count));
    if (array != nullptr && count != 0)
        std::memcpy(ScriptArrayElementAddress(array, 0, 1), bytes, count);
    return array;
}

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
    ScriptRegisterEnum<iPhoneGeneration>(image, ns, "iPhoneGeneration",
        {{"Unknown", G(0)}, {"iPhone", G(1)}, {"iPhone3G", G(2)}, {"iPhone3GS", G(3)}, {"iPodTouch1Gen", G(4)}, {"iPodTouch2Gen", G(5)},
            {"iPodTouch3Gen", G(6)}, {"iPad1Gen", G(7)}, {"iPhone4", G(8)}, {"iPodTouch4Gen", G(9)}, {"iPad2Gen", G(10)},
            {"iPhone4S", G(11)}, {"iPad3Gen", G(12)}, {"iPhone5", G(13)}, {"iPodTouch5Gen", G(14)}, {"iPadMini1Gen", G(15)},
            {"iPad4Gen", G(16)}, {"iPhone5C", G(17)}, {"iPhone5S", G(18)}, {"iPad5Gen", G(19)}, {"iPadMini2Gen", G(20)},
            {"iPhone6", G(21)}, {"iPhone6Plus", G(22)}, {"iPadMini3Gen", G(23)}, {"iPadAir2", G(24)}, {"iPhoneUnknown", G(10001)},
            {"iPadUnknown", G(10002)}, {"iPodTouchUnknown", G(10003)}});
    ScriptClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>(image, ns,
        "TouchScreenKeyboard_InternalConstructorHelperArguments", nullptr)
        .Field("keyboardType", &TouchScreenKeyboard_InternalConstructorHelperArguments::keyboardType)
        .Field("autocorrection", &TouchScreenKeyboard_InternalConstructorHelperArguments::autocorrection)
        .Field("multiline", &TouchScreenKeyboard_InternalConstructorHelperArguments::multiline)
        .Field("secure", &TouchScreenKeyboard_InternalConstructorHelperArguments::secure)
        .Field("alert", &TouchScreenKeyboard_InternalConstructorHelperArguments::alert);
    ScriptClassBuilder<TouchScreenKeyboard>(image, ns, "TouchScreenKeyboard", corlib.objectClass, kSealed)
        .Field("m_Ptr", &TouchScreenKeyboard::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .Method<&TouchScreenKeyboard::Construct>(".ctor")
        .Method<&TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper>("TouchScreenKeyboard_InternalConstructorHelper",
            kScriptMethodPrivate)
        .Method<&TouchScreenKeyboard::Open>("Open")
        .MethodRecord(DefaultValueRecord("TouchScreenKeyboardType.Default"), 1)
        .MethodRecord(DefaultValueRecord("true"), 2)
        .MethodRecord(DefaultValueRecord("false"), 3)
        .MethodRecord(DefaultValueRecord("false"), 4)
        .MethodRecord(DefaultValueRecord("false"), 5)
        .MethodRecord(DefaultValueRecord("\"\""), 6)
        .Method<&TouchScreenKeyboard::OpenSecure>("Open")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&TouchScreenKeyboard::OpenMultiline>("Open")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&TouchScreenKeyboard::Destroy>("Destroy")
        .Method<&TouchScreenKeyboard::Finalize>("Finalize", kFinalizer)
        .Method<&TouchScreenKeyboard::get_isSupported>("get_isSupported")
        .Method<&TouchScreenKeyboard::get_text>("get_text")
        .Method<&TouchScreenKeyboard::set_text>("set_text")
        .Method<&TouchScreenKeyboard::set_hideInput>("set_hideInput")
        .Method<&TouchScreenKeyboard::get_active>("get_active")
        .Method<&TouchScreenKeyboard::set_active>("set_active")
        .Method<&TouchScreenKeyboard::get_done>("get_done")
        .Method<&TouchScreenKeyboard::get_wasCanceled>("get_wasCanceled");
    ScriptClassBuilder<iPhone>(image, ns, "iPhone", corlib.objectClass, kSealed).Method<&iPhone::get_generation>("get_generation");
    ScriptRegisterEnum<RemoteNotificationType>(image, ns, "RemoteNotificationType",
        {{"None", RemoteNotificationType::None}, {"Badge", RemoteNotificationType::Badge}, {"Sound", RemoteNotificationType::Sound},
            {"Alert", RemoteNotificationType::Alert}});
    ScriptClassBuilder<RemoteNotification>(image, ns, "RemoteNotification", corlib.objectClass, kSealed)
        .Field("m_Ptr", &RemoteNotification::m_Ptr, kScriptFieldPrivate)
        .Method<&RemoteNotification::get_alertBody>("get_alertBody")
        .Method<&RemoteNotification::Destroy>("Destroy")
        .Method<&RemoteNotification::Finalize>("Finalize", kFinalizer);
    ScriptClassBuilder<NotificationServices>(image, ns, "NotificationServices", corlib.objectClass, kSealed)
        .Method<&NotificationServices::get_remoteNotificationCount>("get_remoteNotificationCount")
        .Method<&NotificationServices::GetRemoteNotification>("GetRemoteNotification")
        .Method<&NotificationServices::get_remoteNotifications>("get_remoteNotifications")
        .Method<&NotificationServices::ClearRemoteNotifications>("ClearRemoteNotifications")
        .Method<&NotificationServices::RegisterForRemoteNotificationTypes>("RegisterForRemoteNotificationTypes")
        .Method<&NotificationServices::get_deviceToken>("get_deviceToken");
    ScriptClassBuilder<WebCamDevice>(image, ns, "WebCamDevice", nullptr)
        .Field("m_Name", &WebCamDevice::m_Name, kScriptFieldPrivate)
        .Field("m_Flags", &WebCamDevice::m_Flags, kScriptFieldPrivate)
        .Method<&WebCamDevice::get_name>("get_name")
        .Method<&WebCamDevice::get_isFrontFacing>("get_isFrontFacing");
}

ScriptInternalCallSlot* const* GetPlatformServicesInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
