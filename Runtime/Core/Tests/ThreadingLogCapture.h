#pragma once
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"

// Collects the messages logged while it lives, from any thread, and keeps
// them off the console.
class ThreadingLogCapture
{
public:
    ThreadingLogCapture()
    {
        Messages().clear();
        SetFinalLogHook(&Hook);
        SetConsolePrintIntercept(&Swallow);
    }
    ~ThreadingLogCapture()
    {
        SetFinalLogHook(nullptr);
        SetConsolePrintIntercept(nullptr);
    }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<std::string> result;
        result.swap(Messages());
        return result;
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Hook(const char* text, int, const char*, int, int, int, int)
    {
        // The hook gets the message, a line feed and the stack trace.
        std::string message(text);
        const size_t end = message.rfind('\n');
        if (end != std::string::npos)
            message.erase(end);
        std::lock_guard<std::mutex> lock(Lock());
        Messages().push_back(message);
    }
    static int Swallow(int, const char*, va_list) { return 0; }
};
