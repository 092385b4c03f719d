/*
 * Redirects console printing and log entries into one object for as long as it exists. The hooks
 * are static functions that find their target through a shared pointer, which is therefore set
 * before they are installed and cleared after they are removed. Keep one instance alive at a time,
 * since a second would take over that pointer.
 */
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"

// Collects the console output and the logged entries while it lives, so that
// tests can check reports without printing them.
class MemoryTestLogCapture
{
public:
    struct Entry
    {
        std::string text;
        int line;
        int mode;
    };

    MemoryTestLogCapture()
    {
        s_Active = this;
        SetConsolePrintIntercept(Intercept);
        SetFinalLogHook(Hook);
    }
    ~MemoryTestLogCapture()
    {
        SetFinalLogHook(nullptr);
        SetConsolePrintIntercept(nullptr);
        s_Active = nullptr;
    }

    std::string console;
    std::vector<Entry> entries;

private:
    static int Intercept(int, const char* format, va_list args)
    {
        // Output beyond 32767 characters is cut off here.
        char buffer[32768];
        vsnprintf(buffer, sizeof(buffer), format, args);
        if (s_Active)
            s_Active->console += buffer;
        return 0;
    }
    static void Hook(const char* text, int, const char*, int line, int mode, int, int)
    {
        if (s_Active)
            s_Active->entries.push_back({text, line, mode});
    }

    static inline MemoryTestLogCapture* s_Active = nullptr;
};
