#pragma once
// Start-up shared by the fuzzers, once per process (LLVMFuzzerInitialize):
// the memory manager, without which every input would set up and tear down
// the fallback pools again, and a silent console. The messages of rejected
// inputs would otherwise fill the log by the hundred thousand and slow the
// run; findings come from the sanitizers and libFuzzer, not the console.
#include <cstdarg>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"

inline int SilenceConsoleForFuzzing(int, const char*, va_list)
{
    return 0;
}

inline void StartRuntimeForFuzzing()
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(SilenceConsoleForFuzzing);
}
