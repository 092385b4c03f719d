#pragma once
#include <cstdint>
#include <string>

// Source channels: the vertex channels of a mesh.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

// Target slots: the inputs of a shader pass. Slot 0 is never stored.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5, // 5-12 texture coordinates 0-7
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13, // 13-28 generic attributes 0-15
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

// Which vertex channel of a mesh feeds which input slot of a shader pass. A
// plain value: copied, never shared.
struct ChannelBindings
{
    ChannelBindings();

    // Binds source channel c to target slot t. Both come from shader text, so
    // a channel outside 0-5 or a slot outside 0-28 is refused (false, nothing
    // changes) rather than written past the table or shifted out of the masks.
    bool Bind(int sourceChannel, int targetSlot);
    void Unbind(int targetSlot);
    void UpdateDirectlyWired();

    int GetSource(int targetSlot) const
    {
        return targetSlot >= 0 && targetSlot < kVertexCompCount ? int(sources[targetSlot]) : int(kShaderChannelNone);
    }
    bool IsDirectlyWired() const { return directlyWired; }
    uint32_t GetTargetMask() const { return targetMask; }
    uint32_t GetSourceMask() const { return sourceMask; }

    bool operator==(const ChannelBindings& o) const;
    bool operator!=(const ChannelBindings& o) const { return !(*this == o); }

    uint32_t targetMask;
    uint32_t sourceMask;
    int8_t sources[kVertexCompCount];
    bool directlyWired;
};

// Whether (source, slot) is the pair the device may bind without remapping.
bool IsNaturalChannelPair(int sourceChannel, int targetSlot);

// The source channel named "VERTEX", "NORMAL", "COLOR", "TEXCOORD",
// "TEXCOORD1" or "TANGENT", in any ASCII letter case; -1 for any other name.
int GetShaderChannelFromName(const std::string& name);
// A copy with only the bytes a-z upper-cased.
std::string ToUpper(const std::string& text);

// Copied whole into the threaded command stream: no pointers, same size on
// every target.
static_assert(sizeof(ChannelBindings) == 40);
