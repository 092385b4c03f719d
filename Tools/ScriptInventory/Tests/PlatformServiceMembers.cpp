// The engine's platform service classes ("TevloEngine.dll"): the on-screen
// keyboard, remote notifications, the device generation, the system's name,
// the vertical-sync count, the camera-device record and the gizmos.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace PlatformServiceInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define S "System.String"
#define U "System.UInt32"
#define KB TE "TouchScreenKeyboard"
#define KBA TE "TouchScreenKeyboard_InternalConstructorHelperArguments"
#define KBT TE "TouchScreenKeyboardType"
#define NS TE "NotificationServices"
#define RN TE "RemoteNotification"
#define RNT TE "RemoteNotificationType"
#define GEN TE "iPhoneGeneration"
#define CAM TE "WebCamDevice"

// The keyboard's, the notifications' and the device generation's internal
// calls belong to the host shell, which registers them with the player
// (Classes/Tests/PlatformServicesScriptTests.cpp calls them there).
const InventoryRow kRows[] = {
    // ---- The on-screen keyboard
    ReferenceType(KB),
    Field(KB, "m_Ptr", "System.IntPtr"),
    Method(KB, ".ctor", S "," KBT "," B "," B "," B "," B "," S, V),
    Method(KB, "TouchScreenKeyboard_InternalConstructorHelper", KBA "&," S "," S, V),
    Static(KB, "Open", S "," KBT "," B "," B "," B "," B "," S, KB),
    Static(KB, "Open", S "," KBT "," B "," B "," B, KB),
    Static(KB, "Open", S "," KBT "," B "," B, KB),
    Method(KB, "Destroy", "", V),
    Method(KB, "Finalize", "", V),
    Static(KB, "get_isSupported", "", B),
    Get(KB, "get_text", S),
    Method(KB, "set_text", S, V),
    Static(KB, "set_hideInput", B, V),
    Get(KB, "get_active", B),
    Method(KB, "set_active", B, V),
    Get(KB, "get_done", B),
    Get(KB, "get_wasCanceled", B),
    ValueType(KBA),
    Field(KBA, "keyboardType", U),
    Field(KBA, "autocorrection", U),
    Field(KBA, "multiline", U),
    Field(KBA, "secure", U),
    Field(KBA, "alert", U),
    Enum(KBT),
    EnumValue(KBT, "Default", "0"),
    EnumValue(KBT, "ASCIICapable", "1"),
    EnumValue(KBT, "NumbersAndPunctuation", "2"),
    EnumValue(KBT, "URL", "3"),
    EnumValue(KBT, "NumberPad", "4"),
    EnumValue(KBT, "PhonePad", "5"),
    EnumValue(KBT, "NamePhonePad", "6"),
    EnumValue(KBT, "EmailAddress", "7"),

    // ---- Remote notifications
    Static(NS, "get_remoteNotificationCount", "", I),
    Static(NS, "GetRemoteNotification", I, RN),
    Static(NS, "get_remoteNotifications", "", RN "[]"),
    Static(NS, "ClearRemoteNotifications", "", V),
    Static(NS, "RegisterForRemoteNotificationTypes", RNT, V),
    Static(NS, "get_deviceToken", "", "System.Byte[]"),
    ReferenceType(RN),
    Get(RN, "get_alertBody", S),
    Method(RN, "Destroy", "", V),
    Method(RN, "Finalize", "", V),
    Enum(RNT),
    EnumValue(RNT, "None", "0"),
    EnumValue(RNT, "Badge", "1"),
    EnumValue(RNT, "Sound", "2"),
    EnumValue(RNT, "Alert", "4"),

    // ---- Single members
    Static(TE "iPhone", "get_generation", "", GEN),
    Static(TE "SystemInfo", "get_operatingSystem", "", S),
    InternalCall(TE "SystemInfo", "get_operatingSystem()"),
    Static(TE "QualitySettings", "get_vSyncCount", "", I),
    InternalCall(TE "QualitySettings", "get_vSyncCount()"),
    Static(TE "Gizmos", "DrawLine", TE "Vector3," TE "Vector3", V),
    InternalCall(TE "Gizmos", "INTERNAL_CALL_DrawLine(TevloEngine.Vector3&,TevloEngine.Vector3&)"),
    Static(TE "Gizmos", "set_color", TE "Color", V),
    InternalCall(TE "Gizmos", "INTERNAL_set_color(TevloEngine.Color&)"),
    ValueType(CAM),
    Field(CAM, "m_Name", S),
    Field(CAM, "m_Flags", I),
    Get(CAM, "get_name", S),
    Get(CAM, "get_isFrontFacing", B),

    // ---- Device generations
    Enum(GEN),
    EnumValue(GEN, "Unknown", "0"),
    EnumValue(GEN, "iPhone", "1"),
    EnumValue(GEN, "iPhone3G", "2"),
    EnumValue(GEN, "iPhone3GS", "3"),
    EnumValue(GEN, "iPodTouch1Gen", "4"),
    EnumValue(GEN, "iPodTouch2Gen", "5"),
    EnumValue(GEN, "iPodTouch3Gen", "6"),
    EnumValue(GEN, "iPad1Gen", "7"),
    EnumValue(GEN, "iPhone4", "8"),
    EnumValue(GEN, "iPodTouch4Gen", "9"),
    EnumValue(GEN, "iPad2Gen", "10"),
    EnumValue(GEN, "iPhone4S", "11"),
    EnumValue(GEN, "iPad3Gen", "12"),
    EnumValue(GEN, "iPhone5", "13"),
    EnumValue(GEN, "iPodTouch5Gen", "14"),
    EnumValue(GEN, "iPadMini1Gen", "15"),
    EnumValue(GEN, "iPad4Gen", "16"),
    EnumValue(GEN, "iPhone5C", "17"),
    EnumValue(GEN, "iPhone5S", "18"),
    EnumValue(GEN, "iPad5Gen", "19"),
    EnumValue(GEN, "iPadMini2Gen", "20"),
    EnumValue(GEN, "iPhone6", "21"),
    EnumValue(GEN, "iPhone6Plus", "22"),
    EnumValue(GEN, "iPadMini3Gen", "23"),
    EnumValue(GEN, "iPadAir2", "24"),
    EnumValue(GEN, "iPhoneUnknown", "10001"),
    EnumValue(GEN, "iPadUnknown", "10002"),
    EnumValue(GEN, "iPodTouchUnknown", "10003"),
};
} // namespace PlatformServiceInventory

TEVLO_INVENTORY_MEMBERS(PlatformServices, "TevloEngine", PlatformServiceInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef S
#undef U
#undef KB
#undef KBA
#undef KBT
#undef NS
#undef RN
#undef RNT
#undef GEN
#undef CAM
