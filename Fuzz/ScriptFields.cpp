// Feeds fuzzed bytes to the script-field reader of a class holding every kind
// of field (values, strings, enums, engine values, wrappers, references,
// nested classes, arrays and lists of each), then writes the result and reads
// that back: neither may crash, hang or read outside the data.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.h"

namespace
{
int Silence(int, const char*, va_list) { return 0; }
ScriptSerializationCommandCacheSlot g_Cache{nullptr};
int g_Runs = 0;

// The script objects of one input, and the engine values their finalizers
// free, live on until a later collection (below), so nearly every input ends
// with more blocks than it freed. The fuzzer's leak check then scans the whole
// heap after nearly every input, which made the target a hundred times
// slower. The check stays off unless the command line turns it on (a later
// flag wins).
char* g_Arguments[256];

void TurnOffLeakCheck(int* argc, char*** argv)
{
    static char flag[] = "-detect_leaks=0";
    const int count = *argc;
    if (count < 1 || size_t(count) + 1 > sizeof g_Arguments / sizeof g_Arguments[0])
        return;
    g_Arguments[0] = (*argv)[0];
    g_Arguments[1] = flag;
    for (int i = 1; i < count; ++i)
        g_Arguments[i + 1] = (*argv)[i];
    *argc = count + 1;
    *argv = g_Arguments;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    TurnOffLeakCheck(argc, argv);
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    ScriptFieldTestHost::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScriptFieldTestHost::Classes& classes = ScriptFieldTestHost::Initialize();
    ScriptObject* instance = ScriptFieldTestHost::NewObject(classes.allKinds);
    ScriptFieldTestHost::ReadFieldsFromBytes(data, size, instance, classes.allKinds, &g_Cache);
    ByteVector written = ScriptFieldTestHost::WriteFields(instance, classes.allKinds, &g_Cache);
    ScriptObject* copy = ScriptFieldTestHost::NewObject(classes.allKinds);
    ScriptFieldTestHost::ReadFields(written, copy, classes.allKinds, &g_Cache);
    // The wrappers' engine values are freed by their finalizers.
    if (++g_Runs % 256 == 0)
    {
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
    }
    return 0;
}
