/*
 * Gives each keyword name a small index, so that a set of keywords fits in one 64-bit word. The
 * first lookup or count creates the name map and inserts the built-in names before any other;
 * later names take the next free index.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include <map>
#include "Runtime/Core/MemoryManager.h"

ShaderKeywordSet g_CurrentShaderKeywords;

namespace
{
using KeywordMap = std::map<std::string, int, std::less<>, StlAllocatorWithLabel<std::pair<const std::string, int>, kMemShader>>;
KeywordMap* g_Keywords = nullptr;

// A name's position here is its index, so reordering the table changes what stored bits mean:
// SHADOWS_NATIVE is entry 11 and owns bit 11.
const char* const kBuiltinKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",
    "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};

int Insert(KeywordMap& map, const std::string& name)
{
    auto it = map.find(name);
    if (it != map.end())
        return it->second;
    // Names are not removed singly, so the size is also the next free index.
    const int count = int(map.size());
    if (count >= kMaxShaderKeywords)
        return count;
    map.emplace(name, count);
    return count;
}

KeywordMap& Keywords()
{
    if (g_Keywords == nullptr)
    {
        g_Keywords = TEVLO_NEW(KeywordMap, kMemShader)();
        for (const char* name : kBuiltinKeywords)
            Insert(*g_Keywords, name);
    }
    return *g_Keywords;
}
}

namespace ShaderKeywordMap
{
int FindOrCreate(const std::string& name) { return Insert(Keywords(), name); }
int GetCount() { return int(Keywords().size()); }
void Cleanup()
{
    if (g_Keywords != nullptr)
        TEVLO_DELETE(g_Keywords, kMemShader);
    // Null makes the next lookup build a fresh map.
    g_Keywords = nullptr;
}
}
