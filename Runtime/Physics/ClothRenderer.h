#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Meshes/Renderer.h"

class VBO;
namespace Tevlo { class InteractiveCloth; }

// Draws the interactive cloth of its game object from the cloth's output
// (world-space vertices), keeps its bounds around the simulated vertices,
// and pauses the cloth while it is not seen.
class ClothRenderer : public Renderer
{
public:
    TEVLO_CLASS(ClothRenderer, Renderer)
    ClothRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ClothRenderer() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsRendererPaused() const { return m_RendererPaused; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    const AABB& GetClothBounds() const { return m_ClothBounds; }
    // The renderer's own vertex buffer (none before the first draw without a
    // device) and the channels it holds.
    VBO* GetVertexBuffer() const { return m_VBO; }
    uint32_t GetBufferChannels() const { return m_ChannelMask; }
    uint32_t GetBufferIndexCount() const { return uint32_t(m_IndexData.size()); }
    // Takes the cloth's newest output and refits the bounds.
    void UpdateClothVertices();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    Tevlo::InteractiveCloth* GetCloth() const;
    void UpdateAABB();
    void CreateVertexBuffer();
    // Writes the requested channels the cloth has into the buffer; false
    // (the channel mask cleared, so the next draw tries again) when the
    // buffer cannot take them.
    bool UpdateVertexBuffer(uint32_t requested);

    bool m_PauseWhenNotVisible = true;
    bool m_RendererPaused = false;
    bool m_ClothBoundsDirty = true;
    uint32_t m_MissingChannels = 0;
    AABB m_ClothBounds = AABB::zero;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelMask = 0;
    // New cloth output was processed (here or before culling) since the
    // buffer was last written.
    bool m_VerticesChanged = true;
    // The layout last handed to the buffer: a rebuild with the same one
    // writes through a mapping.
    uint32_t m_BufferVertexCount = 0;
    uint32_t m_BufferStride = 0;
    std::vector<uint8_t> m_VertexBytes;
    std::vector<uint16_t> m_IndexData;
};
