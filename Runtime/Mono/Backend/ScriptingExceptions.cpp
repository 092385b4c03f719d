/*
 * Turns native errors into managed exceptions and managed exceptions into log text. The raising
 * functions build an exception object from a class name and a message and throw it into script
 * code. The logging half finds the engine's stack-trace class by name, calls its methods through
 * the runtime and carries on with less when a method is not found. LogScriptingException runs the
 * extraction, which runs the postprocessing, and then prints the filled record. The state kept
 * between calls is one flag in ScriptingPostprocessStacktrace, which records that the project
 * folder was handed over.
 */
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include <cstdarg>
#include <cstdio>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"

namespace
{
// Common end of the raise functions that take a format. It leaves by ScriptRaise, so nothing
// placed after a call to it runs.
[[noreturn]] void RaiseIn(ScriptImage* image, const char* nameSpace, const char* className, const char* format, va_list args)
{
    char buffer[kScriptingExceptionMessageBufferSize];
    // A null format is treated as an empty one, because vsnprintf needs a real string. The buffer
    // is always terminated, so at most 5119 characters of the message survive.
    vsnprintf(buffer, sizeof(buffer), format ? format : "", args);
    ScriptObject* exception = ScriptExceptionNew(image, nameSpace, className, buffer);
    // A class that cannot be created falls back to System.Exception with the same text, so the
    // script still sees the error: a request for System.NoSuchException with "x" arrives as
    // System.Exception "x".
    if (exception == nullptr)
        exception = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", buffer);
    ScriptRaise(exception);
}

ScriptClass* StackTraceUtility()
{
    // Looked up again on each call and not cached, because traces may be needed before the engine
    // image is there; the result is null until then.
    return FindScriptingClass("TevloEngine.dll", "TevloEngine", "StackTraceUtility");
}

std::string CoreString(ScriptString* s) { return ScriptingStringToCoreString(s); }
} // namespace

void RaiseManagedExceptionFormatted(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseIn(ScriptGetCorlibImage(), nameSpace, className, format, args);
}

void RaiseTevloException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseIn(GetEngineScriptingImage(), "TevloEngine", "TevloException", format, args);
}

void RaiseNullExceptionFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseIn(ScriptGetCorlibImage(), "System", "NullReferenceException", format, args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseIn(ScriptGetCorlibImage(), "System", "ArgumentException", format, args);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseIn(ScriptGetCorlibImage(), "System.Security", "SecurityException", format, args);
}

// The object is not looked at, and the message is empty, unlike the "(null)" that
// ScriptingNullCheck gives.
void RaiseNullException(ScriptingObjectPtr)
{
    ScriptRaise(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "NullReferenceException", ""));
}

// ---- Stack traces

void ScriptingPostprocessStacktrace(const char* trace, std::string& processed)
{
    ScriptClass* utility = StackTraceUtility();
    // Once, before the first postprocessing; a trace postprocessed before the
    // engine's utility is loaded does not use up the call.
    static bool s_ProjectFolderSet = false;
    if (!s_ProjectFolderSet && utility != nullptr)
    {
        // Set before the invoke on purpose: if SetProjectFolder throws, logging that exception
        // comes back into this function, and the flag keeps it from entering this block again.
        s_ProjectFolderSet = true;
        if (ScriptMethod* set = ScriptingClassFindMethod(utility, "SetProjectFolder", 1, 0))
        {
            void* args[] = {ScriptStringNew("KESTRUNTOBEIMPLEMENTED")};
            ScriptObject* exception = nullptr;
            ScriptRuntimeInvoke(set, nullptr, args, &exception);
            if (exception)
                LogScriptingException(exception, 0);
        }
    }
    // A null utility gives a null method here, so one test below covers both a missing class and a
    // missing method.
    ScriptMethod* post = ScriptingClassFindMethod(utility, "PostprocessStacktrace", 2, 0);
    if (post == nullptr)
    {
        // Without the engine's utility the raw trace is the best text there is.
        processed = trace ? trace : "";
        return;
    }
    bool strip = true;
    // The runtime takes references as they are and value types by address, hence the string itself
    // but a pointer to strip.
    void* args[] = {ScriptStringNew(trace ? trace : ""), &strip};
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(post, nullptr, args, &exception);
    // After a throw, processed keeps what the caller had in it. LogScriptingException is not used
    // here because it would postprocess the new exception's trace and could fail the same way
    // without end.
    if (exception)
        ConsolePrintf("Failed to postprocess stacktrace\n");
    else
        processed = CoreString(static_cast<ScriptString*>(result));
}

void ExtractScriptingStacktraceForLog(const std::string& condition, std::string& processedStackTrace, std::string& stackTrace,
    int errorNumber, std::string& file, int& line, int mode, int instanceID)
{
    // Any one of these conditions ends the call with both trace strings exactly as the caller
    // passed them.
    if (!CurrentThreadIsMainThread() || ScriptThreadCurrent() == nullptr || (mode & kLogModeDontExtractStacktrace))
        return;
    ScriptMethod* extract = ScriptingClassFindMethod(StackTraceUtility(), "ExtractStackTrace", 0, 0);
    if (extract == nullptr)
        return;
    ScriptObject* exception = nullptr;
    ScriptObject* result = ScriptRuntimeInvoke(extract, nullptr, nullptr, &exception);
    if (exception)
    {
        // Goes straight to the console: this code runs while a log message is being prepared, and
        // a new log entry could lead back here.
        ConsolePrintf("Failed to extract kestrun stacktrace from Log message\n");
        return;
    }
    stackTrace = CoreString(static_cast<ScriptString*>(result));
    // "%s\n[%s line %d]", built without a fixed buffer: a deep trace is never cut.
    if (!stackTrace.empty() && !(mode & kLogModeMayIgnoreLineNumber))
        stackTrace += "\n[" + file + " line " + std::to_string(line) + "]";
    ScriptingPostprocessStacktrace(stackTrace.c_str(), processedStackTrace);
}

void ExtractScriptingExceptionInfo(ScriptingObjectPtr exception, ScriptingExceptionInfo& info)
{
    // Clears a reused record first. A null exception therefore leaves empty texts, the placeholder
    // file and line -1.
    info = ScriptingExceptionInfo();
    info.file = "currently not available on kestrun";
    info.line = -1;
    if (exception == nullptr)
        return;
    std::string rawTrace;
    if (ScriptMethod* extract = ScriptingClassFindMethod(StackTraceUtility(), "ExtractStringFromExceptionInternal", 3, 0))
    {
        ScriptString* message = nullptr;
        ScriptString* trace = nullptr;
        // message and trace are out parameters, so the array carries the addresses of the two
        // locals and the script method writes its strings through them.
        void* args[] = {exception, &message, &trace};
        ScriptObject* thrown = nullptr;
        ScriptRuntimeInvoke(extract, nullptr, args, &thrown);
        if (thrown)
        {
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                thrown->klass->name.c_str() + "' was thrown while processing the stack trace)");
            // The message and both traces stay empty on this path, yet LogScriptingException still
            // prints the record.
            return;
        }
        info.message = CoreString(message);
        rawTrace = CoreString(trace);
    }
    else
    {
        // Until the engine's utility exists: "Class: message" and the
        // runtime's own trace.
        std::string message = ScriptExceptionGetMessage(exception).c_str();
        // The class name stands alone when there is no message; otherwise
        // "System.ArgumentException" and "refused 7" join to "System.ArgumentException: refused
        // 7".
        info.message = exception->klass->fullName.c_str();
        if (!message.empty())
            info.message += ": " + message;
        rawTrace = ScriptExceptionGetStackTrace(exception).c_str();
    }
    ScriptingPostprocessStacktrace(rawTrace.c_str(), info.processedStackTrace);
    info.stackTrace = rawTrace;
}

void LogScriptingException(ScriptingObjectPtr exception, int instanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    if (prefix != nullptr && prefix[0] != 0)
        info.message.insert(0, prefix);
    // Typed as an exception, printed through the log printer.
    PrintLogMessage(info.message.c_str(), info.processedStackTrace, info.stackTrace, info.errorNumber, info.file.c_str(),
        info.line, kLogModeScriptingException | kLogModeScriptingError | kLogModeLog, instanceID, 0);
}
