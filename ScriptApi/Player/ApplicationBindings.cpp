// The application facts, level loading, the log and its callback, the screen
// size and the player's do-nothing gizmos, as scripts reach them.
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
#include "Runtime/Player/ScreenManager.h"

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

// ---- Application

int Application_Get_Custom_PropPlatform() { return GetApplicationPlatform(); }

ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName() { return ScriptingStringNew(GetLoadedLevelName().c_str()); }

ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ScriptingStringPtr monoLevelName, int index, bool additive,
    bool mustCompleteNextFrame)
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

bool Application_Get_Custom_PropIsPlaying() { return true; }
bool Application_Get_Custom_PropIsEditor() { return false; }
bool Application_Get_Custom_PropIsWebPlayer() { return IsWebPlayerPlatform(GetApplicationPlatform()); }

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return ScriptingStringNew(GetPersistentDataPath().c_str());
}

ScriptingStringPtr Application_Get_Custom_PropTevloVersion() { return ScriptingStringNew("4.6.6f2"); }

// The frame driver turns the rate into a display-link interval and keeps its
// default for a rate below 1, so no rate reaches its division by zero.
void Application_Set_Custom_PropTargetFrameRate(int value) { SetTargetFrameRate(value); }

int Application_Get_Custom_PropInternetReachability() { return GetInternetReachability(); }

// The answer is kept for this run only: nothing remembers it.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool reply, bool /*remember*/)
{
    GetUserAuthorizationManager().ReplyToRequest(reply ? 1 : 0);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return int(GetUserAuthorizationManager().GetPendingRequestMask());
}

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

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    SetLogCallback(defined ? &ForwardLogEntryToScripts : nullptr, threaded);
}

// ---- Debug

void Debug_CUSTOM_Internal_Log(int level, ScriptingStringPtr msg, ScriptingObjectPtr obj)
{
    int mode = kLogModeScriptingError | kLogModeMayIgnoreLineNumber;
    if (level == 0)
        mode = kLogModeScriptingLog | kLogModeMayIgnoreLineNumber;
    else if (level == 1)
        mode = kLogModeScriptingWarning | kLogModeMayIgnoreLineNumber;
    const std::string text = ScriptingStringArgToCpp(msg);
    LogMessage(text.c_str(), 0, "TevloEngineDebug", 56, mode, obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, 0);
}

void Debug_CUSTOM_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr obj)
{
    LogScriptingException(exception, obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, "");
}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

// Lines and pauses belong to the editor: the player draws none and never stops.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(void*, void*, void*, float, bool) {}
void Debug_CUSTOM_Break() {}

// ---- Screen

int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_Get_Custom_PropDpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// ---- Gizmos: drawn only in the editor's scene view.

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(void*, void*) {}
void Gizmos_CUSTOM_INTERNAL_set_color(void*) {}

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Application::get_platform", &Application_Get_Custom_PropPlatform),
    BindInternalCall("TevloEngine.Application::get_loadedLevelName", &Application_Get_Custom_PropLoadedLevelName),
    BindInternalCall("TevloEngine.Application::LoadLevelAsync", &Application_CUSTOM_LoadLevelAsync),
    BindInternalCall("TevloEngine.Application::get_isPlaying", &Application_Get_Custom_PropIsPlaying),
    BindInternalCall("TevloEngine.Application::get_isEditor", &Application_Get_Custom_PropIsEditor),
    BindInternalCall("TevloEngine.Application::get_isWebPlayer", &Application_Get_Custom_PropIsWebPlayer),
    BindInternalCall("TevloEngine.Application::get_persistentDataPath", &Application_Get_Custom_PropPersistentDataPath),
    BindInternalCall("TevloEngine.Application::get_tevloVersion", &Application_Get_Custom_PropTevloVersion),
    BindInternalCall("TevloEngine.Application::set_targetFrameRate", &Application_Set_Custom_PropTargetFrameRate),
    BindInternalCall("TevloEngine.Application::get_internetReachability", &Application_Get_Custom_PropInternetReachability),
    BindInternalCall("TevloEngine.Application::SetLogCallbackDefined", &Application_CUSTOM_SetLogCallbackDefined),
    BindInternalCall("TevloEngine.Application::ReplyToUserAuthorizationRequest", &Application_CUSTOM_ReplyToUserAuthorizationRequest),
    BindInternalCall("TevloEngine.Application::GetUserAuthorizationRequestMode_Internal",
        &Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
    BindInternalCall("TevloEngine.Debug::Internal_Log", &Debug_CUSTOM_Internal_Log),
    BindInternalCall("TevloEngine.Debug::Internal_LogException", &Debug_CUSTOM_Internal_LogException),
    BindInternalCall("TevloEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild),
    BindInternalCall("TevloEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    BindInternalCall("TevloEngine.Debug::Break", &Debug_CUSTOM_Break),
    BindInternalCall("TevloEngine.Screen::get_width", &Screen_Get_Custom_PropWidth),
    BindInternalCall("TevloEngine.Screen::get_height", &Screen_Get_Custom_PropHeight),
    BindInternalCall("TevloEngine.Screen::get_dpi", &Screen_Get_Custom_PropDpi),
    BindInternalCall("TevloEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_CUSTOM_INTERNAL_CALL_DrawLine),
    BindInternalCall("TevloEngine.Gizmos::INTERNAL_set_color", &Gizmos_CUSTOM_INTERNAL_set_color),
};
} // namespace

InternalCallGroup GetApplicationBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
