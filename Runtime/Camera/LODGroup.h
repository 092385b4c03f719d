#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class Renderer;
struct CullingParameters;

// At most this many levels: the masks are bytes.
constexpr int kMaximumLODLevels = 8;

// One object's levels of detail: per level a screen-height threshold and the
// renderers that draw it.
class LODGroup : public Component
{
public:
    TEVLO_CLASS(LODGroup, Component)
    // Run once before the message dispatcher starts.
    static void InitializeClass();
    struct LODRenderer
    {
        PPtr<Renderer> renderer;
    };
    struct LOD
    {
        float screenRelativeHeight = 0.0f;
        std::vector<LODRenderer> renderers;
    };

    LODGroup(MemoryLabel label, ObjectCreationMode mode);
    ~LODGroup() override;
    void Reset() override;
    void SmartReset();
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    void RegisterWithManager();
    void UnregisterFromManager();
    void SetLODGroupIndex(int index);
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // The group's index and the LODs listing the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const;
    void RemoveRenderer(Renderer& renderer);
    // Instance IDs of the renderers this group registered itself with.
    const std::vector<int>& GetRegisteredRenderers() const { return m_CachedRenderers; }
    void OnTransformChanged(int changeMask);

    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(const std::vector<LOD>& lods);
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float h) { m_ScreenRelativeTransitionHeight = h; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    Vector3f GetWorldReferencePoint() const;
    float GetWorldSize() const;

private:
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    std::vector<LOD> m_LODs;
    bool m_Enabled = true;
    int m_LODGroupIndex = -1;
    std::vector<int> m_CachedRenderers;
};

// One record per registered group; entry 0 is reserved (its mask is always
// 0, which hides the renderers of disabled groups).
struct LODGroupData
{
    Vector3f worldReferencePoint;
    float cullDistanceSquared = 0.0f;
    float distances[kMaximumLODLevels] = {};
    int lodCount = 0;
    float fadeDistance = 0.0f;
    const LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    LODGroupManager();
    int AddLODGroup(const LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // A group known only by its heights (tools and tests).
    int AddLODGroup(const float* heights, int count, float transitionHeight, const Vector3f& worldReferencePoint, float worldSize);
    // Heights per LOD as the group lists them; at most 8 are used.
    void UpdateLODGroupParameters(int index, const LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupParameters(int index, const float* heights, int count, float transitionHeight, const Vector3f& worldReferencePoint,
                                  float worldSize);
    void UpdateReferencePoint(int index, const Vector3f& worldReferencePoint);
    void RemoveLODGroup(int index);
    int GetLODGroupCount() const { return int(m_Groups.size()); }
    const LODGroupData& GetData(int index) const { return m_Groups[size_t(index)]; }
    // One mask byte per group (entry 0 is 0).
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, size_t count) const;

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    // Clamped to 0..7.
    void SetMaximumLODLevel(int level);

private:
    std::vector<LODGroupData> m_Groups;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

LODGroupManager& GetLODGroupManager();
void InstallLODGroupHooks();
