// The application facts, level loading, the log and its callback, the screen
// size, screenshots and the player's do-nothing gizmos, as scripts reach them.
#include "ScriptApi/Player/ApplicationBindings.h"
#include <atomic>
#include "Platform/Host/NetworkReachability.h"
#include "Platform/Host/UserAuthorization.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/ScreenManager.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace
{
std::atomic<int> g_PlatformOverride{-1};

// The web players are the platform codes 3 and 5.
bool IsWebPlayerPlatform(int platform) { return platform == 5 || platform == 3; }
} // namespace

void SetApplicationPlatformOverride(int platform) { g_PlatformOverride.store(platform < 0 ? -1 : platform, std::memory_order_release); }

int GetApplicationPlatform()
{
    const int forced = g_PlatformOverride.load(std::memory_order_acquire);
    return forced >= 0 ? forced : GetRuntimePlatform();
}

namespace
{
// A level loaded by name or index; null when no such level is in the build.
ScriptingObjectPtr StartLevelLoad(ScriptingStringPtr monoLevelName, int index, bool additive, bool mustCompleteNextFrame)
{
    std::string levelPath;
    std::string assetPath;
    const std::string name = ScriptingStringArgToCpp(monoLevelName);
    if (!GetLevelPathAndIndex(name, index, levelPath, assetPath, index))
        return nullptr;
    PreloadLevelOperation* operation = LoadLevelAsync(levelPath, assetPath, index, additive ? kLoadSceneAdditive : kLoadSceneReplace,
        mustCompleteNextFrame);
    if (operation == nullptr)
        return nullptr;
    // The wrapper takes over the caller's reference; its InternalDestroy
    // gives it back.
    ScriptingClassPtr klass = GetCommonScriptingClasses().asyncOperation;
    ScriptingObjectPtr wrapper = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetScriptingPointerField(wrapper, operation);
    return wrapper;
}

void LogFromScript(int level, ScriptingStringPtr msg, ScriptingObjectPtr obj)
{
    int mode = kLogModeScriptingError | kLogModeMayIgnoreLineNumber;
    if (level == 0)
        mode = kLogModeScriptingLog | kLogModeMayIgnoreLineNumber;
    else if (level == 1)
        mode = kLogModeScriptingWarning | kLogModeMayIgnoreLineNumber;
    const std::string text = ScriptingStringArgToCpp(msg);
    LogMessage(text.c_str(), 0, "TevloEngineDebug", 56, mode, obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, 0);
}
} // namespace

void ForwardLogEntryToScripts(const std::string& condition, const std::string& stackTrace, int type)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr callLogCallback = GetCommonScriptingClasses().callLogCallback;
    if (callLogCallback == nullptr)
        return;
    // Logging drops what is logged from inside logging, so a callback that
    // logs cannot call itself again; this guards the same for any other way
    // back in on this thread.
    static thread_local bool t_Forwarding = false;
    if (t_Forwarding)
        return;
    t_Forwarding = true;
    int32_t logType = type;
    void* args[] = {ScriptingStringNew(condition.c_str()), ScriptingStringNew(stackTrace.c_str()), &logType};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(callLogCallback, nullptr, args, &exception);
    if (exception != nullptr)
    {
        // The log is busy with the entry that called us, so the exception
        // goes to the console, once; the callback stays registered.
        ScriptingExceptionInfo info;
        ExtractScriptingExceptionInfo(exception, info);
        ConsolePrintfError("Exception in the log callback: %s\n%s\n", info.message.c_str(), info.processedStackTrace.c_str());
    }
    t_Forwarding = false;
}

// The frame driver turns a target frame rate into a display-link interval and
// keeps its default for a rate below 1, so no rate reaches its division by zero.
namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_APPLICATION_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_DEBUG_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SCREEN_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GIZMOS_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_QUALITY_SETTINGS_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetApplicationBindings, TEVLO_APPLICATION_MEMBERS, TEVLO_DEBUG_MEMBERS, TEVLO_SCREEN_MEMBERS, TEVLO_GIZMOS_MEMBERS,
    TEVLO_QUALITY_SETTINGS_MEMBERS)
} // namespace TevloEngine
