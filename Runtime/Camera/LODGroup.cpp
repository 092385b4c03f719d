/*
 * Chooses which detail levels of a model are visible from how large it appears on screen. Each
 * active LODGroup component registers a slot in the manager, holding its heights turned into
 * distances, and writes that slot index and a level bit mask into the scene nodes of its
 * renderers. For a camera, CalculateLODMasks yields one mask per slot, in the same bit layout as
 * the node masks. Slots are kept dense, so removing one can move another, whose component is then
 * told its new index. In a component, -1 means not registered and 0 means registered without a
 * slot.
 */
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Culling.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Lets the generic transfer code walk a level's renderer list; each element is a small record
// around one reference.
template<>
struct SerializeTraits<LODGroup::LODRenderer>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    static void Transfer(LODGroup::LODRenderer& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.renderer, "renderer");
    }
};

// A level is its height followed by its renderers. The names passed here are the field names the
// transfer functions see, so changing one affects data that is matched by name.
template<>
struct SerializeTraits<LODGroup::LOD>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    static void Transfer(LODGroup::LOD& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(data.renderers, "renderers");
    }
};

namespace
{
LODGroupManager* g_Manager = nullptr;

// Message entry point; the integer payload is the mask of what changed in the transform.
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    if (auto* group = dynamic_cast<LODGroup*>(receiver))
        group->OnTransformChanged(int(data.data));
}

// Answers which slot and levels a renderer belongs to. A renderer without a group, or whose group
// no longer resolves, gets 0 and 0.
void RendererLODFields(const Renderer& renderer, int& index, uint32_t& mask)
{
    index = 0;
    mask = 0;
    if (auto* group = dynamic_cast<LODGroup*>(Object::FindObjectByInstanceID(renderer.GetLODGroup())))
        group->GetLODGroupIndexAndMask(renderer, index, mask);
}

void RemoveRendererFromLODGroup(Renderer& renderer)
{
    if (auto* group = dynamic_cast<LODGroup*>(Object::FindObjectByInstanceID(renderer.GetLODGroup())))
        group->RemoveRenderer(renderer);
}

// Does nothing for a renderer outside the scene, which has no node to write. Its values can be
// worked out later from the group's lists through RendererLODFields.
void WriteNodeLOD(Renderer& renderer, int index, uint32_t mask)
{
    if (!renderer.IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    const int handle = renderer.GetSceneHandle();
    if (handle < 0 || handle >= scene.GetNodeCount())
        return;
    scene.GetNode(handle).lodGroupIndex = index;
    scene.GetNode(handle).lodMask = mask;
}
} // namespace

void LODGroup::InitializeClass()
{
    // Callbacks are added only while the dispatcher is not yet initialized, so this has to run
    // before that point.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(LODGroup::kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

// ---- the manager

LODGroupManager::LODGroupManager() { m_Groups.resize(1); }

// Created at first use. UnregisterFromManager tests the pointer itself, so tearing down a group
// does not create a manager.
LODGroupManager& GetLODGroupManager()
{
    if (g_Manager == nullptr)
        g_Manager = TEVLO_NEW(LODGroupManager, kMemRenderer)();
    return *g_Manager;
}

// Higher values drop more of the detailed levels; the clamp keeps at least the coarsest possible
// level selectable.
void LODGroupManager::SetMaximumLODLevel(int level) { m_MaximumLODLevel = std::clamp(level, 0, kMaximumLODLevels - 1); }

// The returned index holds until some other slot is removed, which may move this one; the group
// hears of that through SetLODGroupIndex.
int LODGroupManager::AddLODGroup(const LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    m_Groups.emplace_back();
    const int index = int(m_Groups.size()) - 1;
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    return index;
}

int LODGroupManager::AddLODGroup(const float* heights, int count, float transitionHeight, const Vector3f& worldReferencePoint, float worldSize)
{
    m_Groups.emplace_back();
    const int index = int(m_Groups.size()) - 1;
    UpdateLODGroupParameters(index, heights, count, transitionHeight, worldReferencePoint, worldSize);
    return index;
}

// The index must name an existing slot, since the group pointer is stored there directly. That
// pointer is what RemoveLODGroup uses to report a move.
void LODGroupManager::UpdateLODGroupParameters(int index, const LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    float heights[kMaximumLODLevels];
    const int count = std::min(int(group.GetLODs().size()), kMaximumLODLevels);
    for (int i = 0; i < count; ++i)
        heights[i] = group.GetLODs()[size_t(i)].screenRelativeHeight;
    UpdateLODGroupParameters(index, heights, count, group.GetScreenRelativeTransitionHeight(), worldReferencePoint, worldSize);
    m_Groups[size_t(index)].group = &group;
}

void LODGroupManager::UpdateLODGroupParameters(int index, const float* heights, int count, float transitionHeight,
                                               const Vector3f& worldReferencePoint, float worldSize)
{
    // Slot 0 must stay a placeholder, so it is refused like an index past the end.
    if (index <= 0 || size_t(index) >= m_Groups.size())
        return;
    LODGroupData& data = m_Groups[size_t(index)];
    // The distances live in an array of eight: a longer list from data is cut.
    count = std::clamp(count, 0, kMaximumLODLevels);
    data.worldReferencePoint = worldReferencePoint;
    data.lodCount = count;
    float cull = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Height is the share of the screen the object fills, so size divided by height is the
        // scaled distance at which the level ends. Size 2 with heights 0.5 and 0.25 gives 4 and 8.
        // A height of zero gives infinity: that level has no far end.
        data.distances[i] = heights[i] > 0.0f ? worldSize / heights[i] : std::numeric_limits<float>::infinity();
        cull = std::max(cull, data.distances[i]);
    }
    // Squared, to be compared with a squared distance; for 4 and 8 it is 64.
    data.cullDistanceSquared = cull * cull;
    data.fadeDistance = 0.0f;
    // A band as wide as the first height (or wider) would divide by zero or
    // turn negative: no cross-fade then.
    if (transitionHeight > 1e-5f && count > 0 && heights[0] - transitionHeight > 0.0f)
        data.fadeDistance = worldSize / (heights[0] - transitionHeight) - worldSize / heights[0];
}

// The cheap update for a group that moved without changing scale: its distances depend on size and
// heights alone.
void LODGroupManager::UpdateReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && size_t(index) < m_Groups.size())
        m_Groups[size_t(index)].worldReferencePoint = worldReferencePoint;
}

// Fills the hole with the last slot to keep the array dense. With slots 1, 2 and 3, removing 1
// moves 3 into its place, and that group must learn its new index or its renderers would read the
// wrong mask.
void LODGroupManager::RemoveLODGroup(int index)
{
    if (index <= 0 || size_t(index) >= m_Groups.size())
        return;
    const size_t last = m_Groups.size() - 1;
    if (size_t(index) != last)
    {
        m_Groups[size_t(index)] = m_Groups[last];
        if (const LODGroup* moved = m_Groups[size_t(index)].group)
            const_cast<LODGroup*>(moved)->SetLODGroupIndex(index);
    }
    m_Groups.pop_back();
}

// Writes one mask per slot: bit i set means level i is drawn, 0 means the group is culled. Slots
// past the end of the group list are left untouched, so the array should be sized to match.
void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, size_t count) const
{
    if (count == 0)
        return;
    // The height of the view at distance 1, or the fixed height of an orthographic view.
    // Multiplied by distance it becomes comparable with size divided by height.
    float scale = parameters.orthographic ? 2.0f * parameters.orthographicSize
                                          : 2.0f * std::tan(parameters.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // A bias of 2 halves the scaled distance, so each level lasts twice as far.
    scale /= m_LODBias;
    masks[0] = 0;
    // Starting past level 0 removes finer levels. A near group then takes the first level allowed,
    // because its scaled distance is also below that level's limit.
    const int first = std::clamp(m_MaximumLODLevel, 0, kMaximumLODLevels - 1);
    for (size_t g = 1; g < count && g < m_Groups.size(); ++g)
    {
        const LODGroupData& data = m_Groups[g];
        uint8_t mask = 0;
        float r = scale;
        if (!parameters.orthographic)
        {
            r = scale * Magnitude(parameters.lodPosition - data.worldReferencePoint);
            // A perspective view can reject a group here before looking at any level. An
            // orthographic one has the same r for every group and gets 0 by matching no level.
            if (r * r > data.cullDistanceSquared)
            {
                masks[g] = 0;
                continue;
            }
        }
        uint32_t bit = 1u << uint32_t(first);
        for (int i = first; i < data.lodCount; ++i, bit <<= 1)
        {
            // The first limit beyond r wins. At 90 degrees and bias 1 the scale is 2: with limits
            // 4 and 8, distance 1.5 gives r = 3 and level 0, distance 3 gives r = 6 and level 1.
            if (r * r < data.distances[i] * data.distances[i])
            {
                mask = uint8_t(bit);
                // Close to the end of a level both it and the next are drawn. With limit 4 and
                // band 1, r = 3.5 leaves 0.5, so the mask is 1 | 2 = 3.
                if (data.fadeDistance != 0.0f && data.distances[i] - r < data.fadeDistance)
                    mask = uint8_t(bit | (bit << 1));
                break;
            }
        }
        masks[g] = mask;
    }
}

// ---- the component

LODGroup::LODGroup(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

// Releases the slot and the renderers even when Deactivate was not called first; a second call
// finds -1 and returns.
LODGroup::~LODGroup() { UnregisterFromManager(); }

void LODGroup::Reset()
{
    Component::Reset();
    m_LODs.clear();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
}

// Three empty levels for a newly added group. They are appended, so the list is expected to be
// empty, as Reset leaves it.
void LODGroup::SmartReset()
{
    for (float h : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = h;
        m_LODs.push_back(lod);
    }
}

// Extra levels are cut because masks are eight bits wide and a slot has room for that many
// distances.
void LODGroup::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

template<class T>
void LODGroup::TransferFields(T& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kCompactValueMask);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(LODGroup);

// May run again on a live component after its data was reloaded, so the old registration is
// dropped before a new one is made.
void LODGroup::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    UnregisterFromManager();
    const GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        RegisterWithManager();
}

void LODGroup::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    UnregisterFromManager();
}

// Registering again recomputes the distances and hands the new renderers their masks. The old
// renderers can still be released after m_LODs is replaced, because the cached ID list, not
// m_LODs, records them. An unregistered group just stores the list.
void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    m_LODs = lods;
    CheckConsistency();
    if (m_LODGroupIndex != -1)
    {
        UnregisterFromManager();
        RegisterWithManager();
    }
}

// Re-registration swaps a real slot for index 0 or back; an inactive group only remembers the flag
// until it wakes.
void LODGroup::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (m_LODGroupIndex != -1)
    {
        UnregisterFromManager();
        RegisterWithManager();
    }
}

// Without a transform the local point is used as it stands.
Vector3f LODGroup::GetWorldReferencePoint() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    return t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// Size times the largest axis scale, so a stretched object is judged by its longest side: size 5
// with scale 1, 3, 2 gives 15.
float LODGroup::GetWorldSize() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    if (t == nullptr)
        return m_Size;
    const Matrix3x3f m = t->GetWorldRotationAndScale();
    float largest = 0.0f;
    // The length of each matrix column is that axis's scale, whatever the rotation.
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::sqrt(m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c)));
    return m_Size * largest;
}

// Call only while unregistered. The index is assigned first because RegisterCachedRenderers writes
// it into the scene nodes. A disabled group still claims its renderers but points them to slot 0.
void LODGroup::RegisterWithManager()
{
    if (m_Enabled)
        m_LODGroupIndex = GetLODGroupManager().AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSize());
    else
        m_LODGroupIndex = 0;
    RegisterCachedRenderers();
}

void LODGroup::UnregisterFromManager()
{
    if (m_LODGroupIndex == -1)
        return;
    // The nodes have to let go of the index before the slot is removed, as another group may move
    // into it and its mask would then apply to these renderers.
    ClearCachedRenderers();
    if (m_LODGroupIndex != 0 && g_Manager != nullptr)
        g_Manager->RemoveLODGroup(m_LODGroupIndex);
    m_LODGroupIndex = -1;
}

// Called by the manager when this group's slot has moved. Only the index changes in the nodes,
// since the level masks do not depend on the slot.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (int id : m_CachedRenderers)
        if (auto* renderer = dynamic_cast<Renderer*>(Object::FindObjectByInstanceID(id)))
            if (renderer->IsInScene())
                GetRendererScene().GetNode(renderer->GetSceneHandle()).lodGroupIndex = index;
}

// Claims every listed renderer for this group and gives its node one bit per level it appears in.
// A renderer belongs to one group at a time: the first to register keeps it, and a later one only
// logs a warning.
void LODGroup::RegisterCachedRenderers()
{
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            const uint32_t bit = 1u << uint32_t(i);
            // The first sighting claims the renderer and sets its mask afresh. Found again in a
            // later level of the same group, it takes the last branch, which adds a bit: levels 0
            // and 1 make 1 | 2 = 3.
            if (renderer->GetLODGroup() == 0)
            {
                renderer->SetLODGroup(GetInstanceID());
                m_CachedRenderers.push_back(renderer->GetInstanceID());
                WriteNodeLOD(*renderer, m_LODGroupIndex, bit);
            }
            else if (renderer->GetLODGroup() != GetInstanceID())
            {
                const Object* other = Object::FindObjectByInstanceID(renderer->GetLODGroup());
                WarningStringObject(std::string("Renderer '") + renderer->GetName() + "' is registered with more than one LODGroup ('" + GetName() +
                                        "' and '" + (other != nullptr ? other->GetName() : "") + "').",
                                    renderer->GetInstanceID());
            }
            else if (renderer->IsInScene())
                GetRendererScene().GetNode(renderer->GetSceneHandle()).lodMask |= bit;
        }
}

// Undoes the claims so that another group can take the renderers. IDs that no longer resolve
// belong to destroyed renderers and are skipped.
void LODGroup::ClearCachedRenderers()
{
    for (int id : m_CachedRenderers)
        if (auto* renderer = dynamic_cast<Renderer*>(Object::FindObjectByInstanceID(id)))
        {
            renderer->SetLODGroup(0);
            WriteNodeLOD(*renderer, 0, 0);
        }
    m_CachedRenderers.clear();
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const
{
    // An unregistered group holds -1, which is no slot; the scene gets 0 instead.
    index = std::max(m_LODGroupIndex, 0);
    mask = 0;
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == renderer.GetInstanceID())
                mask |= 1u << uint32_t(i);
}

// Forgets the claim only; the levels still list the renderer, and its own group field is not
// touched here. Order in the cache means nothing, so the last entry fills the gap.
void LODGroup::RemoveRenderer(Renderer& renderer)
{
    const int id = renderer.GetInstanceID();
    // A renderer being destroyed has already left the instance-ID map: its
    // entry is the one that no longer resolves.
    auto it = id != 0 ? std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), id)
                      : std::find_if(m_CachedRenderers.begin(), m_CachedRenderers.end(),
                            [](int entry) { return Object::FindObjectByInstanceID(entry) == nullptr; });
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

// A change of scale alters the world size and with it every distance, so the whole slot is
// recomputed. Moving or rotating shifts just the reference point. Groups at -1 or 0 have no slot
// to update.
void LODGroup::OnTransformChanged(int changeMask)
{
    if (m_LODGroupIndex <= 0)
        return;
    if ((changeMask & kScaleChanged) != 0)
        GetLODGroupManager().UpdateLODGroupParameters(m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSize());
    else
        GetLODGroupManager().UpdateReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

// Gives the renderer code its way into LOD groups through function pointers; both functions find
// the group by the instance ID stored in the renderer.
void InstallLODGroupHooks()
{
    SetRendererLODFieldsFunction(&RendererLODFields);
    SetRendererLODRemoveFunction(&RemoveRendererFromLODGroup);
}
