/*
 * Declares the script-visible classes for logging, application state, screen size, vertical sync
 * and gizmos. The classes with internal calls are built around member lists that are expanded
 * several times: inside the struct for declarations, after it for script entries, and in
 * ApplicationBindings.cpp for the bodies and the binding group. A list row is therefore the one
 * place to change an internal call's name, signature or body. Log entries travel both ways: script
 * text goes down through Internal_Log, and engine entries come up through ForwardLogEntryToScripts
 * to CallLogCallback once SetLogCallbackDefined has installed that forwarder.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
// A forward declaration is enough, as the image is only passed by pointer here.
struct ScriptImage;
struct ScriptInternalCallSlot;

// TevloEngine.Debug, Application, StackTraceUtility, Screen and Gizmos: how
// scripts log, learn about the running player, load levels and see their
// stack traces. The engine calls StackTraceUtility's four entry points and
// Application.CallLogCallback by name.
namespace TevloEngine
{
// ForwardLogEntryToScripts passes this to CallLogCallback as the address of an int32_t, so the
// underlying type must stay 32 bits wide. It is not the scale of Internal_Log's level: there 0 is
// a log, 1 a warning and anything else an error, so passing Log (3) as a level would record an
// error.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// get_platform casts the host's number to this type with no range check, so an override without an
// enumerator, such as 6, reaches scripts as that bare number. An override below 0 is stored as -1
// and lets the default platform through, while 0 counts as a real choice, OSXEditor.
enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    // IsWebPlayerPlatform compares against 3 and 5 as plain numbers, so renumbering this or
    // WindowsWebPlayer would change get_isWebPlayer's answer without a compile error.
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    PS3 = 9,
    XBOX360 = 10,
    Android = 11,
    NaCl = 12,
    LinuxPlayer = 13,
    FlashPlayer = 15,
    MetroPlayerX86 = 18,
    MetroPlayerX64 = 19,
    MetroPlayerARM = 20,
    WP8Player = 21,
    BB10Player = 22,
    // Shares 22 with BB10Player: the two compare equal, and a switch cannot have a case for both.
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    PSMPlayer = 26,
    XboxOne = 27,
    SamsungTVPlayer = 28,
};

// The values must match the host's codes, because get_internetReachability casts the integer from
// GetInternetReachability straight to this type.
enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// The values are separate bits because pending requests are reported as a mask: both together give
// 1 | 2 = 3, which has no enumerator. Test for a bit rather than comparing for equality.
enum class UserAuthorization : int32_t
{
    WebCam = 1,
    Microphone = 2,
};

// Application/LogCallback: (condition, stackTrace, type).
struct LogCallback : ScriptMulticastDelegate
{
    // The parameters keep the order of CallLogCallback's, which is also the order in which
    // ForwardLogEntryToScripts fills its argument array.
    void Invoke(ScriptString* condition, ScriptString* stackTrace, LogType type);
};

// The members of Debug and Application, in the order of their method rows;
// the internal calls' bodies are expanded in ApplicationBindings.cpp.
#define TEVLO_DEBUG_MEMBERS(X) \
    X(Debug, StaticCall, Private, void, Internal_Log, (int32_t level, ScriptString* msg, Object* obj), (level, msg, obj), { LogFromScript(level, msg, obj); }) \
    X(Debug, Record, , , , , , WritableRecord(), 2) \
    X(Debug, StaticCall, Private, void, Internal_LogException, (ScriptExceptionObject* exception, Object* obj), (exception, obj), { LogScriptingException(exception, obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, ""); }) \
    X(Debug, Record, , , , , , WritableRecord(), 1) \
    X(Debug, StaticRow, Public, void, Log, (ScriptObject* message), (message)) \
    X(Debug, StaticNamedRow, Public, void, LogContext, (ScriptObject* message, Object* context), (message, context), Log) \
    X(Debug, StaticRow, Public, void, LogWarning, (ScriptObject* message), (message)) \
    X(Debug, StaticNamedRow, Public, void, LogWarningContext, (ScriptObject* message, Object* context), (message, context), LogWarning) \
    X(Debug, StaticRow, Public, void, LogError, (ScriptObject* message), (message)) \
    X(Debug, StaticNamedRow, Public, void, LogErrorContext, (ScriptObject* message, Object* context), (message, context), LogError) \
    X(Debug, StaticRow, Public, void, LogException, (ScriptExceptionObject* exception), (exception)) \
    X(Debug, StaticNamedRow, Public, void, LogExceptionContext, (ScriptExceptionObject* exception, Object* context), (exception, context), LogException) \
    X(Debug, StaticRow, Public, void, DrawLine, (Vector3 start, Vector3 end, Color color, float duration), (start, end, color, duration)) \
    X(Debug, StaticNamedRow, Public, void, DrawLineWhite, (Vector3 start, Vector3 end), (start, end), DrawLine) \
    X(Debug, StaticCall, Private, void, INTERNAL_CALL_DrawLine, (Vector3* start, Vector3* end, Color* color, float duration, bool depthTest), (start, end, color, duration, depthTest), {}) \
    X(Debug, StaticCall, Public, bool, get_isDebugBuild, (), (), { const BuildSettings* settings = GetBuildSettingsPtr(); return settings != nullptr && settings->isDebugBuild; }) \
    X(Debug, StaticCall, Public, void, Break, (), (), {})

// Lines and pauses belong to the editor: the player draws none and never stops.
struct Debug : ScriptObject
{
    // Declares the StaticCall rows; the StaticRow and StaticNamedRow methods are declared by hand
    // below, so a new row of those kinds needs a declaration there too. Internal_Log and
    // Internal_LogException accept a null obj and then record instance ID 0. get_isDebugBuild
    // answers false while there are no build settings.
    TEVLO_DEBUG_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // "Null" for a null message.
    static void Log(ScriptObject* message);
    // The last argument of its row, Log, is the name scripts see, so to them this is an overload
    // of Log. The distinct C++ name keeps the function's address unambiguous.
    static void LogContext(ScriptObject* message, Object* context);
    // A null message raises System.NullReferenceException.
    static void LogWarning(ScriptObject* message);
    static void LogWarningContext(ScriptObject* message, Object* context);
    // "Null" for a null message in the one-argument form only.
    static void LogError(ScriptObject* message);
    static void LogErrorContext(ScriptObject* message, Object* context);
    // Exceptions have an internal call of their own: Internal_LogException takes the exception
    // object, whereas Internal_Log takes finished text and a level.
    static void LogException(ScriptExceptionObject* exception);
    static void LogExceptionContext(ScriptExceptionObject* exception, Object* context);
    // INTERNAL_CALL_DrawLine takes the vectors and the colour by address and adds a depth-test
    // flag; its body is empty, so no argument has an effect there.
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration);
    // Scripts see this as the two-argument form of DrawLine.
    static void DrawLineWhite(Vector3 start, Vector3 end);
};
// Expanded at namespace scope from the same list, so a new row needs no second edit here.
TEVLO_DEBUG_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_APPLICATION_MEMBERS(X) \
    X(Application, StaticCall, Public, RuntimePlatform, get_platform, (), (), { return RuntimePlatform(GetApplicationPlatform()); }) \
    X(Application, StaticCall, Public, ScriptString*, get_loadedLevelName, (), (), { return ScriptingStringNew(GetLoadedLevelName().c_str()); }) \
    X(Application, StaticRow, Public, void, LoadLevel, (ScriptString* name), (name)) \
    X(Application, StaticCall, Private, AsyncOperation*, LoadLevelAsync, (ScriptString* monoLevelName, int32_t index, bool additive, bool mustCompleteNextFrame), (monoLevelName, index, additive, mustCompleteNextFrame), { return static_cast<AsyncOperation*>(StartLevelLoad(monoLevelName, index, additive, mustCompleteNextFrame)); }) \
    X(Application, StaticCall, Public, bool, get_isPlaying, (), (), { return true; }) \
    X(Application, StaticCall, Public, bool, get_isEditor, (), (), { return false; }) \
    X(Application, StaticCall, Public, bool, get_isWebPlayer, (), (), { return IsWebPlayerPlatform(GetApplicationPlatform()); }) \
    X(Application, StaticCall, Public, ScriptString*, get_persistentDataPath, (), (), { return ScriptingStringNew(GetPersistentDataPath().c_str()); }) \
    X(Application, Record, , , , , , SecurityCriticalRecord()) \
    X(Application, StaticCall, Public, ScriptString*, get_tevloVersion, (), (), { return ScriptingStringNew("4.6.6f2"); }) \
    X(Application, StaticCall, Public, void, set_targetFrameRate, (int32_t value), (value), { SetTargetFrameRate(value); }) \
    X(Application, StaticCall, Public, NetworkReachability, get_internetReachability, (), (), { return NetworkReachability(GetInternetReachability()); }) \
    X(Application, StaticRow, Public, void, RegisterLogCallback, (LogCallback* handler), (handler)) \
    X(Application, StaticCall, Private, void, SetLogCallbackDefined, (bool defined, bool threaded), (defined, threaded), { SetLogCallback(defined ? &ForwardLogEntryToScripts : nullptr, threaded); }) \
    X(Application, StaticRow, Private, void, CallLogCallback, (ScriptString* logString, ScriptString* stackTrace, LogType type), (logString, stackTrace, type)) \
    X(Application, StaticCall, Public, void, CaptureScreenshot, (ScriptString* filename, int32_t superSize), (filename, superSize), { RequestScreenShot(ScriptingStringArgToCpp(ScriptingNullCheck(filename)), superSize); }) \
    X(Application, StaticNamedRow, Public, void, CaptureScreenshotDefault, (ScriptString* filename), (filename), CaptureScreenshot) \
    X(Application, StaticCall, Public, void, ReplyToUserAuthorizationRequest, (bool reply, bool remember), (reply, remember), { (void)remember; GetUserAuthorizationManager().ReplyToRequest(reply ? 1 : 0); }) \
    X(Application, Record, , , , , , DefaultValueRecord("false"), 1) \
    X(Application, StaticNamedRow, Public, void, ReplyToUserAuthorizationRequestDefault, (bool reply), (reply), ReplyToUserAuthorizationRequest) \
    X(Application, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Application, StaticRow, Public, UserAuthorization, GetUserAuthorizationRequestMode, (), ()) \
    X(Application, StaticCall, Private, int32_t, GetUserAuthorizationRequestMode_Internal, (), (), { return int32_t(GetUserAuthorizationManager().GetPendingRequestMask()); })

struct Application : ScriptObject
{
    // Read and written atomically: a callback may be registered while the
    // engine reads it.
    static inline LogCallback* s_LogCallback = nullptr;

    // LoadLevelAsync answers null when the level is not in the build, when no load operation
    // starts, or when the wrapper object cannot be made, so callers must test the result. On
    // success the returned object owns the reference to the operation; on the wrapper failure that
    // reference is released at once. get_isPlaying and get_isEditor are constants, true and false.
    TEVLO_APPLICATION_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static void LoadLevel(ScriptString* name);
    // Whether entries are forwarded is switched by SetLogCallbackDefined: true installs
    // ForwardLogEntryToScripts, false installs null, and the threaded flag is passed on in both
    // cases.
    static void RegisterLogCallback(LogCallback* handler);
    // Invoked by ForwardLogEntryToScripts as a static method. An entry that arrives on the same
    // thread while this is still running is dropped, not queued. An exception that escapes from
    // here is printed to the console instead of being logged, and later entries are still
    // forwarded.
    static void CallLogCallback(ScriptString* logString, ScriptString* stackTrace, LogType type);
    // Passes a superSize of 0. The file name goes through ScriptingNullCheck in CaptureScreenshot
    // before it is converted, so no check is repeated here.
    static void CaptureScreenshotDefault(ScriptString* filename) { CaptureScreenshot(filename, 0); }
    // The answer is kept for this run only: nothing remembers it.
    static void ReplyToUserAuthorizationRequestDefault(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
    // The matching internal call returns the pending mask as an int32_t, so a result of this type
    // may hold 0 or both bits, not just a named value.
    static UserAuthorization GetUserAuthorizationRequestMode();
};
TEVLO_APPLICATION_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct StackTraceUtility : ScriptObject
{
    // Starts out null, so code that reads it must allow for no folder having been set.
    static inline ScriptString* projectFolder = nullptr;

    static void SetProjectFolder(ScriptString* folder);
    static ScriptString* ExtractStackTrace();
    // One line per frame of the trace (StackTraceText.h).
    static ScriptString* ExtractFormattedStackTrace(ScriptStackTraceObject* stackTrace);
    // The parameter is typed as a plain object, so the signature alone does not promise a string.
    static bool IsSystemStacktraceType(ScriptObject* name);
    static ScriptString* ExtractStringFromException(ScriptObject* exception);
    // Message and trace come back separately through the two out pointers, where
    // ExtractStringFromException returns a single string.
    static void ExtractStringFromExceptionInternal(ScriptObject* exceptiono, ScriptString** message, ScriptString** stackTrace);
    static ScriptString* PostprocessStacktrace(ScriptString* oldString, bool stripEngineInternalInformation);
};

// Each getter looks up the screen manager on every call and answers 0 while there is none. A
// script that divides by the height or the dpi must allow for that 0.
#define TEVLO_SCREEN_MEMBERS(X) \
    X(Screen, StaticCall, Public, int32_t, get_width, (), (), { const ScreenManager* screen = GetScreenManagerPtr(); return screen != nullptr ? screen->GetWidth() : 0; }) \
    X(Screen, StaticCall, Public, int32_t, get_height, (), (), { const ScreenManager* screen = GetScreenManagerPtr(); return screen != nullptr ? screen->GetHeight() : 0; }) \
    X(Screen, StaticCall, Public, float, get_dpi, (), (), { const ScreenManager* screen = GetScreenManagerPtr(); return screen != nullptr ? screen->GetDPI() : 0.0f; })

struct Screen : ScriptObject
{
    TEVLO_SCREEN_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_SCREEN_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The current quality level's vertical sync count; 0 without quality settings.
#define TEVLO_QUALITY_SETTINGS_MEMBERS(X) \
    X(QualitySettings, StaticCall, Public, int32_t, get_vSyncCount, (), (), { const ::QualitySettings* settings = GetQualitySettingsPtr(); return settings != nullptr ? settings->GetCurrentVSyncCount() : 0; })

struct QualitySettings : Object
{
    // The row's body writes ::QualitySettings for the engine's class, because inside this
    // namespace the plain name means this script struct.
    TEVLO_QUALITY_SETTINGS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_QUALITY_SETTINGS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Gizmos are drawn only in the editor's scene view.
#define TEVLO_GIZMOS_MEMBERS(X) \
    X(Gizmos, StaticRow, Public, void, DrawLine, (Vector3 from, Vector3 to), (from, to)) \
    X(Gizmos, StaticRow, Public, void, set_color, (Color value), (value)) \
    X(Gizmos, StaticCall, Private, void, INTERNAL_CALL_DrawLine, (Vector3* from, Vector3* to), (from, to), {}) \
    X(Gizmos, StaticCall, Private, void, INTERNAL_set_color, (Color* value), (value), {})

struct Gizmos : ScriptObject
{
    // Both internal calls have empty bodies, so DrawLine and set_color return without drawing or
    // storing a colour.
    TEVLO_GIZMOS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static void DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(&from, &to); }
    // Passes the address of the by-value parameter, which is valid only until the call returns; a
    // body for INTERNAL_set_color would have to copy the colour, not keep the pointer.
    static void set_color(Color value) { INTERNAL_set_color(&value); }
};
TEVLO_GIZMOS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetApplicationBindings();

// Registers the classes above in "TevloEngine.dll".
void RegisterApplicationScriptClasses(ScriptImage* image);
ScriptInternalCallSlot* const* GetApplicationApiInternalCallSlots(size_t& count);
} // namespace TevloEngine
