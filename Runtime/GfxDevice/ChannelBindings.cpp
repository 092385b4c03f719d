#include "Runtime/GfxDevice/ChannelBindings.h"
#include <cstring>
#include "Runtime/Core/LogAssert.h"

namespace
{
// The slot that naturally belongs to each source channel.
const int kNaturalSlot[kShaderChannelCount] = {
    kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2};
const char* const kChannelNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
}

bool IsNaturalChannelPair(int sourceChannel, int targetSlot)
{
    return sourceChannel >= 0 && sourceChannel < kShaderChannelCount && kNaturalSlot[sourceChannel] == targetSlot;
}

ChannelBindings::ChannelBindings() : targetMask(0), sourceMask(0), directlyWired(true)
{
    std::memset(sources, -1, sizeof(sources));
}

bool ChannelBindings::Bind(int sourceChannel, int targetSlot)
{
    if (sourceChannel < 0 || sourceChannel >= kShaderChannelCount || targetSlot < 0 || targetSlot >= kVertexCompCount)
    {
        ErrorString("Invalid vertex channel binding");
        return false;
    }
    if (targetSlot != kVertexCompNone)
    {
        sources[targetSlot] = int8_t(sourceChannel);
        targetMask |= 1u << targetSlot;
    }
    sourceMask |= 1u << sourceChannel;
    if (directlyWired)
        directlyWired = IsNaturalChannelPair(sourceChannel, targetSlot);
    return true;
}

void ChannelBindings::Unbind(int targetSlot)
{
    if (targetSlot < 0 || targetSlot >= kVertexCompCount)
        return;
    targetMask &= ~(1u << targetSlot);
    sources[targetSlot] = kShaderChannelNone;
    UpdateDirectlyWired();
}

void ChannelBindings::UpdateDirectlyWired()
{
    directlyWired = true;
    for (int slot = 0; slot < kVertexCompCount && directlyWired; ++slot)
    {
        if (sources[slot] == kShaderChannelNone)
            continue;
        directlyWired = IsNaturalChannelPair(sources[slot], slot);
    }
}

bool ChannelBindings::operator==(const ChannelBindings& o) const
{
    return targetMask == o.targetMask && sourceMask == o.sourceMask && directlyWired == o.directlyWired &&
        std::memcmp(sources, o.sources, sizeof(sources)) == 0;
}

std::string ToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

int GetShaderChannelFromName(const std::string& name)
{
    const std::string upper = ToUpper(name);
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kChannelNames[i])
            return i;
    return kShaderChannelNone;
}
