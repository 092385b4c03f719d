/*
 * Two plain callbacks receive log messages and console prints and append them to separate lists
 * shared by the whole process. A LogCapture object holds no data itself: its constructor empties
 * the lists and installs the callbacks, and its destructor removes them. Because of that, captures
 * must not overlap in time. One mutex guards both lists, and readers get copies.
 */
#include "Tools/TestMain/LogCapture.h"
#include <cstdio>
#include <mutex>
#include "Runtime/Core/LogAssert.h"

namespace
{
std::mutex g_CaptureMutex;
std::vector<LogCapture::Entry> g_Entries;
std::vector<LogCapture::LogEntry> g_Messages;

int CaptureConsole(int type, const char* format, va_list args)
{
    // Measuring the length uses up a va_list, so that pass works on a copy and leaves args for the
    // real formatting.
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error gives a negative length, which is recorded as an empty text.
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    // The lock is taken after formatting, so threads wait only for the append.
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Entries.push_back({type, std::move(text)});
    return 0;
}

void CaptureMessage(const char* text, int, const char* file, int line, int mode, int instanceID, int)
{
    // The hook receives the message, a line feed and the stripped stack trace.
    std::string message(text);
    // One line feed at most is removed: "a\n\n" is kept as "a\n".
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    // The values follow the field order of LogEntry, and a null file becomes an empty string.
    g_Messages.push_back({std::move(message), line, mode, instanceID, file != nullptr ? file : ""});
}
}

LogCapture::LogCapture()
{
    // Clearing comes before the hooks are set, so nothing logged through them is lost.
    Clear();
    SetFinalLogHook(CaptureMessage);
    SetConsolePrintIntercept(CaptureConsole);
}

LogCapture::~LogCapture()
{
    SetConsolePrintIntercept(nullptr);
    SetFinalLogHook(nullptr);
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    return g_Entries;
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    std::vector<std::string> texts;
    for (const LogEntry& m : g_Messages)
        texts.push_back(m.text);
    return texts;
}

std::vector<LogCapture::LogEntry> LogCapture::LogEntries() const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    return g_Messages;
}

size_t LogCapture::Count() const
{
    // Console prints are not counted.
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    return g_Messages.size();
}

std::string LogCapture::AllText() const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    std::string all;
    for (const Entry& e : g_Entries)
        all += e.text;
    return all;
}

bool LogCapture::Contains(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    for (const LogEntry& m : g_Messages)
    {
        if (m.text.find(fragment) != std::string::npos)
            return true;
    }
    // Prints are searched one by one, so "bc" is not found across the prints "ab" and "cd", though
    // AllText() would contain it.
    for (const Entry& e : g_Entries)
    {
        if (e.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> LogCapture::Take()
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    std::vector<std::string> taken;
    for (LogEntry& m : g_Messages)
        taken.push_back(std::move(m.text));
    // Both lists are emptied under the lock that covered the reading, so no message can slip in
    // between and vanish. The console prints are dropped without being returned.
    g_Messages.clear();
    g_Entries.clear();
    return taken;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Entries.clear();
    g_Messages.clear();
}
