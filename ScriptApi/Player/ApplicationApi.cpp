// Members of TevloEngine.Debug, Application, StackTraceUtility, Screen and
// Gizmos, and their registration.
#include "ScriptApi/Player/ApplicationApi.h"
#include <atomic>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ScreenShotBindings.h"
#include "ScriptApi/Core/StackTraceText.h"

namespace TevloEngine
{
namespace
{
ScriptInternalCallSlotT<decltype(::Debug_CUSTOM_Internal_Log)> s_Internal_Log{
    "TevloEngine.Debug::Internal_Log(System.Int32,System.String,TevloEngine.Object)"};
ScriptInternalCallSlotT<decltype(::Debug_CUSTOM_Internal_LogException)> s_Internal_LogException{
    "TevloEngine.Debug::Internal_LogException(System.Exception,TevloEngine.Object)"};
ScriptInternalCallSlotT<decltype(::Debug_CUSTOM_INTERNAL_CALL_DrawLine)> s_Debug_DrawLine{
    "TevloEngine.Debug::INTERNAL_CALL_DrawLine(TevloEngine.Vector3&,TevloEngine.Vector3&,TevloEngine.Color&,System.Single,System.Boolean)"};
ScriptInternalCallSlotT<decltype(::Debug_Get_Custom_PropIsDebugBuild)> s_isDebugBuild{"TevloEngine.Debug::get_isDebugBuild()"};
ScriptInternalCallSlotT<decltype(::Debug_CUSTOM_Break)> s_Break{"TevloEngine.Debug::Break()"};

ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropPlatform)> s_platform{"TevloEngine.Application::get_platform()"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropLoadedLevelName)> s_loadedLevelName{
    "TevloEngine.Application::get_loadedLevelName()"};
ScriptInternalCallSlotT<decltype(::Application_CUSTOM_LoadLevelAsync)> s_LoadLevelAsync{
    "TevloEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropIsPlaying)> s_isPlaying{"TevloEngine.Application::get_isPlaying()"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropIsEditor)> s_isEditor{"TevloEngine.Application::get_isEditor()"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropIsWebPlayer)> s_isWebPlayer{
    "TevloEngine.Application::get_isWebPlayer()"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropPersistentDataPath)> s_persistentDataPath{
    "TevloEngine.Application::get_persistentDataPath()"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropTevloVersion)> s_tevloVersion{
    "TevloEngine.Application::get_tevloVersion()"};
ScriptInternalCallSlotT<decltype(::Application_Set_Custom_PropTargetFrameRate)> s_targetFrameRate{
    "TevloEngine.Application::set_targetFrameRate(System.Int32)"};
ScriptInternalCallSlotT<decltype(::Application_Get_Custom_PropInternetReachability)> s_internetReachability{
    "TevloEngine.Application::get_internetReachability()"};
ScriptInternalCallSlotT<decltype(::Application_CUSTOM_SetLogCallbackDefined)> s_SetLogCallbackDefined{
    "TevloEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)"};
ScriptInternalCallSlotT<decltype(::Application_CUSTOM_ReplyToUserAuthorizationRequest)> s_ReplyToUserAuthorizationRequest{
    "TevloEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)"};
ScriptInternalCallSlotT<decltype(::Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)>
    s_GetUserAuthorizationRequestMode_Internal{"TevloEngine.Application::GetUserAuthorizationRequestMode_Internal()"};
ScriptInternalCallSlotT<decltype(::Application_CUSTOM_CaptureScreenshot)> s_CaptureScreenshot{
    "TevloEngine.Application::CaptureScreenshot(System.String,System.Int32)"};

ScriptInternalCallSlotT<decltype(::Screen_Get_Custom_PropWidth)> s_width{"TevloEngine.Screen::get_width()"};
ScriptInternalCallSlotT<decltype(::Screen_Get_Custom_PropHeight)> s_height{"TevloEngine.Screen::get_height()"};
ScriptInternalCallSlotT<decltype(::Screen_Get_Custom_PropDpi)> s_dpi{"TevloEngine.Screen::get_dpi()"};
ScriptInternalCallSlotT<int32_t()> s_vSyncCount{
    "TevloEngine.QualitySettings::get_vSyncCount()"};

ScriptInternalCallSlotT<decltype(::Gizmos_CUSTOM_INTERNAL_CALL_DrawLine)> s_Gizmos_DrawLine{
    "TevloEngine.Gizmos::INTERNAL_CALL_DrawLine(TevloEngine.Vector3&,TevloEngine.Vector3&)"};
ScriptInternalCallSlotT<decltype(::Gizmos_CUSTOM_INTERNAL_set_color)> s_Gizmos_set_color{
    "TevloEngine.Gizmos::INTERNAL_set_color(TevloEngine.Color&)"};

ScriptInternalCallSlot* const kSlots[] = {&s_Internal_Log, &s_Internal_LogException, &s_Debug_DrawLine, &s_isDebugBuild,
    &s_Break, &s_platform, &s_loadedLevelName, &s_LoadLevelAsync, &s_isPlaying, &s_isEditor, &s_isWebPlayer,
    &s_persistentDataPath, &s_tevloVersion, &s_targetFrameRate, &s_internetReachability, &s_SetLogCallbackDefined,
    &s_ReplyToUserAuthorizationRequest, &s_GetUserAuthorizationRequestMode_Internal, &s_CaptureScreenshot, &s_width, &s_height, &s_dpi, &s_Gizmos_DrawLine, &s_Gizmos_set_color};

// The message's ToString text; a string is its own text.
ScriptString* TextOf(ScriptObject* message)
{
    ScriptNullCheck(message);
    if (message->klass == ScriptGetCorlib().stringClass)
        return static_cast<ScriptString*>(message);
    return static_cast<ScriptString*>(ScriptTypeInvokeMember(message->klass, "ToString",
        kScriptBindingInvokeMethod | kScriptBindingPublic | kScriptBindingInstance, message, nullptr));
}
ScriptString* TextOrNull(ScriptObject* message) { return message != nullptr ? TextOf(message) : ScriptStringNew("Null"); }

std::string Utf8(const ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

std::string FormattedFrames(ScriptStackTraceObject* trace)
{
    std::vector<const ScriptMethod*> methods;
    const int32_t count = ScriptStackTraceGetFrameCount(trace);
    methods.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (ScriptStackFrameObject* frame = ScriptStackTraceGetFrame(trace, i))
            methods.push_back(ScriptMethodInfoGetMethod(frame->method));
    return FormatScriptStackFrames(methods.data(), int(methods.size()));
}

// The frames of the calling script code: the utility's own frame (present
// when it was invoked as a method) is not part of it.
std::string CallerStackTrace(const ScriptMethod* self)
{
    constexpr int kCapacity = 256;
    const ScriptMethod* frames[kCapacity];
    const int count = ScriptGetStackFrames(frames, kCapacity, 0);
    int own = 0;
    while (own < count && frames[own] == self)
        ++own;
    return FormattedFrames(ScriptNullCheck(ScriptStackTraceNew(own)));
}

bool IsBlank(const ScriptString* s)
{
    if (s == nullptr)
        return true;
    for (char c : Utf8(s))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            return false;
    return true;
}
} // namespace

// ---- LogCallback

void LogCallback::Invoke(ScriptString* condition, ScriptString* stackTrace, LogType type)
{
    void* args[] = {condition, stackTrace, &type};
    ScriptDelegateInvoke(this, args);
}

// ---- Debug

void Debug::Internal_Log(int32_t level, ScriptString* msg, Object* obj) { s_Internal_Log(level, msg, obj); }
void Debug::Internal_LogException(ScriptExceptionObject* exception, Object* obj) { s_Internal_LogException(exception, obj); }
void Debug::Log(ScriptObject* message) { Internal_Log(0, TextOrNull(message), nullptr); }
void Debug::LogContext(ScriptObject* message, Object* context) { Internal_Log(0, TextOrNull(message), context); }
void Debug::LogWarning(ScriptObject* message) { Internal_Log(1, TextOf(message), nullptr); }
void Debug::LogWarningContext(ScriptObject* message, Object* context) { Internal_Log(1, TextOf(message), context); }
void Debug::LogError(ScriptObject* message) { Internal_Log(2, TextOrNull(message), nullptr); }
void Debug::LogErrorContext(ScriptObject* message, Object* context) { Internal_Log(2, TextOf(message), context); }
void Debug::LogException(ScriptExceptionObject* exception) { Internal_LogException(exception, nullptr); }
void Debug::LogExceptionContext(ScriptExceptionObject* exception, Object* context) { Internal_LogException(exception, context); }
void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration) { INTERNAL_CALL_DrawLine(&start, &end, &color, duration, true); }
void Debug::DrawLineWhite(Vector3 start, Vector3 end) { DrawLine(start, end, Color{1, 1, 1, 1}, 0.0f); }
void Debug::INTERNAL_CALL_DrawLine(Vector3* start, Vector3* end, Color* color, float duration, bool depthTest)
{
    s_Debug_DrawLine(start, end, color, duration, depthTest);
}
bool Debug::get_isDebugBuild() { return s_isDebugBuild(); }
void Debug::Break() { s_Break(); }

// ---- Application

RuntimePlatform Application::get_platform() { return RuntimePlatform(s_platform()); }
ScriptString* Application::get_loadedLevelName() { return s_loadedLevelName(); }
void Application::LoadLevel(ScriptString* name) { LoadLevelAsync(name, -1, false, true); }
AsyncOperation* Application::LoadLevelAsync(ScriptString* monoLevelName, int32_t index, bool additive, bool mustCompleteNextFrame)
{
    return static_cast<AsyncOperation*>(s_LoadLevelAsync(monoLevelName, index, additive, mustCompleteNextFrame));
}
bool Application::get_isPlaying() { return s_isPlaying(); }
bool Application::get_isEditor() { return s_isEditor(); }
bool Application::get_isWebPlayer() { return s_isWebPlayer(); }
ScriptString* Application::get_persistentDataPath() { return s_persistentDataPath(); }
ScriptString* Application::get_tevloVersion() { return s_tevloVersion(); }
void Application::set_targetFrameRate(int32_t value) { s_targetFrameRate(value); }
NetworkReachability Application::get_internetReachability() { return NetworkReachability(s_internetReachability()); }

void Application::RegisterLogCallback(LogCallback* handler)
{
    std::atomic_ref<LogCallback*>(s_LogCallback).store(handler, std::memory_order_seq_cst);
    SetLogCallbackDefined(handler != nullptr, false);
}

void Application::SetLogCallbackDefined(bool defined, bool threaded) { s_SetLogCallbackDefined(defined, threaded); }

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember) { s_ReplyToUserAuthorizationRequest(reply, remember); }
UserAuthorization Application::GetUserAuthorizationRequestMode() { return UserAuthorization(GetUserAuthorizationRequestMode_Internal()); }
int32_t Application::GetUserAuthorizationRequestMode_Internal() { return s_GetUserAuthorizationRequestMode_Internal(); }

void Application::CallLogCallback(ScriptString* logString, ScriptString* stackTrace, LogType type)
{
    if (LogCallback* callback = std::atomic_ref<LogCallback*>(s_LogCallback).load(std::memory_order_seq_cst))
        callback->Invoke(logString, stackTrace, type);
}

void Application::CaptureScreenshot(ScriptString* filename, int32_t superSize) { s_CaptureScreenshot(filename, superSize); }

// ---- StackTraceUtility

void StackTraceUtility::SetProjectFolder(ScriptString* folder) { projectFolder = folder; }

ScriptString* StackTraceUtility::ExtractStackTrace()
{
    return ScriptStringNew(CallerStackTrace(ScriptMethodSlot<&StackTraceUtility::ExtractStackTrace>::method).c_str());
}

ScriptString* StackTraceUtility::ExtractFormattedStackTrace(ScriptStackTraceObject* stackTrace)
{
    return ScriptStringNew(FormattedFrames(ScriptNullCheck(stackTrace)).c_str());
}

bool StackTraceUtility::IsSystemStacktraceType(ScriptObject* name)
{
    auto* text = static_cast<ScriptString*>(ScriptCastChecked(name, ScriptGetCorlib().stringClass));
    return IsSystemStacktraceText(Utf8(ScriptNullCheck(text)));
}

ScriptString* StackTraceUtility::ExtractStringFromException(ScriptObject* exception)
{
    ScriptString* message = nullptr;
    ScriptString* stackTrace = nullptr;
    ExtractStringFromExceptionInternal(exception, &message, &stackTrace);
    return ScriptStringNew((Utf8(message) + "\n" + Utf8(stackTrace)).c_str());
}

void StackTraceUtility::ExtractStringFromExceptionInternal(ScriptObject* exceptiono, ScriptString** message,
    ScriptString** stackTrace)
{
    if (exceptiono == nullptr)
        ScriptRaiseCorlib("System", "ArgumentException", "ExtractStringFromExceptionInternal called with null exception");
    auto* exception = static_cast<ScriptExceptionObject*>(ScriptCastOrNull(exceptiono, ScriptGetCorlib().exceptionClass));
    if (exception == nullptr)
        ScriptRaiseCorlib("System", "ArgumentException",
            "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception");
    std::string trace;
    std::string lastMessage;
    // Bounded, since a chain of inner exceptions may loop back on itself.
    int depth = 0;
    for (ScriptExceptionObject* e = exception; e != nullptr && depth < 1024; e = e->_innerException, ++depth)
    {
        const std::string own = Utf8(e->_stackTraceString);
        trace = trace.empty() ? own : own + "\n" + trace;
        std::string name = e->klass->name.c_str();
        if (!IsBlank(e->_message))
            name += ": " + Utf8(e->_message);
        lastMessage = name;
        if (e->_innerException != nullptr)
            trace = "Rethrow as " + name + "\n" + trace;
    }
    std::string text = trace + "\n" +
        CallerStackTrace(ScriptMethodSlot<&StackTraceUtility::ExtractStringFromExceptionInternal>::method);
    *ScriptNullCheck(message) = ScriptStringNew(lastMessage.c_str());
    *ScriptNullCheck(stackTrace) = ScriptStringNew(text.c_str());
}

ScriptString* StackTraceUtility::PostprocessStacktrace(ScriptString* oldString, bool stripEngineInternalInformation)
{
    if (oldString == nullptr)
        return ScriptStringNew("");
    return ScriptStringNew(
        PostprocessStacktraceText(Utf8(oldString), stripEngineInternalInformation, projectFolder ? Utf8(projectFolder) : "").c_str());
}

// ---- Screen and Gizmos

int32_t Screen::get_width() { return s_width(); }
int32_t Screen::get_height() { return s_height(); }
float Screen::get_dpi() { return s_dpi(); }
int32_t QualitySettings::get_vSyncCount() { return s_vSyncCount(); }

void Gizmos::DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(&from, &to); }
void Gizmos::set_color(Color value) { INTERNAL_set_color(&value); }
void Gizmos::INTERNAL_CALL_DrawLine(Vector3* from, Vector3* to) { s_Gizmos_DrawLine(from, to); }
void Gizmos::INTERNAL_set_color(Color* value) { s_Gizmos_set_color(value); }

void RegisterApplicationScriptClasses(ScriptImage* image)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    ScriptRegisterEnum<LogType>(image, ns, "LogType",
        {{"Error", LogType::Error}, {"Assert", LogType::Assert}, {"Warning", LogType::Warning}, {"Log", LogType::Log},
            {"Exception", LogType::Exception}});
    using P = RuntimePlatform;
    ScriptRegisterEnum<P>(image, ns, "RuntimePlatform",
        {{"OSXEditor", P::OSXEditor}, {"OSXPlayer", P::OSXPlayer}, {"WindowsPlayer", P::WindowsPlayer}, {"OSXWebPlayer", P::OSXWebPlayer},
            {"OSXDashboardPlayer", P::OSXDashboardPlayer}, {"WindowsWebPlayer", P::WindowsWebPlayer}, {"WindowsEditor", P::WindowsEditor},
            {"IPhonePlayer", P::IPhonePlayer}, {"PS3", P::PS3}, {"XBOX360", P::XBOX360}, {"Android", P::Android}, {"NaCl", P::NaCl},
            {"LinuxPlayer", P::LinuxPlayer}, {"FlashPlayer", P::FlashPlayer}, {"MetroPlayerX86", P::MetroPlayerX86},
            {"MetroPlayerX64", P::MetroPlayerX64}, {"MetroPlayerARM", P::MetroPlayerARM}, {"WP8Player", P::WP8Player},
            {"BB10Player", P::BB10Player}, {"BlackBerryPlayer", P::BlackBerryPlayer}, {"TizenPlayer", P::TizenPlayer}, {"PSP2", P::PSP2},
            {"PS4", P::PS4}, {"PSMPlayer", P::PSMPlayer}, {"XboxOne", P::XboxOne}, {"SamsungTVPlayer", P::SamsungTVPlayer}});
    ScriptRegisterEnum<NetworkReachability>(image, ns, "NetworkReachability",
        {{"NotReachable", NetworkReachability::NotReachable},
            {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
            {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}});
    ScriptRegisterEnum<UserAuthorization>(image, ns, "UserAuthorization",
        {{"WebCam", UserAuthorization::WebCam}, {"Microphone", UserAuthorization::Microphone}});
    ScriptClassBuilder<LogCallback>(image, ns, "Application/LogCallback", corlib.multicastDelegateClass, kSealed)
        .Method<&LogCallback::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<Debug>(image, ns, "Debug", corlib.objectClass, kSealed)
        .Method<&Debug::Internal_Log>("Internal_Log", kScriptMethodPrivate)
        .Method<&Debug::Internal_LogException>("Internal_LogException", kScriptMethodPrivate)
        .Method<&Debug::Log>("Log")
        .Method<&Debug::LogContext>("Log")
        .Method<&Debug::LogWarning>("LogWarning")
        .Method<&Debug::LogWarningContext>("LogWarning")
        .Method<&Debug::LogError>("LogError")
        .Method<&Debug::LogErrorContext>("LogError")
        .Method<&Debug::LogException>("LogException")
        .Method<&Debug::LogExceptionContext>("LogException")
        .Method<&Debug::DrawLine>("DrawLine")
        .MethodRecord(DefaultValueRecord("0.0f"), 3)
        .Method<&Debug::DrawLineWhite>("DrawLine")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Debug::INTERNAL_CALL_DrawLine>("INTERNAL_CALL_DrawLine", kScriptMethodPrivate)
        .Method<&Debug::get_isDebugBuild>("get_isDebugBuild")
        .Method<&Debug::Break>("Break");
    ScriptClassBuilder<Application>(image, ns, "Application", corlib.objectClass, kSealed)
        .StaticField("s_LogCallback", &Application::s_LogCallback, kPrivateStatic)
        .Method<&Application::get_platform>("get_platform")
        .Method<&Application::get_loadedLevelName>("get_loadedLevelName")
        .Method<&Application::LoadLevel>("LoadLevel")
        .Method<&Application::LoadLevelAsync>("LoadLevelAsync", kScriptMethodPrivate)
        .Method<&Application::get_isPlaying>("get_isPlaying")
        .Method<&Application::get_isEditor>("get_isEditor")
        .Method<&Application::get_isWebPlayer>("get_isWebPlayer")
        .Method<&Application::get_persistentDataPath>("get_persistentDataPath")
        .Method<&Application::get_tevloVersion>("get_tevloVersion")
        .Method<&Application::set_targetFrameRate>("set_targetFrameRate")
        .Method<&Application::get_internetReachability>("get_internetReachability")
        .Method<&Application::RegisterLogCallback>("RegisterLogCallback")
        .Method<&Application::SetLogCallbackDefined>("SetLogCallbackDefined", kScriptMethodPrivate)
        .Method<&Application::CallLogCallback>("CallLogCallback", kScriptMethodPrivate)
        .Method<&Application::CaptureScreenshot>("CaptureScreenshot")
        .MethodRecord(DefaultValueRecord("0"), 1)
        .Method<&Application::CaptureScreenshotDefault>("CaptureScreenshot")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Application::ReplyToUserAuthorizationRequest>("ReplyToUserAuthorizationRequest")
        .MethodRecord(DefaultValueRecord("false"), 1)
        .Method<&Application::ReplyToUserAuthorizationRequestDefault>("ReplyToUserAuthorizationRequest")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&Application::GetUserAuthorizationRequestMode>("GetUserAuthorizationRequestMode")
        .Method<&Application::GetUserAuthorizationRequestMode_Internal>("GetUserAuthorizationRequestMode_Internal",
            kScriptMethodPrivate);
    ScriptClassBuilder<StackTraceUtility>(image, ns, "StackTraceUtility", corlib.objectClass, kSealed)
        .StaticField("projectFolder", &StackTraceUtility::projectFolder, kPrivateStatic)
        .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder")
        .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
        .Method<&StackTraceUtility::ExtractFormattedStackTrace>("ExtractFormattedStackTrace")
        .Method<&StackTraceUtility::IsSystemStacktraceType>("IsSystemStacktraceType", kScriptMethodPrivate)
        .Method<&StackTraceUtility::ExtractStringFromException>("ExtractStringFromException")
        .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
        .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace");
    ScriptClassBuilder<Screen>(image, ns, "Screen", corlib.objectClass, kSealed)
        .Method<&Screen::get_width>("get_width")
        .Method<&Screen::get_height>("get_height")
        .Method<&Screen::get_dpi>("get_dpi");
    ScriptClassBuilder<QualitySettings>(image, ns, "QualitySettings", corlib.objectClass, kSealed)
        .Method<&QualitySettings::get_vSyncCount>("get_vSyncCount");
    ScriptClassBuilder<Gizmos>(image, ns, "Gizmos", corlib.objectClass, kSealed)
        .Method<&Gizmos::DrawLine>("DrawLine")
        .Method<&Gizmos::set_color>("set_color")
        .Method<&Gizmos::INTERNAL_CALL_DrawLine>("INTERNAL_CALL_DrawLine", kScriptMethodPrivate)
        .Method<&Gizmos::INTERNAL_set_color>("INTERNAL_set_color", kScriptMethodPrivate);
}

ScriptInternalCallSlot* const* GetApplicationApiInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
