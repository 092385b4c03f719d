/*
 * Keeps the global capability record and answers two host-dependent questions, physical memory and
 * GL extensions. Both answers come from installed callbacks and are cached; installing another
 * callback drops the cached answer. UpdateDerivedFlags must run after the device has filled in its
 * capabilities, because it combines them with the memory size.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include <atomic>
#include <cstring>

GraphicsCaps gGraphicsCaps;

GraphicsCapsValues::GraphicsCapsValues()
{
    for (int i = 0; i < kTexFormatSupportCount; ++i)
        textureFormatSupported[i] = i <= 14;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
        renderTextureFormatSupported[i] = i == kRTFormatDefault || i == kRTFormatDefaultHDR;
}

void GraphicsCaps::UpdateDerivedFlags()
{
    const int32_t memoryMB = GetPhysicalMemoryMB();
    // A memory size of 0 means unknown and counts as enough: 0 and 450 pass, 449 fails.
    supportsDeferredLighting = shaderLevel >= 30 && hasRenderTexture && renderTextureFormatSupported[kRTFormatDepth] &&
        hasPackedDepthStencil && hasDepthStencilTexture && (memoryMB >= 450 || memoryMB == 0);
}

namespace
{
std::atomic<PhysicalMemoryQuery> g_PhysicalMemoryQuery{nullptr};
std::atomic<int32_t> g_PhysicalMemoryMB{0};
GLExtensionStringQuery g_ExtensionQuery = nullptr;
std::string g_ExtensionString;
bool g_HasExtensionString = false;
}

void SetPhysicalMemoryQuery(PhysicalMemoryQuery query)
{
    g_PhysicalMemoryQuery = query;
    g_PhysicalMemoryMB = 0;
}

int32_t GetPhysicalMemoryMB()
{
    // A size once known is kept; a 0 (no answer yet) is asked for again.
    if (const int32_t cached = g_PhysicalMemoryMB.load(); cached != 0)
        return cached;
    const PhysicalMemoryQuery query = g_PhysicalMemoryQuery.load();
    if (query == nullptr)
        return 0;
    const int32_t mb = query();
    g_PhysicalMemoryMB = mb > 0 ? mb : 0;
    return g_PhysicalMemoryMB.load();
}

bool HasExtensionWord(const char* extensionList, const char* name)
{
    // An empty name would match at the start of the list and a name with a space could span two
    // entries, so both are refused before the search.
    if (extensionList == nullptr || name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const size_t nameLength = std::strlen(name);
    const char* search = extensionList;
    for (;;)
    {
        const char* hit = std::strstr(search, name);
        if (hit == nullptr)
            return false;
        // A hit that runs on from the end of a longer name ("GL_FOOGL_FOO")
        // is no hit: only the list start or a space may precede it.
        const bool startsWord = hit == extensionList || hit[-1] == ' ';
        const char after = hit[nameLength];
        if (startsWord && (after == ' ' || after == '\0'))
            return true;
        // The search moves on by one character and not by the whole name, so overlapping hits are
        // still found. In "GL_FOOGL_FOO GL_FOO" the hits at 0 and 6 fail the word test and the one
        // at 13 passes.
        search = hit + 1;
    }
}

void SetGLExtensionStringQuery(GLExtensionStringQuery query)
{
    g_ExtensionQuery = query;
    g_ExtensionString.clear();
    g_HasExtensionString = false;
}

bool QueryGLExtension(const char* name)
{
    if (!g_HasExtensionString)
    {
        const char* list = g_ExtensionQuery != nullptr ? g_ExtensionQuery() : nullptr;
        if (list == nullptr)
            return false;
        g_ExtensionString = list;
        g_HasExtensionString = true;
    }
    return HasExtensionWord(g_ExtensionString.c_str(), name);
}
