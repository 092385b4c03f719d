#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector3.h"

// A mesh's blend shapes as plain data: the mesh owns and serializes it, the
// skinning job reads it. Deltas are stored per target vertex; a channel is a
// run of shapes (its frames), each reached at its own full weight.

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0; // the base vertex the deltas move
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0; // into BlendShapeData::vertices
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0; // into BlendShapeData::shapes and fullWeights
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    template<class T>
    using Array = std::vector<T, StlAllocatorWithLabel<T, kMemDynamicArray>>;

    Array<BlendShapeVertex> vertices;
    Array<MeshBlendShape> shapes;
    Array<MeshBlendShapeChannel> channels;
    Array<float> fullWeights; // one per shape

    void Clear();
    // "" for an index outside the channels.
    const char* GetChannelName(int index) const;
    // The first channel with that name or name hash; -1 for none.
    int GetChannelIndex(const char* name) const;
    int GetChannelIndexByHash(uint32_t nameHash) const;
};
