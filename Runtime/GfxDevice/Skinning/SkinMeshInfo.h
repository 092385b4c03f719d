#pragma once
#include <cstdint>
#include <type_traits>

class Matrix4x4f;
class GPUSkinningInfo;
struct BlendShapeData;

// One CPU deformation of a mesh's stream 0 (positions, normals, tangents):
// filled by the skinned mesh renderer, copied whole by the graphics device
// into its skinning queue (and by a threaded client into its command stream),
// read by one SkinMeshJob. The device writes only `destinationVertices`.
struct SkinMeshInfo
{
    int32_t bonesPerVertex = 0; // 1, 2 or 4
    // 1 bone: one int32 bone index per vertex; 2 bones: BoneInfluence2 per
    // vertex; 4 bones: BoneInfluence per vertex (Runtime/Core/VectorKernels.h).
    const void* influences = nullptr;
    int32_t boneCount = 0;
    const void* sourceVertices = nullptr;
    void* destinationVertices = nullptr;
    int32_t sourceStride = 0;
    int32_t destinationStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;

    // One block holding the skin matrices, then the blend-shape weights.
    void* ownedBlock = nullptr;
    Matrix4x4f* skinMatrices = nullptr;
    float* blendShapeWeights = nullptr;
    int32_t blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;

    bool onGPU = false;
    GPUSkinningInfo* gpuSkinning = nullptr;

    // Allocates the owned block for boneCount matrices and blendShapeCount
    // weights (nothing when both are 0) and points skinMatrices and
    // blendShapeWeights into it. False, with nothing allocated, for negative
    // counts or a block too large to address.
    bool Allocate();
    // Frees the owned block; the destination memory is not the record's.
    // Safe to call again.
    void Release();

    // Structurally usable by the job: counts, strides and channel offsets
    // consistent and every pointer the deformation needs present. Blend-shape
    // ranges and targets are checked where they are read; bone indices are
    // the preparer's to keep below boneCount (a mesh whose skin refers past
    // its bind poses is refused before a record is made).
    bool IsValid() const;
};

// The record is copied byte for byte; it owns its block only through
// Release, never through a destructor.
static_assert(std::is_trivially_copyable_v<SkinMeshInfo>);

// The job scheduler entry: deforms the SkinMeshInfo given as user data into
// its destination. Returns null.
void* SkinMeshJob(void* userData);

// The job body: blend shapes (when the record has active weights), then
// skinning (when it has bones); with neither, a copy of the source stream.
// A record that is not valid writes nothing.
void DeformSkinnedMesh(const SkinMeshInfo& info);
// Copies the source stream into destination (same stride) and adds the
// active channels' frames to it.
void ApplyBlendShapes(const SkinMeshInfo& info, void* destination);
// Skins the record's source into its destination.
void SkinVertices(const SkinMeshInfo& info);
