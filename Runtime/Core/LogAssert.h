#pragma once
#include <cstdarg>
#include <string>

// Log types shared with the script API. The console printers use
// kLogTypeConsole for plain output that is not a log entry.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeConsole = 5,
};

// Mode bits given to LogMessage. The logging core reads them only through the
// type and printer masks in LogAssert.cpp.
enum LogMode : int
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeScriptingWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeMayIgnoreLineNumber = 0x4000,
    kLogModeReportBug = 0x8000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeGraphCompileError = 0x100000,
};

LogType LogModeToLogType(int mode);
// Which console printer a mode goes through (one of the LogType values 0..3).
LogType LogModeToPrinterType(int mode);

// The one entry point for errors, warnings, asserts and logs of native code.
void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);
void PrintLogMessage(const char* message, const std::string& strippedStackTrace, const std::string& stackTrace,
    int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

using LogCallback = void (*)(const std::string& condition, const std::string& stackTrace, int type);
void SetLogCallback(LogCallback callback, bool threaded);

using LogMessagePreprocessor = void (*)(const std::string& message, std::string& strippedStackTrace, std::string& stackTrace,
    int errorNumber, std::string& file, int& line, int mode, int instanceID);
void SetLogMessagePreprocessor(LogMessagePreprocessor hook);

// Returns 1 to let the console output happen as well; anything else means the
// hook handled the text.
using ConsolePrintIntercept = int (*)(int type, const char* format, va_list args);
void SetConsolePrintIntercept(ConsolePrintIntercept hook);

using LogListener = void (*)(int type, const char* format, va_list args);
void AddLogListener(LogListener listener);
void RemoveLogListener(LogListener listener);
void CleanupLogListeners();
void NotifyLogListeners(int type, const char* format, ...);

using FinalLogHook = void (*)(const char* text, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);
void SetFinalLogHook(FinalLogHook hook);

int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsoleVPrintf(int type, const char* format, va_list args);
int ConsolePrintfError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintfAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintfWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintfLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a long text line by line; -1 means lines of at most 1023 characters.
void ConsolePrintLines(const char* text, int maxLineLength = -1);

inline const char* LogText(const char* s) { return s; }
inline const char* LogText(const std::string& s) { return s.c_str(); }

// Most call sites pass an empty file name and their own line.
#define ErrorString(msg) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeError, 0, 0)
#define ErrorStringObject(msg, instanceID) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeError, (instanceID), 0)
#define WarningString(msg) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeScriptingWarning, 0, 0)
#define WarningStringObject(msg, instanceID) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeScriptingWarning, (instanceID), 0)
#define LogString(msg) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeLog, 0, 0)
#define LogStringObject(msg, instanceID) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeLog, (instanceID), 0)
#define AssertString(msg) LogMessage(LogText(msg), 0, "", __LINE__, kLogModeAssert, 0, 0)
