#pragma once
// The vertex most device tests draw: a position and a colour, in one stream.
#include <vector>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/VBO.h"

namespace devicetest
{
struct ColorVertex
{
    float x, y, z;
    UInt8 color[4];
};

// A view over `vertices`, which must outlive it.
inline VertexBufferData ColorVertexLayout(const std::vector<ColorVertex>& vertices)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(ColorVertex);
    data.buffer = reinterpret_cast<UInt8*>(const_cast<ColorVertex*>(vertices.data()));
    data.bufferSize = int32_t(vertices.size() * sizeof(ColorVertex));
    data.vertexCount = int32_t(vertices.size());
    return data;
}

inline ChannelBindings ColorVertexBindings()
{
    ChannelBindings b;
    b.Bind(kShaderChannelVertex, kVertexCompVertex);
    b.Bind(kShaderChannelColor, kVertexCompColor);
    return b;
}
}
