#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// Raising managed exceptions from internal calls: the only way native code
// throws into script code. None of them returns; each ends the internal call.
// Messages are formatted into a 5120-byte buffer; longer ones are cut.
constexpr int kScriptingExceptionMessageBufferSize = 5120;

[[noreturn]] void RaiseManagedExceptionFormatted(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseTevloException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(ScriptingObjectPtr object);

// The value itself; raises System.NullReferenceException "(null)" for null.
template<class T>
inline T ScriptingNullCheck(T value)
{
    if (!value)
        RaiseNullExceptionFormatted("(null)");
    return value;
}

// The record that logging of a script exception prints.
struct ScriptingExceptionInfo
{
    std::string message;
    std::string processedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = -1;
};
void ExtractScriptingExceptionInfo(ScriptingObjectPtr exception, ScriptingExceptionInfo& info);
// Logs a caught script exception against an engine object; a non-empty
// prefix goes in front of the exception's message.
void LogScriptingException(ScriptingObjectPtr exception, int instanceID, const char* prefix = nullptr);

// The log preprocessor that the script manager installs.
void ExtractScriptingStacktraceForLog(const std::string& condition, std::string& processedStackTrace, std::string& stackTrace,
    int errorNumber, std::string& file, int& line, int mode, int instanceID);
void ScriptingPostprocessStacktrace(const char* trace, std::string& processed);
