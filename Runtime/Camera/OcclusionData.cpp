/*
 * Keeps a level's occlusion data and lends it to the renderer scene through the function pointers
 * that InstallOcclusionHooks registers. SourceData rebuilds the two ID lists as it returns the
 * data, so it has to run before SourceObjects and SourcePortals are read. AssignPortal gives a
 * portal its gate index, and from then on the portal reports changes of its open state to the
 * scene. Scene settings own the data and make the scene let go of it before it is freed.
 */
#include "Runtime/Camera/OcclusionData.h"

#include <type_traits>
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
std::vector<int> g_ObjectIDs;
std::vector<int> g_PortalIDs;

const OcclusionKit::Data* SourceData()
{
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    g_ObjectIDs.clear();
    for (const PPtr<Renderer>& r : settings->GetObjects())
        g_ObjectIDs.push_back(r.GetInstanceID());
    g_PortalIDs.clear();
    for (const PPtr<OcclusionPortal>& p : settings->GetPortals())
        g_PortalIDs.push_back(p.GetInstanceID());
    return settings->GetOcclusionData();
}

const std::vector<int>* SourceObjects() { return &g_ObjectIDs; }
const std::vector<int>* SourcePortals() { return &g_PortalIDs; }

bool AssignPortal(int instanceID, int gate, bool& open)
{
    // A portal that cannot be found leaves open untouched and answers false.
    auto* portal = dynamic_cast<OcclusionPortal*>(Object::FindObjectByInstanceID(instanceID));
    if (portal == nullptr)
        return false;
    portal->SetPortalIndex(gate);
    // Changes made while the portal had no gate index did not reach the scene, so the present
    // state is handed over now.
    open = portal->CalculatePortalOpen();
    return true;
}
} // namespace

// ---- scene settings

SceneSettings::SceneSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

SceneSettings::~SceneSettings()
{
    RendererScene& scene = GetRendererScene();
    // Compared by pointer, so that settings going away leave alone data that the scene took from
    // other settings.
    if (m_Data != nullptr && scene.GetOcclusionData() == m_Data.get())
        scene.InvalidateOcclusionData();
}

void SceneSettings::SetOcclusionBytes(const std::vector<uint8_t>& bytes)
{
    RendererScene& scene = GetRendererScene();
    // The scene has to drop the data before the reset below frees it.
    if (m_Data != nullptr && scene.GetOcclusionData() == m_Data.get())
        scene.CleanupOcclusionData();
    m_Data.reset();
    if (bytes.empty())
        return;
    m_Data = OcclusionKit::GetKit().LoadData(bytes.data(), bytes.size());
    if (m_Data != nullptr && m_Data->IsDeprecatedFormat())
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        m_Data.reset();
    }
}

template<class T>
void SceneSettings::TransferFields(T& transfer)
{
    LevelGameManager::Transfer(transfer);
    std::vector<uint8_t> bytes;
    if (transfer.IsWriting() && m_Data != nullptr)
        bytes = m_Data->GetBytes();
    transfer.Transfer(bytes, "m_PVSData");
    // The byte count can be any number, so padding brings the next field back to its alignment.
    transfer.Align();
    // The arrays that go with the bytes are read after them, so the scene is invalidated later, in
    // AwakeFromLoad.
    if (transfer.IsReading())
        SetOcclusionBytes(bytes);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

TEVLO_IMPLEMENT_TRANSFERS(SceneSettings);

void SceneSettings::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    // The first settings to awake keep the slot; later ones do not replace them.
    if (GetManagerTable().GetManagerIfExists(kSceneSettingsSlot) == nullptr)
        GetManagerTable().SetManager(kSceneSettingsSlot, this);
    GetRendererScene().InvalidateOcclusionData();
}

SceneSettings* GetSceneSettingsPtr() { return dynamic_cast<SceneSettings*>(GetManagerTable().GetManagerIfExists(kSceneSettingsSlot)); }

// ---- portals and areas

OcclusionPortal::OcclusionPortal(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

template<class T>
void OcclusionPortal::TransferFields(T& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

TEVLO_IMPLEMENT_TRANSFERS(OcclusionPortal);

bool OcclusionPortal::CalculatePortalOpen() const
{
    const GameObject* go = GetGameObjectPtr();
    // Closed in one case: an active game object with m_Open false.
    return go == nullptr || !go->IsActive() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // Without a gate index the value waits in m_Open until AssignPortal reads it.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, CalculatePortalOpen());
}

void OcclusionPortal::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, CalculatePortalOpen());
}

void OcclusionPortal::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    // True is passed outright, so the gate opens whether or not the game object already counts as
    // inactive.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, true);
}

OcclusionArea::OcclusionArea(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

void OcclusionArea::Reset()
{
    Component::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
}

template<class T>
void OcclusionArea::TransferFields(T& transfer)
{
    Component::Transfer(transfer);
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(2);
    // Size before centre, the reverse of OcclusionPortal; the order is the stored layout.
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(OcclusionArea);

void InstallOcclusionHooks()
{
    RendererSceneOcclusionSource source;
    source.getData = &SourceData;
    source.getObjectIDs = &SourceObjects;
    source.getPortalIDs = &SourcePortals;
    source.assignPortal = &AssignPortal;
    SetRendererSceneOcclusionSource(source);
}
