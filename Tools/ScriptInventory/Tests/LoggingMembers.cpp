// Logging and stack traces ("TevloEngine.dll"): Debug, the log callback of
// Application with the application's state calls and enumerations, and the
// stack-trace formatting the engine calls by name.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace LoggingInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define O "System.Object"
#define EXC "System.Exception"
#define DBG TE "Debug"
#define APP TE "Application"
#define LT TE "LogType"
#define RP TE "RuntimePlatform"
#define STU TE "StackTraceUtility"
#define CB APP "/LogCallback"

const InventoryRow kRows[] = {
    // ---- Enumerations
    Enum(LT),
    EnumValue(LT, "Error", "0"),
    EnumValue(LT, "Assert", "1"),
    EnumValue(LT, "Warning", "2"),
    EnumValue(LT, "Log", "3"),
    EnumValue(LT, "Exception", "4"),
    Enum(RP),
    EnumValue(RP, "OSXEditor", "0"),
    EnumValue(RP, "OSXPlayer", "1"),
    EnumValue(RP, "WindowsPlayer", "2"),
    EnumValue(RP, "OSXWebPlayer", "3"),
    EnumValue(RP, "OSXDashboardPlayer", "4"),
    EnumValue(RP, "WindowsWebPlayer", "5"),
    EnumValue(RP, "WindowsEditor", "7"),
    EnumValue(RP, "IPhonePlayer", "8"),
    EnumValue(RP, "PS3", "9"),
    EnumValue(RP, "XBOX360", "10"),
    EnumValue(RP, "Android", "11"),
    EnumValue(RP, "NaCl", "12"),
    EnumValue(RP, "LinuxPlayer", "13"),
    EnumValue(RP, "FlashPlayer", "15"),
    EnumValue(RP, "MetroPlayerX86", "18"),
    EnumValue(RP, "MetroPlayerX64", "19"),
    EnumValue(RP, "MetroPlayerARM", "20"),
    EnumValue(RP, "WP8Player", "21"),
    EnumValue(RP, "BB10Player", "22"),
    EnumValue(RP, "BlackBerryPlayer", "22"),
    EnumValue(RP, "TizenPlayer", "23"),
    EnumValue(RP, "PSP2", "24"),
    EnumValue(RP, "PS4", "25"),
    EnumValue(RP, "PSMPlayer", "26"),
    EnumValue(RP, "XboxOne", "27"),
    EnumValue(RP, "SamsungTVPlayer", "28"),
    Enum(TE "NetworkReachability"),
    EnumValue(TE "NetworkReachability", "NotReachable", "0"),
    EnumValue(TE "NetworkReachability", "ReachableViaCarrierDataNetwork", "1"),
    EnumValue(TE "NetworkReachability", "ReachableViaLocalAreaNetwork", "2"),
    Enum(TE "UserAuthorization"),
    EnumValue(TE "UserAuthorization", "WebCam", "1"),
    EnumValue(TE "UserAuthorization", "Microphone", "2"),

    // ---- Debug
    ReferenceType(DBG),
    Static(DBG, "Internal_Log", I "," S "," TE "Object", V),
    Static(DBG, "Internal_LogException", EXC "," TE "Object", V),
    Static(DBG, "Log", O, V),
    Static(DBG, "LogWarning", O, V),
    Static(DBG, "LogError", O, V),
    Static(DBG, "LogWarning", O "," TE "Object", V),
    Static(DBG, "LogError", O "," TE "Object", V),
    Static(DBG, "LogException", EXC, V),
    Static(DBG, "LogException", EXC "," TE "Object", V),
    Static(DBG, "DrawLine", TE "Vector3," TE "Vector3," TE "Color," F, V),
    Static(DBG, "DrawLine", TE "Vector3," TE "Vector3", V),
    Static(DBG, "INTERNAL_CALL_DrawLine", TE "Vector3&," TE "Vector3&," TE "Color&," F "," B, V),
    Static(DBG, "get_isDebugBuild", "", B),

    // ---- Application and its log callback
    ReferenceType(APP),
    StaticField(APP, "s_LogCallback", CB),
    Base(CB, "System.MulticastDelegate"),
    Method(CB, "Invoke", S "," S "," LT, V),
    Method(CB, "BeginInvoke", S "," S "," LT ",System.AsyncCallback," O, "System.IAsyncResult"),
    Method(CB, "EndInvoke", "System.IAsyncResult", V),
    Static(APP, "get_platform", "", RP),
    Static(APP, "get_loadedLevelName", "", S),
    Static(APP, "LoadLevel", S, V),
    Static(APP, "LoadLevelAsync", S "," I "," B "," B, TE "AsyncOperation"),
    Static(APP, "get_isPlaying", "", B),
    Static(APP, "get_isEditor", "", B),
    Static(APP, "get_isWebPlayer", "", B),
    Static(APP, "get_persistentDataPath", "", S),
    Static(APP, "get_tevloVersion", "", S),
    Static(APP, "set_targetFrameRate", I, V),
    Static(APP, "get_internetReachability", "", TE "NetworkReachability"),
    Static(APP, "RegisterLogCallback", CB, V),
    Static(APP, "SetLogCallbackDefined", B "," B, V),
    Static(APP, "CallLogCallback", S "," S "," LT, V),
    Static(APP, "ReplyToUserAuthorizationRequest", B "," B, V),
    Static(APP, "ReplyToUserAuthorizationRequest", B, V),
    Static(APP, "GetUserAuthorizationRequestMode", "", TE "UserAuthorization"),
    Static(APP, "GetUserAuthorizationRequestMode_Internal", "", I),

    // ---- Stack traces
    ReferenceType(STU),
    StaticField(STU, "projectFolder", S),
    Static(STU, "SetProjectFolder", S, V),
    Static(STU, "ExtractStackTrace", "", S),
    Static(STU, "ExtractFormattedStackTrace", "System.Diagnostics.StackTrace", S),
    Static(STU, "IsSystemStacktraceType", O, B),
    Static(STU, "ExtractStringFromException", O, S),
    Static(STU, "ExtractStringFromExceptionInternal", O "," S "&," S "&", V),
    Static(STU, "PostprocessStacktrace", S "," B, S),
};
} // namespace LoggingInventory

TEVLO_INVENTORY_MEMBERS(Logging, "TevloEngine", LoggingInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef EXC
#undef DBG
#undef APP
#undef LT
#undef RP
#undef STU
#undef CB
