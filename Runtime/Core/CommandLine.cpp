#include "Runtime/Core/CommandLine.h"

#include <mutex>
#include "Runtime/Core/StringUtilities.h"

namespace
{
int g_Argc = 0;
const char** g_Argv = nullptr;
bool g_Batchmode = false;
bool g_Automated = false;

std::mutex g_CopyBufferMutex;
std::string g_CopyBuffer;

bool IsSwitch(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int FindSwitch(const char* name)
{
    for (int i = 0; i < g_Argc; ++i)
        if (IsSwitch(g_Argv[i], name))
            return i;
    return -1;
}
} // namespace

void SetupCommandLine(int argc, const char** argv)
{
    g_Argc = argv != nullptr && argc > 0 ? argc : 0;
    g_Argv = argv;
    g_Batchmode = HasCommandLineArgument("batchmode");
    g_Automated = HasCommandLineArgument("automated");
}

bool HasCommandLineArgument(const char* name)
{
    return FindSwitch(name) >= 0;
}

int GetCommandLineArgumentCount()
{
    return g_Argc;
}

const char** GetCommandLineArguments()
{
    return g_Argv;
}

std::vector<std::string> GetValuesForArgument(const char* name)
{
    std::vector<std::string> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < g_Argc; ++i)
    {
        const char* argument = g_Argv[i];
        if (argument == nullptr || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstValueForArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForArgument(name);
    return values.empty() ? std::string() : values.front();
}

bool IsBatchmode()
{
    return g_Batchmode;
}

bool IsAutomated()
{
    return g_Automated;
}

bool IsInteractiveSession()
{
    return !g_Batchmode && !g_Automated;
}

std::string GetCopyBuffer()
{
    std::lock_guard<std::mutex> lock(g_CopyBufferMutex);
    return g_CopyBuffer;
}

void SetCopyBuffer(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_CopyBufferMutex);
    g_CopyBuffer = text;
}
