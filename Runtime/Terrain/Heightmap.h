#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/PhysicMaterial.h"

class TerrainData;
class TerrainCollider;
class KitHeightField;
class TerrainRenderer;

// The terrain's shape: a grid of 16-bit samples (x major, samples along z
// adjacent), a scale to world units, and per patch of the quadtree over the
// grid its geometric error and its height range.
class Heightmap
{
public:
    // A stored sample of this value stands for the full height.
    static constexpr float kMaxSample = 32766.0f;
    static constexpr int kMaxLevels = 8;
    static constexpr int kPatchSteps = 16;
    static constexpr int kPatchSamples = kPatchSteps + 1;

    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap();
    virtual void ApplyEditorChanges() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

    // Samples per side for a quadtree of `levels` levels above the finest.
    static int GetResolutionForLevels(int levels) { return kPatchSteps * (1 << levels) + 1; }
    // Patches of every level of such a quadtree.
    static int64_t GetTotalPatchCountForLevels(int levels) { return ((int64_t(1) << (2 * (levels + 1))) - 1) / 3; }
    // Empty when the stored form is consistent, else what is wrong.
    std::string Validate() const;
    // The flat 17 × 17 heightmap of one patch (no data).
    void MakeEmpty();

    float GetHeight(int x, int z) const;
    // Normalised coordinates; outside 0..1 (or not a number) they are moved
    // onto the nearest edge.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetNormalAtSample(int x, int z) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // As GetNormalAtSample, reading samples beyond this grid from the
    // renderer's neighbouring terrains (corners through two links), so that
    // normals along shared borders agree; reads still outside are clamped.
    Vector3f GetNormalAcrossNeighbors(int x, int z, const TerrainRenderer* renderer) const;
    Vector3f GetSize() const;

    int GetPatchIndex(int x, int z, int level) const;
    float GetMaximumHeightError(int x, int z, int level) const;
    AABB GetPatchBounds(int x, int z, int level) const;
    // 17 × 17 world heights of the patch's grid, out[i * 17 + j].
    void GetPatchHeights(int x, int z, int level, float* out) const;
    void RecomputeInvalidPatches(std::vector<int>& recomputed);
    float ComputeMaximumHeightError(int x, int z, int level) const;

    // Samples along x and along z.
    int GetWidth() const { return m_Width; }
    int GetLength() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    // The raw samples, x major.
    const std::vector<int16_t>& GetSamples() const { return m_Heights; }
    const std::vector<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const std::vector<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }
    // The data builder's and tests' way in: a grid of 16 × 2^levels + 1
    // samples per side; errors and height ranges are computed from it.
    bool SetSamples(int levels, const std::vector<int16_t>& samples);
    // Stored errors and ranges as they come, for loaders and tests.
    std::vector<float>& GetWritablePrecomputedErrors() { return m_PrecomputedError; }

    TerrainData* GetOwner() const { return m_Owner; }

    // The physics height field of the samples, made first when there is
    // none; null without a physics module.
    KitHeightField* GetPhysicsHeightField();
    // The kit material index of the default physic material; 0 when none.
    int GetDefaultMaterialIndex() const;
    // After load: makes the physics height field or gives it the new
    // samples in place, then every collider over it makes its shape again.
    void AwakeFromLoad();
    // The colliders whose shapes use the physics height field.
    void AddCollider(ListNode<TerrainCollider>& node) { m_Colliders.push_back(node); }
    bool HasColliders() const { return !m_Colliders.empty(); }

private:
    void UpdatePhysicsHeightField();

    float GetSampleHeight(int x, int z) const { return float(m_Heights[size_t(x) * size_t(m_Height) + size_t(z)]) * m_Scale.y / kMaxSample; }
    void ComputePatchRange(int x, int z, int level);
    void ComputeAllPatches();

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    KitHeightField* m_PhysicsHeightField = nullptr;
    List<ListNode<TerrainCollider>> m_Colliders;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}
