#pragma once
// The skin record the skinning tests queue: one bone moving every position
// of a 12-byte stream by (offset, 0, 0).
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"

namespace devicetest
{
struct SkinSource
{
    std::vector<float> positions;
    std::vector<int32_t> influences;
    SkinMeshInfo info;

    BlendShapeData shapes;

    // With `blend`, one blend shape at full weight also lifts vertex 0 by 10
    // along y before the bone moves it.
    SkinSource(int count, float offset, bool blend = false) : positions(size_t(count) * 3, 1.0f), influences(size_t(count), 0)
    {
        info.bonesPerVertex = 1;
        info.influences = influences.data();
        info.boneCount = 1;
        info.sourceVertices = positions.data();
        info.sourceStride = info.destinationStride = 12;
        info.vertexCount = count;
        info.blendShapeCount = blend ? 1 : 0;
        EXPECT_TRUE(info.Allocate());
        if (blend)
        {
            BlendShapeVertex delta;
            delta.vertex = Vector3f(0, 10, 0);
            shapes.vertices.push_back(delta);
            MeshBlendShape shape;
            shape.vertexCount = 1;
            shapes.shapes.push_back(shape);
            MeshBlendShapeChannel channel;
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            shapes.fullWeights.push_back(100);
            info.blendShapeWeights[0] = 100;
            info.blendShapes = &shapes;
        }
        // The device types and the core matrix header both name the
        // transform kinds: the matrix is written as its 16 floats.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, offset, 0, 0, 1};
        std::memcpy(info.ownedBlock, m, sizeof(m));
    }

    // What the skinned stream holds, for a record without the blend shape.
    std::vector<float> Skinned() const
    {
        std::vector<float> out = positions;
        for (size_t i = 0; i < out.size(); i += 3)
            out[i] += reinterpret_cast<const float*>(info.ownedBlock)[12];
        return out;
    }
};
}
