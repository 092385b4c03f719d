#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// TevloEngine.Debug, Application, StackTraceUtility, Screen and Gizmos: how
// scripts log, learn about the running player, load levels and see their
// stack traces. The engine calls StackTraceUtility's four entry points and
// Application.CallLogCallback by name.
namespace TevloEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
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
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    PSMPlayer = 26,
    XboxOne = 27,
    SamsungTVPlayer = 28,
};

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

enum class UserAuthorization : int32_t
{
    WebCam = 1,
    Microphone = 2,
};

// Application/LogCallback: (condition, stackTrace, type).
struct LogCallback : ScriptMulticastDelegate
{
    void Invoke(ScriptString* condition, ScriptString* stackTrace, LogType type);
};

struct Debug : ScriptObject
{
    static void Internal_Log(int32_t level, ScriptString* msg, Object* obj);
    static void Internal_LogException(ScriptExceptionObject* exception, Object* obj);
    // "Null" for a null message.
    static void Log(ScriptObject* message);
    static void LogContext(ScriptObject* message, Object* context);
    // A null message raises System.NullReferenceException.
    static void LogWarning(ScriptObject* message);
    static void LogWarningContext(ScriptObject* message, Object* context);
    // "Null" for a null message in the one-argument form only.
    static void LogError(ScriptObject* message);
    static void LogErrorContext(ScriptObject* message, Object* context);
    static void LogException(ScriptExceptionObject* exception);
    static void LogExceptionContext(ScriptExceptionObject* exception, Object* context);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration);
    static void DrawLineWhite(Vector3 start, Vector3 end);
    static void INTERNAL_CALL_DrawLine(Vector3* start, Vector3* end, Color* color, float duration, bool depthTest);
    static bool get_isDebugBuild();
    static void Break();
};

struct Application : ScriptObject
{
    // Read and written atomically: a callback may be registered while the
    // engine reads it.
    static inline LogCallback* s_LogCallback = nullptr;

    static RuntimePlatform get_platform();
    static ScriptString* get_loadedLevelName();
    static void LoadLevel(ScriptString* name);
    static AsyncOperation* LoadLevelAsync(ScriptString* monoLevelName, int32_t index, bool additive, bool mustCompleteNextFrame);
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static ScriptString* get_persistentDataPath();
    static ScriptString* get_tevloVersion();
    static void set_targetFrameRate(int32_t value);
    static NetworkReachability get_internetReachability();
    static void RegisterLogCallback(LogCallback* handler);
    static void SetLogCallbackDefined(bool defined, bool threaded);
    static void CallLogCallback(ScriptString* logString, ScriptString* stackTrace, LogType type);
    static void CaptureScreenshot(ScriptString* filename, int32_t superSize);
    static void CaptureScreenshotDefault(ScriptString* filename) { CaptureScreenshot(filename, 0); }
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    static void ReplyToUserAuthorizationRequestDefault(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
    static UserAuthorization GetUserAuthorizationRequestMode();
    static int32_t GetUserAuthorizationRequestMode_Internal();
};

struct StackTraceUtility : ScriptObject
{
    static inline ScriptString* projectFolder = nullptr;

    static void SetProjectFolder(ScriptString* folder);
    static ScriptString* ExtractStackTrace();
    // One line per frame of the trace (StackTraceText.h).
    static ScriptString* ExtractFormattedStackTrace(ScriptStackTraceObject* stackTrace);
    static bool IsSystemStacktraceType(ScriptObject* name);
    static ScriptString* ExtractStringFromException(ScriptObject* exception);
    static void ExtractStringFromExceptionInternal(ScriptObject* exceptiono, ScriptString** message, ScriptString** stackTrace);
    static ScriptString* PostprocessStacktrace(ScriptString* oldString, bool stripEngineInternalInformation);
};

struct Screen : ScriptObject
{
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
};

struct QualitySettings : ScriptObject
{
    static int32_t get_vSyncCount();
};

struct Gizmos : ScriptObject
{
    static void DrawLine(Vector3 from, Vector3 to);
    static void set_color(Color value);
    static void INTERNAL_CALL_DrawLine(Vector3* from, Vector3* to);
    static void INTERNAL_set_color(Color* value);
};

// Registers the classes above in "TevloEngine.dll".
void RegisterApplicationScriptClasses(ScriptImage* image);
ScriptInternalCallSlot* const* GetApplicationApiInternalCallSlots(size_t& count);
} // namespace TevloEngine
