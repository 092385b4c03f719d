// Members of TevloEngine.Debug, Application, StackTraceUtility, Screen and
// Gizmos, and their registration.
#include "ScriptApi/Player/ApplicationApi.h"
#include <atomic>
#include <vector>
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/StackTraceText.h"

namespace TevloEngine
{
namespace
{
// The message's ToString text; a string is its own text.
ScriptString* TextOf(ScriptObject* message)
{
    // The check has to come first because the next line reads the object's class. Callers that
    // accept a null message go through TextOrNull instead.
    ScriptNullCheck(message);
    // A string is handed back as the same object, with no copy and no script call.
    if (message->klass == ScriptGetCorlib().stringClass)
        return static_cast<ScriptString*>(message);
    // ToString is looked up by name on the object's runtime class, so a script class's own
    // override is the one that runs. The trailing null means no arguments.
    return static_cast<ScriptString*>(ScriptTypeInvokeMember(message->klass, "ToString",
        kScriptBindingInvokeMethod | kScriptBindingPublic | kScriptBindingInstance, message, nullptr));
}
// Log, LogContext and LogError use this form, so a null message is logged as the text "Null". The
// other message methods call TextOf directly and therefore need a non-null message.
ScriptString* TextOrNull(ScriptObject* message) { return message != nullptr ? TextOf(message) : ScriptStringNew("Null"); }

// Copies the text into a std::string, which stays valid after the converter's temporary result is
// gone. The copy is made from a C string, so it ends at the first NUL character.
std::string Utf8(const ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

std::string FormattedFrames(ScriptStackTraceObject* trace)
{
    std::vector<const ScriptMethod*> methods;
    const int32_t count = ScriptStackTraceGetFrameCount(trace);
    methods.reserve(size_t(count));
    // Frames that come back null are skipped, so the list can be shorter than count. That is why
    // the formatter below is given methods.size() and not count.
    for (int32_t i = 0; i < count; ++i)
        if (ScriptStackFrameObject* frame = ScriptStackTraceGetFrame(trace, i))
            methods.push_back(ScriptMethodInfoGetMethod(frame->method));
    return FormatScriptStackFrames(methods.data(), int(methods.size()));
}

// The frames of the calling script code: the utility's own frame (present
// when it was invoked as a method) is not part of it.
std::string CallerStackTrace(const ScriptMethod* self)
{
    // The array serves only to count leading frames of self. The trace that gets formatted is
    // taken separately below, so this capacity does not limit its length.
    constexpr int kCapacity = 256;
    const ScriptMethod* frames[kCapacity];
    const int count = ScriptGetStackFrames(frames, kCapacity, 0);
    int own = 0;
    // Counts only the unbroken run of self at the top. Frames {self, A, B} give own = 1, while {A,
    // self, B} give 0 and self stays in, because there it belongs to the caller's history.
    while (own < count && frames[own] == self)
        ++own;
    return FormattedFrames(ScriptNullCheck(ScriptStackTraceNew(own)));
}

// Null and empty strings count as blank, as does text made only of the six ASCII whitespace
// characters. A non-ASCII space is several UTF-8 bytes, none of which match, so it makes the text
// non-blank.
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
    // Objects go into the array as their own pointers, but the enum is a value and goes in by
    // address. That address is of this call's parameter, so it is valid only until Invoke returns.
    void* args[] = {condition, stackTrace, &type};
    ScriptDelegateInvoke(this, args);
}

// ---- Debug

void Debug::Log(ScriptObject* message) { Internal_Log(0, TextOrNull(message), nullptr); }
void Debug::LogContext(ScriptObject* message, Object* context) { Internal_Log(0, TextOrNull(message), context); }
// The leading number passed to Internal_Log sets the kind of message: 0 for the Log pair, 1 for
// the warning pair and 2 for the error pair.
void Debug::LogWarning(ScriptObject* message) { Internal_Log(1, TextOf(message), nullptr); }
void Debug::LogWarningContext(ScriptObject* message, Object* context) { Internal_Log(1, TextOf(message), context); }
void Debug::LogError(ScriptObject* message) { Internal_Log(2, TextOrNull(message), nullptr); }
void Debug::LogErrorContext(ScriptObject* message, Object* context) { Internal_Log(2, TextOf(message), context); }
void Debug::LogException(ScriptExceptionObject* exception) { Internal_LogException(exception, nullptr); }
void Debug::LogExceptionContext(ScriptExceptionObject* exception, Object* context) { Internal_LogException(exception, context); }
// The vectors and the color are passed by address of this call's own copies, so the pointers must
// not be kept after the call returns.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration) { INTERNAL_CALL_DrawLine(&start, &end, &color, duration, true); }
void Debug::DrawLineWhite(Vector3 start, Vector3 end) { DrawLine(start, end, Color{1, 1, 1, 1}, 0.0f); }

// ---- Application

void Application::LoadLevel(ScriptString* name) { LoadLevelAsync(name, -1, false, true); }

// There is a single slot, so a new handler replaces the previous one, and null removes it.
void Application::RegisterLogCallback(LogCallback* handler)
{
    // The field is a plain pointer, so atomic access comes from atomic_ref here and in
    // CallLogCallback. Any further access that can run at the same time must go through atomic_ref
    // too. The store precedes the call below, so the handler is already in place when the callback
    // is reported as defined.
    std::atomic_ref<LogCallback*>(s_LogCallback).store(handler, std::memory_order_seq_cst);
    SetLogCallbackDefined(handler != nullptr, false);
}

UserAuthorization Application::GetUserAuthorizationRequestMode() { return UserAuthorization(GetUserAuthorizationRequestMode_Internal()); }

void Application::CallLogCallback(ScriptString* logString, ScriptString* stackTrace, LogType type)
{
    // The pointer is loaded once and kept in a local. If another thread registers null between the
    // test and the call, this call still uses the handler it tested. With no handler registered,
    // the message is dropped here.
    if (LogCallback* callback = std::atomic_ref<LogCallback*>(s_LogCallback).load(std::memory_order_seq_cst))
        callback->Invoke(logString, stackTrace, type);
}

// ---- StackTraceUtility

void StackTraceUtility::SetProjectFolder(ScriptString* folder) { projectFolder = folder; }

ScriptString* StackTraceUtility::ExtractStackTrace()
{
    // Passing this method's own entry lets CallerStackTrace leave its frame out, so the text
    // begins at the script code that asked for it.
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

// Joins the two results of ExtractStringFromExceptionInternal as the message, a newline, then the
// trace. Null or non-exception arguments are rejected there, before either string is read here.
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
    // Null is tested before the cast, so that a null result from the cast can only mean an object
    // of the wrong type and each case gets its own error text.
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
    // Walks from the outermost exception inwards, putting each inner trace in front of what is
    // already collected. Take outer A with message "x" and trace "a", and inner B with trace "b":
    // the first pass gives "Rethrow as A: x", "a" on separate lines, and the second puts "b" above
    // them.
    for (ScriptExceptionObject* e = exception; e != nullptr && depth < 1024; e = e->_innerException, ++depth)
    {
        const std::string own = Utf8(e->_stackTraceString);
        trace = trace.empty() ? own : own + "\n" + trace;
        // The class name is used without its namespace. A blank message adds nothing, so the
        // result is "Foo" and not "Foo: ".
        std::string name = e->klass->name.c_str();
        if (!IsBlank(e->_message))
            name += ": " + Utf8(e->_message);
        // Overwritten on each pass, so the message handed back is that of the innermost exception
        // reached.
        lastMessage = name;
        if (e->_innerException != nullptr)
            trace = "Rethrow as " + name + "\n" + trace;
    }
    // The stack at the point of this call is appended after the exceptions' own traces, without
    // this method's leading frame.
    std::string text = trace + "\n" +
        CallerStackTrace(ScriptMethodSlot<&StackTraceUtility::ExtractStringFromExceptionInternal>::method);
    *ScriptNullCheck(message) = ScriptStringNew(lastMessage.c_str());
    *ScriptNullCheck(stackTrace) = ScriptStringNew(text.c_str());
}

ScriptString* StackTraceUtility::PostprocessStacktrace(ScriptString* oldString, bool stripEngineInternalInformation)
{
    // Null input returns before the project folder is looked at, so it gives an empty string even
    // when no folder has been set.
    if (oldString == nullptr)
        return ScriptStringNew("");
    const std::string folder = projectFolder ? Utf8(projectFolder) : "";
    const std::string text = PostprocessStacktraceText(Utf8(oldString), stripEngineInternalInformation, folder);
    // Every line that is kept has had the project folder replaced away; with
    // no folder set yet that replacement is one of an empty text, which the
    // runtime refuses. The engine's own caller sets the folder first.
    if (folder.empty() && !text.empty())
        ScriptRaiseCorlib("System", "ArgumentException", "oldValue is the empty string.");
    return ScriptStringNew(text.c_str());
}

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
    // The returned class is kept because the obsolete record below is attached to one of its
    // fields.
    ScriptClass* platforms = ScriptRegisterEnum<P>(image, ns, "RuntimePlatform",
        {{"OSXEditor", P::OSXEditor}, {"OSXPlayer", P::OSXPlayer}, {"WindowsPlayer", P::WindowsPlayer}, {"OSXWebPlayer", P::OSXWebPlayer},
            {"OSXDashboardPlayer", P::OSXDashboardPlayer}, {"WindowsWebPlayer", P::WindowsWebPlayer}, {"WindowsEditor", P::WindowsEditor},
            {"IPhonePlayer", P::IPhonePlayer}, {"PS3", P::PS3}, {"XBOX360", P::XBOX360}, {"Android", P::Android}, {"NaCl", P::NaCl},
            {"LinuxPlayer", P::LinuxPlayer}, {"FlashPlayer", P::FlashPlayer}, {"MetroPlayerX86", P::MetroPlayerX86},
            {"MetroPlayerX64", P::MetroPlayerX64}, {"MetroPlayerARM", P::MetroPlayerARM}, {"WP8Player", P::WP8Player},
            {"BB10Player", P::BB10Player}, {"BlackBerryPlayer", P::BlackBerryPlayer}, {"TizenPlayer", P::TizenPlayer}, {"PSP2", P::PSP2},
            {"PS4", P::PS4}, {"PSMPlayer", P::PSMPlayer}, {"XboxOne", P::XboxOne}, {"SamsungTVPlayer", P::SamsungTVPlayer}});
    // The field is found by name, so this text must match the entry in the table above.
    AddFieldRecord(platforms, "BB10Player", ObsoleteRecord("Use BlackBerryPlayer instead"));
    ScriptRegisterEnum<NetworkReachability>(image, ns, "NetworkReachability",
        {{"NotReachable", NetworkReachability::NotReachable},
            {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
            {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}});
    ScriptRegisterEnum<UserAuthorization>(image, ns, "UserAuthorization",
        {{"WebCam", UserAuthorization::WebCam}, {"Microphone", UserAuthorization::Microphone}});
    // The asynchronous methods are derived from Invoke, so Invoke has to be on the class first.
    // Building the class inside the argument guarantees that order.
    ScriptDelegateAddAsyncMethodsFromInvoke(
        ScriptClassBuilder<LogCallback>(image, ns, "Application/LogCallback", corlib.multicastDelegateClass, kSealed)
            .Method<&LogCallback::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual));
    ScriptClassBuilder<Debug>(image, ns, "Debug", corlib.objectClass, kSealed) TEVLO_DEBUG_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The field is registered by the address of the C++ static, so script and native code share
    // one storage location.
    ScriptClassBuilder<Application>(image, ns, "Application", corlib.objectClass, kSealed)
        .StaticField("s_LogCallback", &Application::s_LogCallback, kPrivateStatic) TEVLO_APPLICATION_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<StackTraceUtility>(image, ns, "StackTraceUtility", corlib.objectClass, kSealed)
        .StaticField("projectFolder", &StackTraceUtility::projectFolder, kPrivateStatic)
        .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder")
        .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
        .Method<&StackTraceUtility::ExtractFormattedStackTrace>("ExtractFormattedStackTrace")
        .Method<&StackTraceUtility::IsSystemStacktraceType>("IsSystemStacktraceType", kScriptMethodPrivate)
        .Method<&StackTraceUtility::ExtractStringFromException>("ExtractStringFromException")
        .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
        .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace");
    ScriptClassBuilder<Screen>(image, ns, "Screen", corlib.objectClass, kSealed) TEVLO_SCREEN_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The base here is the engine's Object class, read from its slot at this moment, so that class
    // must be registered before this function runs.
    ScriptClassBuilder<QualitySettings>(image, ns, "QualitySettings", ScriptClassSlot<Object>::klass, kSealed)
        TEVLO_QUALITY_SETTINGS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Gizmos>(image, ns, "Gizmos", corlib.objectClass, kSealed) TEVLO_GIZMOS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetApplicationApiInternalCallSlots(size_t& count)
{
    // The group is a local copy and only its pointer is returned, so the slot array itself must
    // outlive this call. The caller may read count entries from it.
    const InternalCallGroup group = GetApplicationBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
