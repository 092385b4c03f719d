/*
 * Turns a log call into callback, listener, console and hook output, and holds the hooks that can
 * step in on the way. LogMessage may run the preprocessor, then PrintLogMessage passes the message
 * to the log callback, the listeners, a console printer and the final hook, in that order. The
 * console printers funnel into ConsoleVPrintf, where an intercept can take the text before it
 * reaches stdout. Two thread-local flags stop a message logged from inside this path from
 * recursing.
 */
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Process-wide logging state: set on the main thread, read on every message.
std::atomic<LogCallback> g_LogCallback{nullptr};
// When false, the callback runs just for messages logged on the main thread; messages from other
// threads skip it but still reach the other outputs.
std::atomic<bool> g_LogCallbackThreaded{false};
std::atomic<LogMessagePreprocessor> g_Preprocessor{nullptr};
std::atomic<ConsolePrintIntercept> g_ConsoleIntercept{nullptr};
std::atomic<FinalLogHook> g_FinalLogHook{nullptr};
// Null until the first listener is added and again after cleanup, so each user of it tests for
// null first.
std::vector<LogListener>* g_LogListeners = nullptr;

// Set while the thread is inside PrintLogMessage: a message logged from within
// logging (for instance by a log callback) is dropped.
thread_local bool t_InsideLogging = false;
// Set while the thread runs the message preprocessor. The hook runs script
// code, which may log in turn; that message is logged without the hook, so
// the two cannot call each other without end.
thread_local bool t_InsidePreprocessor = false;

FILE* ConsoleStream()
{
    static FILE* stream = stdout;
    return stream;
}

// Works on a copy, so the printer that owns `args` can end its own list whatever is read from the
// copy.
int VPrintWithType(int type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int result = ConsoleVPrintf(type, format, copy);
    va_end(copy);
    return result;
}
}

// A mode can carry several bits, so the order of the tests decides: exception, error, assert,
// warning, then plain log. Mode 0x3 (error and assert) gives kLogTypeError, because the error mask
// is tested before the assert bit.
LogType LogModeToLogType(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Tests in a different order from LogModeToLogType and falls back to error instead of log. Mode
// 0x3 gives kLogTypeAssert here, and mode 0x20000, an exception above, gives kLogTypeError.
LogType LogModeToPrinterType(int mode)
{
    if (mode & 0x404)
        return kLogTypeLog;
    if (mode & 0x280)
        return kLogTypeWarning;
    if (mode & 0x2)
        return kLogTypeAssert;
    return kLogTypeError;
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogMessagePreprocessor preprocessor = g_Preprocessor.load(std::memory_order_acquire);
    if (preprocessor == nullptr || t_InsidePreprocessor)
    {
        // PrintLogMessage takes the traces by reference; one shared empty string spares building
        // two for each message.
        static const std::string empty;
        PrintLogMessage(message, empty, empty, errorNumber, file, line, mode, instanceID, identifier);
        return;
    }

    // The hook may change the file and line and fills the stack traces; changes
    // it makes to the message are not used.
    std::string messageCopy(message);
    // `fileCopy` must live until PrintLogMessage returns, since its characters are passed on as a
    // plain pointer. `line` is changed in place.
    std::string fileCopy(file);
    std::string strippedStackTrace;
    std::string stackTrace;
    t_InsidePreprocessor = true;
    preprocessor(messageCopy, strippedStackTrace, stackTrace, errorNumber, fileCopy, line, mode, instanceID);
    t_InsidePreprocessor = false;
    PrintLogMessage(message, strippedStackTrace, stackTrace, errorNumber, fileCopy.c_str(), line, mode, instanceID, identifier);
}

void PrintLogMessage(const char* message, const std::string& strippedStackTrace, const std::string& stackTrace,
    int errorNumber, const char* file, int line, int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    const LogType type = LogModeToLogType(mode);
    // A nested call returns before touching the flag, which belongs to the outer call. The flag is
    // cleared at the end of the function, so a new early return below must clear it too, or the
    // thread's later messages are dropped.
    if (t_InsideLogging)
        return;
    t_InsideLogging = true;

    LogCallback callback = g_LogCallback.load(std::memory_order_acquire);
    if (callback != nullptr && (g_LogCallbackThreaded.load(std::memory_order_acquire) || CurrentThreadIsMainThread()))
        callback(message, strippedStackTrace, type);

    // The console gets the full stack trace, while the callback above and the final hook below get
    // the stripped one.
    std::string consoleText(message);
    consoleText += '\n';
    consoleText += stackTrace;

    if (errorNumber != 0)
        NotifyLogListeners(type, "%s (Error: %d)\n\n", message, errorNumber);
    else
        NotifyLogListeners(type, "%s\n\n", message);

    int (*printer)(const char*, ...);
    // Chosen by the printer type, not by `type`, so the listeners and the console can see
    // different types for one message.
    switch (LogModeToPrinterType(mode))
    {
        case kLogTypeLog: printer = ConsolePrintfLog; break;
        case kLogTypeWarning: printer = ConsolePrintfWarning; break;
        case kLogTypeAssert: printer = ConsolePrintfAssert; break;
        default: printer = ConsolePrintfError; break;
    }
    if (errorNumber != 0)
        printer("%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText.c_str(), long(errorNumber), file, long(line));
    else
        printer("%s \n(Filename: %s Line: %li)\n\n", consoleText.c_str(), file, long(line));

    if (FinalLogHook hook = g_FinalLogHook.load(std::memory_order_acquire))
    {
        std::string listenerText(message);
        listenerText += '\n';
        listenerText += strippedStackTrace;
        hook(listenerText.c_str(), errorNumber, file, line, mode, instanceID, identifier);
    }

    t_InsideLogging = false;
}

void SetLogCallback(LogCallback callback, bool threaded)
{
    // The flag is stored before the callback, and PrintLogMessage loads them the other way round,
    // so a thread that sees the new callback also sees the flag set with it.
    g_LogCallbackThreaded.store(threaded, std::memory_order_release);
    g_LogCallback.store(callback, std::memory_order_release);
}

void SetLogMessagePreprocessor(LogMessagePreprocessor hook)
{
    g_Preprocessor.store(hook, std::memory_order_release);
}

void SetConsolePrintIntercept(ConsolePrintIntercept hook)
{
    g_ConsoleIntercept.store(hook, std::memory_order_release);
}

void SetFinalLogHook(FinalLogHook hook)
{
    g_FinalLogHook.store(hook, std::memory_order_release);
}

void AddLogListener(LogListener listener)
{
    if (g_LogListeners == nullptr)
        g_LogListeners = new std::vector<LogListener>();
    g_LogListeners->push_back(listener);
}

// Removes the first match and stops, because erasing invalidates the iterator. A listener added
// twice is called twice per message and needs two removals.
void RemoveLogListener(LogListener listener)
{
    if (g_LogListeners == nullptr)
        return;
    for (auto it = g_LogListeners->begin(); it != g_LogListeners->end(); ++it)
    {
        if (*it == listener)
        {
            g_LogListeners->erase(it);
            return;
        }
    }
}

void CleanupLogListeners()
{
    delete g_LogListeners;
    g_LogListeners = nullptr;
}

void NotifyLogListeners(int type, const char* format, ...)
{
    if (g_LogListeners == nullptr)
        return;
    for (LogListener listener : *g_LogListeners)
    {
        // Reading a va_list uses it up, so the arguments are started afresh for each listener.
        va_list args;
        va_start(args, format);
        listener(type, format, args);
        va_end(args);
    }
}

int ConsoleVPrintf(int type, const char* format, va_list args)
{
    if (ConsolePrintIntercept intercept = g_ConsoleIntercept.load(std::memory_order_acquire))
    {
        // The intercept reads a copy because `args` is still needed for vfprintf when it returns
        // 1. Other results go back to the caller as they are and nothing is written.
        va_list copy;
        va_copy(copy, args);
        int handled = intercept(type, format, copy);
        va_end(copy);
        if (handled != 1)
            return handled;
    }
    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return 0;
    int written = vfprintf(stream, format, args);
    // Flushed after each print, so the text does not sit in the stream's buffer if the process
    // dies.
    fflush(stream);
    return written;
}

// Variable arguments cannot be passed on directly, so each printer captures them in a va_list. The
// printers differ just in the type handed to the intercept.
#define TEVLO_CONSOLE_PRINTER(name, type)        \
    int name(const char* format, ...)            \
    {                                            \
        va_list args;                            \
        va_start(args, format);                  \
        int r = VPrintWithType(type, format, args); \
        va_end(args);                            \
        return r;                                \
    }

TEVLO_CONSOLE_PRINTER(ConsolePrintf, kLogTypeConsole)
TEVLO_CONSOLE_PRINTER(ConsolePrintfError, kLogTypeError)
TEVLO_CONSOLE_PRINTER(ConsolePrintfAssert, kLogTypeAssert)
TEVLO_CONSOLE_PRINTER(ConsolePrintfWarning, kLogTypeWarning)
TEVLO_CONSOLE_PRINTER(ConsolePrintfLog, kLogTypeLog)

void ConsolePrintLines(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    // The limit counts bytes, not characters of a multi-byte encoding. A limit of 0 prints
    // nothing; without that return the loop below would never advance.
    const size_t maxLength = maxLineLength < 0 ? 1023 : size_t(maxLineLength);
    if (maxLength == 0)
        return;
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    std::string piece;
    // Each pass prints one piece, ended by a break, the limit or the end of the text. With a limit
    // of 4, "abcdef\n\ngh" prints "abcd", "ef" and "gh": runs of breaks collapse, so blank lines
    // vanish and "\r\n" counts as one break.
    while (*p != '\0')
    {
        const char* start = p;
        while (*p != '\0' && !isBreak(*p) && size_t(p - start) < maxLength)
            ++p;
        if (p != start)
        {
            piece.assign(start, p);
            ConsolePrintf("%s\n", piece.c_str());
        }
        if (isBreak(*p))
        {
            while (isBreak(*p))
                ++p;
        }
    }
}
