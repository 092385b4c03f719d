// Preference files of arbitrary text: reading never fails hard, and what was
// read writes back to a text that reads as the same values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/Host/FilePreferenceStore.h"

namespace
{
bool SameValue(const FilePreferenceStore::Value& a, const FilePreferenceStore::Value& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind)
    {
    case FilePreferenceStore::kIntValue: return a.intValue == b.intValue;
    case FilePreferenceStore::kFloatValue:
        return (std::isnan(a.floatValue) && std::isnan(b.floatValue)) || a.floatValue == b.floatValue;
    case FilePreferenceStore::kStringValue: return a.stringValue == b.stringValue;
    }
    return false;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, FilePreferenceStore::Value> values;
    int badLines = 0;
    ParsePreferenceFile(text, values, badLines);

    std::map<std::string, FilePreferenceStore::Value> again;
    int badAgain = 0;
    ParsePreferenceFile(FormatPreferenceFile(values), again, badAgain);
    if (badAgain != 0 || again.size() != values.size())
        std::abort();
    for (const auto& [key, value] : values)
    {
        auto it = again.find(key);
        if (it == again.end() || !SameValue(it->second, value))
            std::abort();
    }
    return 0;
}
