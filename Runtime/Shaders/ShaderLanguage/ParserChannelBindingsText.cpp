/*
 * Collects the vertex channel bindings of parsed shader text and converts them to the runtime
 * form. Each target slot holds one source, and two masks record the targets and sources in use.
 * Binding writes a single pair, merging lays one set over another, and copying narrows the result
 * to bytes.
 */
#include "Runtime/Shaders/ShaderLanguage/ParserChannelBindingsText.h"
#include <cstdio>
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"

namespace Prismcode
{
bool IsValidChannelBinding(int32_t s, int32_t t, ShaderErrors* errors)
{
    const bool texCoordSlot = t >= kVertexCompTexCoord && t <= kVertexCompTexCoord7;
    // Generic attributes and the none target take any source. Apart from those, a tangent can go
    // only to a texture coordinate slot.
    if (t == kVertexCompNone || (t >= kVertexCompAttrib0 && t <= kVertexCompAttrib15) ||
        (s == kShaderChannelVertex && t == kVertexCompVertex) || (s == kShaderChannelNormal && t == kVertexCompNormal) ||
        (s == kShaderChannelColor && t == kVertexCompColor) ||
        ((s == kShaderChannelTexCoord0 || s == kShaderChannelTexCoord1) && texCoordSlot) ||
        (s == kShaderChannelTangent && texCoordSlot))
        return true;
    if (errors != nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", int(s), int(t));
        errors->AddShaderError(message, 0, false, false);
    }
    return false;
}

void BindParserChannel(ParserChannelBindings& b, int32_t s, int32_t t, bool validate, ShaderErrors* errors)
{
    if (t < 0 || t >= kVertexCompCount)
        return;
    if (validate && !IsValidChannelBinding(s, t, errors))
        return;
    // Binding to none fills no slot, yet the source is still marked as used below.
    if (t != kVertexCompNone)
    {
        b.sources[t] = s;
        b.targetMask |= 1u << t;
    }
    if (s >= 0 && s < 32)
        b.sourceMask |= 1u << s;
}

void MergeParserChannelBindings(ParserChannelBindings& d, const ParserChannelBindings& src)
{
    for (int t = 0; t < kVertexCompCount; ++t)
    {
        const int32_t s = src.sources[t];
        // A source of -1 means unbound; skipping it keeps the destination's own binding.
        if (s == -1)
            continue;
        if (t != kVertexCompNone)
        {
            d.sources[t] = s;
            d.targetMask |= 1u << t;
        }
        if (s >= 0 && s < 32)
            d.sourceMask |= 1u << s;
    }
}

void CopyChannelBindings(ChannelBindings& out, const ParserChannelBindings& parsed)
{
    // Only the low byte is kept, so an unbound -1 becomes 0xFF and reads back as -1.
    for (int t = 0; t < kVertexCompCount; ++t)
        out.sources[t] = int8_t(uint8_t(parsed.sources[t] & 0xFF));
    out.targetMask = parsed.targetMask;
    out.sourceMask = parsed.sourceMask;
    out.UpdateDirectlyWired();
}
}
