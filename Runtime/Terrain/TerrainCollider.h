#pragma once
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Terrain/TerrainData.h"

// Makes a terrain solid: one height-field shape over its heightmap, at the
// game object's position without its rotation or scale, and a static capsule
// per tree whose prefab carries a capsule collider.
class TerrainCollider : public Collider
{
public:
    // The smallest radius and straight length of a tree's capsule.
    static constexpr float kMinimumTreeSize = 0.00001f;

    TEVLO_CLASS(TerrainCollider, Collider)
    TerrainCollider(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainCollider() override;
    TEVLO_DECLARE_TRANSFERS();

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    void SetStaticPose() override { FetchPoseFromTransform(); }
    void FetchPoseFromTransform();

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    // Another terrain data rebuilds the shape and the trees.
    void SetTerrainData(PPtr<TerrainData> data);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    const std::vector<KitShape*>& GetTreeShapes() const { return m_TreeShapes; }
    // "OnTerrainChanged": the terrain data going away releases everything.
    void HandleTerrainChanged(int flags);

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void CreateTreeColliders();
    void ReleaseTreeColliders();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    ListNode<TerrainCollider> m_HeightmapNode;
    std::vector<KitShape*> m_TreeShapes;
};
