#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}
