#pragma once
#include <cstdint>

class VBO;

// What a skinned renderer hands the device to skin its mesh on the GPU: the
// vertex layout, the destination vertex buffer and the bones per vertex.
// Back ends that skin on the GPU derive from it; the device's
// UpdateSkinSourceData, UpdateSkinBonePoses and SkinOnGPU forward here.
class GPUSkinningInfo
{
public:
    virtual ~GPUSkinningInfo() = default;

    virtual int32_t GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
    virtual int32_t GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual int32_t GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int32_t count) { m_VertexCount = count; }
    virtual void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
    virtual void SetStride(int32_t stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    // 1, 2 or 4; any other count is refused and the previous one kept.
    virtual void SetBonesPerVertex(int32_t bones);

    virtual void UpdateSourceData(const void* vertexData, const void* influences, bool force) = 0;
    virtual void UpdateBonePoses(int32_t boneCount, const float poses[][16]) = 0;
    virtual void SkinOnGPU(bool flush) = 0;
    // False when this info cannot skin on the GPU (its input or program could
    // not be made): the renderer skins the mesh on the CPU instead.
    virtual bool CanSkinOnGPU() const = 0;

protected:
    int32_t m_VertexCount = 0;
    uint32_t m_ChannelMap = 0;
    int32_t m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int32_t m_BonesPerVertex = 4;
};
