/*
 * Routes log entries into the vector of the living capture and mutes the console. The log callback
 * carries no context argument, so it finds the vector through a file-level pointer, which serves
 * one capture at a time.
 */
#include "Runtime/Serialize/Tests/LogCapture.h"
#include <cstdarg>
#include "Runtime/Core/LogAssert.h"

namespace
{
LogCapture* g_Active = nullptr;
std::vector<std::string>* g_Sink = nullptr;

void Collect(const std::string& condition, const std::string&, int)
{
    if (g_Sink != nullptr)
        g_Sink->push_back(condition);
}

int Silence(int, const char*, va_list)
{
    return 0;
}
}

LogCapture::LogCapture()
{
    g_Active = this;
    // The sink is set before Collect is installed, so no entry is dropped.
    g_Sink = &m_Messages;
    SetLogCallback(Collect, false);
    SetConsolePrintIntercept(Silence);
}

LogCapture::~LogCapture()
{
    SetLogCallback(nullptr, false);
    SetConsolePrintIntercept(nullptr);
    g_Sink = nullptr;
    g_Active = nullptr;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const std::string& message : m_Messages)
    {
        if (message.find(text) != std::string::npos)
            return true;
    }
    return false;
}
