#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

const char* BlendShapeData::GetChannelName(int index) const
{
    return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name.c_str() : "";
}

int BlendShapeData::GetChannelIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == name)
            return int(i);
    return -1;
}

int BlendShapeData::GetChannelIndexByHash(uint32_t nameHash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}
