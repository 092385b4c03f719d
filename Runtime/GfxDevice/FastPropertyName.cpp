#include "Runtime/GfxDevice/FastPropertyName.h"
#include <cstring>
#include <map>
#include <string>
#include <zlib.h>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace
{
// std::string compares bytes as unsigned char, which is strcmp order: the
// reverse lookups rely on it for their tie-break.
using NameMap = std::map<std::string, int32_t, std::less<>,
    StlAllocatorWithLabel<std::pair<const std::string, int32_t>, kMemShader>>;

NameMap* g_Names = nullptr;
int32_t g_NextSerial = 0;

NameMap& Names()
{
    if (g_Names == nullptr)
    {
        InitBuiltinShaderParamNames();
        g_Names = TEVLO_NEW(NameMap, kMemShader)();
    }
    return *g_Names;
}
}

int32_t FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
        name = "";
    NameMap& names = Names();
    auto it = names.find(std::string_view(name));
    if (it != names.end())
    {
        index = it->second;
        return index;
    }
    int found = 0;
    int32_t id;
    if (FindBuiltinVectorParam(name, found))
        id = int32_t(uint32_t(found) | kPropertyTagVector);
    else if (FindBuiltinMatrixParam(name, found))
        id = int32_t(uint32_t(found) | kPropertyTagMatrix);
    else if (FindBuiltinTexEnvParam(name, found))
        id = int32_t(uint32_t(found) | kPropertyTagTexEnv);
    else
        id = g_NextSerial++;
    names.emplace(std::string(name), id);
    index = id;
    return id;
}

const char* FastPropertyName::GetName(int32_t id)
{
    static const char* const kNoName = "<noninit>";
    if (id == -1)
        return kNoName;
    const char* builtin = nullptr;
    switch (GetPropertyTag(id))
    {
    case kPropertyTagMatrix: builtin = GetBuiltinMatrixParamName(GetPropertyTableIndex(id)); break;
    case kPropertyTagTexEnv: builtin = GetBuiltinTexEnvParamName(GetPropertyTableIndex(id)); break;
    case kPropertyTagVector: builtin = GetBuiltinVectorParamName(GetPropertyTableIndex(id)); break;
    default:
        if (g_Names != nullptr)
            for (const auto& entry : *g_Names)
                if (entry.second == id)
                    return entry.first.c_str();
        return kNoName;
    }
    // An id that was not made by Init may name a slot past its table.
    return builtin != nullptr ? builtin : kNoName;
}

void CleanupFastPropertyNames()
{
    if (g_Names == nullptr)
        return;
    TEVLO_DELETE(g_Names, kMemShader);
    g_Names = nullptr;
    CleanupBuiltinShaderParamNames();
}

uint32_t PropertyNameCRC(const char* name)
{
    if (name == nullptr)
        name = "";
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc) & 0x0FFFFFFFu;
}

int32_t FindPropertyIDByCRC(uint32_t crc)
{
    int32_t result = -1;
    if (g_Names == nullptr)
        return result;
    for (const auto& entry : *g_Names)
        if (PropertyNameCRC(entry.first.c_str()) == crc)
            result = entry.second;
    return result;
}
