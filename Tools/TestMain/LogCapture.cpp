#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Core/LogAssert.h"
#include <cstdio>
#include <mutex>

namespace
{
std::mutex g_CaptureMutex;
std::vector<LogCapture::Entry> g_Entries;

int CaptureHook(int type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Entries.push_back({type, std::move(text)});
    return 0;
}
}

LogCapture::LogCapture()
{
    Clear();
    SetConsolePrintIntercept(CaptureHook);
}

LogCapture::~LogCapture()
{
    SetConsolePrintIntercept(nullptr);
}

const std::vector<LogCapture::Entry>& LogCapture::Entries() const
{
    return g_Entries;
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
    return AllText().find(fragment) != std::string::npos;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Entries.clear();
}
