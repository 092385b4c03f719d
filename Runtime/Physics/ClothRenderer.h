#pragma once
#include "Runtime/Meshes/Renderer.h"

namespace Tevlo { class InteractiveCloth; }

// Draws the interactive cloth of its game object from the cloth's output
// (world-space vertices), keeps its bounds around the simulated vertices,
// and pauses the cloth while it is not seen.
class ClothRenderer : public Renderer
{
public:
    static constexpr int kClassID = 161;
    ClothRenderer(MemoryLabel label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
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
    // Takes the cloth's newest output and refits the bounds.
    void UpdateClothVertices();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    Tevlo::InteractiveCloth* GetCloth() const;
    void UpdateAABB();

    bool m_PauseWhenNotVisible = true;
    bool m_RendererPaused = false;
    bool m_ClothBoundsDirty = true;
    uint32_t m_MissingChannels = 0;
    AABB m_ClothBounds = AABB::zero;
};
