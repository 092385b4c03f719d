#include "Runtime/Core/StartupCallbacks.h"
#include <algorithm>
#include <cstdlib>

namespace
{
// Constant-initialised, so registrations from any static initialiser find it ready.
constinit StartupCallbackTable g_StartupCallbacks;
}

void StartupCallbackTable::Register(StartupCallback setup, StartupCallback cleanup, int order)
{
    // More registrations than the table holds is a programming error.
    if (m_Count >= kMaxRecords)
        abort();
    m_Records[m_Count++] = Record{order, setup, cleanup};
}

void StartupCallbackTable::ExecuteStartup()
{
    if (m_Count == 0)
        return;
    std::sort(m_Records, m_Records + m_Count, [](const Record& a, const Record& b) { return a.order < b.order; });
    // The count is read again after every call: set-up functions may register more.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Records[i].setup)
            m_Records[i].setup();
    }
}

void StartupCallbackTable::ExecuteShutdown()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Records[i].cleanup)
            m_Records[i].cleanup();
    }
}

int RegisterStartupAndShutdownCallbacks(int token, StartupCallback setup, StartupCallback cleanup, int order)
{
    g_StartupCallbacks.Register(setup, cleanup, order);
    return token;
}

void ExecuteStartupCallbacks()
{
    g_StartupCallbacks.ExecuteStartup();
}

void ExecuteShutdownCallbacks()
{
    g_StartupCallbacks.ExecuteShutdown();
}
