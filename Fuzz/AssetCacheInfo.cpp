// Entry and cache "__info" files come from disk and may be truncated, edited
// or left by another version: parsing must never crash, and every accepted
// name must stay inside its entry folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Player/AssetCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    int32_t time = 0;
    std::vector<std::string> names;
    if (Cache::ParseInfoFile(text, &time, &names))
    {
        for (const std::string& name : names)
            if (!IsSafeCacheEntryFileName(name))
                abort();
    }
    Cache::ParseInfoFile(text, &time, nullptr);
    Cache::ParseInfoFile(text, nullptr, nullptr);

    int32_t expiration = 0, oldest = 0;
    Cache::ParseCacheInfo(text, expiration, oldest);
    return 0;
}
