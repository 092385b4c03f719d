#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

namespace OcclusionKit
{
class Data;
}
class OcclusionPortal;
class Renderer;

// A level's occlusion data: the kit's bytes, the renderer of each object
// user index and the portal of each gate user index.
class SceneSettings : public LevelGameManager
{
public:
    TEVLO_CLASS(SceneSettings, LevelGameManager)
    SceneSettings(MemoryLabel label, ObjectCreationMode mode);
    ~SceneSettings() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // Loads bytes as a read does (a deprecated format is refused with a
    // warning); empty bytes leave no data.
    void SetOcclusionBytes(const std::vector<uint8_t>& bytes);
    const OcclusionKit::Data* GetOcclusionData() const { return m_Data.get(); }
    std::vector<PPtr<Renderer>>& GetObjects() { return m_PVSObjectsArray; }
    std::vector<PPtr<OcclusionPortal>>& GetPortals() { return m_PVSPortalsArray; }

private:
    std::unique_ptr<OcclusionKit::Data> m_Data;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

// Opens and closes one gate of the occlusion data.
class OcclusionPortal : public Component
{
public:
    TEVLO_CLASS(OcclusionPortal, Component)
    OcclusionPortal(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // Open without a game object, while it is inactive, or when set open.
    bool CalculatePortalOpen() const;
    void SetOpen(bool open);
    bool GetOpen() const { return m_Open; }
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

private:
    bool m_Open = true;
    Vector3f m_Center;
    Vector3f m_Size = Vector3f(1, 1, 1);
    int m_PortalIndex = -1;
};

// The volumes occlusion data is computed for; stored and loaded only.
class OcclusionArea : public Component
{
public:
    TEVLO_CLASS(OcclusionArea, Component)
    OcclusionArea(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

private:
    Vector3f m_Size = Vector3f(1, 1, 1);
    Vector3f m_Center;
    bool m_IsViewVolume = true;
};

SceneSettings* GetSceneSettingsPtr();
void InstallOcclusionHooks();
