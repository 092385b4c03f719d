/*
 * Keeps drawable components in step with the renderer scene and lends their property values to
 * materials. Changes to visibility, transform or bounds set flags or link the renderer into a
 * static queue; UpdateAllQueuedRenderers then drains it and UpdateRenderer enters the scene and
 * fills the node. Leaving the scene happens at once, without waiting for the queue. World bounds
 * are computed lazily, when GetWorldAABB finds a dirty flag. The m_SceneHandle field is -1 outside
 * the scene, and code that touches a node checks it first.
 */
#include "Runtime/Meshes/Renderer.h"

#include "Runtime/Core/Hash.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include <algorithm>
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <type_traits>

namespace
{
// Both hooks stay null until their setters run, so callers test them before use.
RendererLODFieldsFunction g_LODFields = nullptr;
RendererLODRemoveFunction g_LODRemove = nullptr;
// A script on the object answers "OnWillRenderObject".
constexpr int kWillRenderMessageBit = 16;

// A renderer class without its implementation yet is made as a stand-in
// that keeps only its class identity: it gets the messages of class 25 but
// is no Renderer.
void HandleTransformChanged(Object* receiver, int, MessageData&)
{
    if (auto* renderer = dynamic_cast<Renderer*>(receiver))
        renderer->OnTransformChanged();
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    if (auto* renderer = dynamic_cast<Renderer*>(receiver))
        renderer->OnLayersChanged();
}

// Picks out the loading transfer, where fields derived from the loaded ones have to be rebuilt.
template<class T>
constexpr bool kIsReading = std::is_same_v<T, BinaryReadTransfer>;
}

// ---- BaseRenderer

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The flags are cleared after the update, not before, because UpdateTransformInfo reads
        // them to choose what to recompute.
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_WorldAABB;
}

void BaseRenderer::ComputeCustomPropertiesHash()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomPropertiesHash = 0;
        return;
    }
    const ShaderPropertyBlock& block = *m_CustomProperties;
    // The hash of the entries seeds the hash of the values, so the result depends on both the
    // layout and the numbers. Without a block the hash is 0.
    uint32_t hash = MurmurHash2A(block.GetEntries(), block.GetEntryCount() * sizeof(ShaderPropertyBlockEntry), 0);
    m_CustomPropertiesHash = MurmurHash2A(block.GetValues(), block.GetValueCount() * sizeof(float), hash);
}

CustomPropertiesOverride::~CustomPropertiesOverride() { Restore(); }

// Exchanging swaps the stored value with the material's. If a material holds 1 and is lent 2 and
// then 3 under one name, the list keeps 1 and 2; walking it backwards puts back 2, then 1. With an
// empty list this does nothing, so it can run again from the destructor.
void CustomPropertiesOverride::Restore()
{
    // Last lent first, so a name lent twice ends with the material's value.
    for (auto it = m_Lent.rbegin(); it != m_Lent.rend(); ++it)
        m_Material->ExchangeRuntimeValue(it->name, it->values, it->count);
    m_Lent.clear();
    m_Material = nullptr;
}

void BaseRenderer::ApplyCustomProperties(Material& material, Shader* shader, int subShaderIndex, CustomPropertiesOverride& lent) const
{
    // An override object can be reused, so what it lent before goes back first, while m_Material
    // still names the material it came from.
    lent.Restore();
    if (m_CustomProperties == nullptr)
        return;
    if (shader == nullptr)
        shader = material.GetShader();
    const Prismcode::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return;
    const ShaderArray<int32_t>& names = runtime->GetSubShader(subShaderIndex).GetPropertyIDs();
    const ShaderPropertyBlock& block = *m_CustomProperties;
    const ShaderPropertyBlockEntry* entries = block.GetEntries();
    const float* values = block.GetValues();
    lent.m_Material = &material;
    for (size_t i = 0; i < block.GetEntryCount(); ++i)
    {
        const ShaderPropertyBlockEntry& e = entries[i];
        // Texture entries and names the chosen sub-shader does not list are left alone.
        if (e.texDim != 0 || std::find(names.begin(), names.end(), e.nameID) == names.end())
            continue;
        int count = 0;
        // Only a 4x4 matrix, a four-component row and a single float can be lent; any other shape
        // leaves the count at 0 and is skipped below.
        if (e.rows == 4 && e.cols == 4)
            count = 16;
        else if (e.rows == 1 && e.cols == 4)
            count = 4;
        else if (e.rows == 1 && e.cols == 1)
            count = 1;
        // The whole range must lie inside the block's values: an offset of 12 with 4 floats needs
        // at least 16 values. The negative test comes first because the cast to size_t would turn
        // a negative offset into a huge one.
        if (count == 0 || e.offset < 0 || size_t(e.offset) + size_t(count) > block.GetValueCount())
            continue;
        CustomPropertiesOverride::Lent value;
        value.name = e.nameID;
        value.count = count;
        std::copy(values + e.offset, values + e.offset + count, value.values);
        // After a successful exchange value.values holds the material's former numbers, which is
        // what Restore needs. A refused exchange is not recorded, so nothing is put back for it.
        if (material.ExchangeRuntimeValue(value.name, value.values, count))
            lent.m_Lent.push_back(value);
    }
}

void BaseRenderer::SetLightmapIndexInt(int index)
{
    // -1 is the ordinary way to ask for no lightmap and is accepted silently, while other values
    // outside 0 to 255 log an error and end with the same setting.
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmap;
        return;
    }
    if (index < 0 || index > 255)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kNoLightmap;
        return;
    }
    m_LightmapIndex = uint8_t(index);
}

// ---- Renderer

Renderer* Renderer::s_QueueHead = nullptr;
PPtr<Transform> Renderer::s_StaticBatchFallback;

Renderer::Renderer(RendererType type, MemoryLabel label, ObjectCreationMode mode) : Component(label, mode), BaseRenderer(type)
{
}

void SetRendererLODFieldsFunction(RendererLODFieldsFunction function) { g_LODFields = function; }
void SetRendererLODRemoveFunction(RendererLODRemoveFunction function) { g_LODRemove = function; }

Renderer::~Renderer()
{
    // The queue holds raw pointers, so a dying renderer has to leave it before its memory goes.
    Unlink();
    // The scene is told directly instead of through RemoveFromScene, so no became-invisible event
    // or message is sent from a half-destroyed object.
    if (m_SceneHandle != -1)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    if (m_OwnedProperties != nullptr)
    {
        TEVLO_DELETE(m_OwnedProperties, kMemRenderer);
        m_OwnedProperties = nullptr;
        // The base's pointer refers to the block just deleted, so it is cleared with it.
        m_CustomProperties = nullptr;
    }
    if (m_LODGroup != 0 && g_LODRemove != nullptr)
        g_LODRemove(*this);
}

void Renderer::InitializeClass()
{
    // Callbacks are registered only while the dispatcher has not been initialized; without a
    // dispatcher, or after that point, the call does nothing.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnLayersChanged, &HandleLayersChanged, 0);
        }
}

// The order of these calls and the Align steps between them set the binary layout, so moving,
// adding or dropping one changes how stored data is read.
template<class TransferFunction>
void Renderer::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001 | 0x200000);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
    // The layer's index is not stored. It is looked up from the stored unique ID on every load,
    // since the index depends on the current list of layers.
    if constexpr (kIsReading<TransferFunction>)
        m_SortingLayerIndex = int16_t(TagManager::GetSortingLayerIndexFromUniqueID(m_SortingLayerID));
}

TEVLO_IMPLEMENT_TRANSFERS(Renderer);

void Renderer::ResetFromContext()
{
    Component::ResetFromContext();
    // Added components start with one empty material slot.
    SetMaterialCount(1);
}

void Renderer::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    if ((awakeMode & 1) == 0)
        SetVisible(m_Visible);
    const GameObject* go = GetGameObjectPtr();
    // This has the last word over the queueing done by SetVisible. It looks at the game object
    // alone, so a disabled renderer on an active object is queued too, and UpdateRenderer then
    // keeps it out of the scene.
    SetQueuedForUpdate(go != nullptr && go->IsActive());
    // Loading writes the order and layer fields without their setters, so the combined key is
    // rebuilt here.
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    // Loaded data can hold a sub-mesh list of another length than the material list.
    KeepSubsetIndicesInStep();
}

bool Renderer::ShouldBeInScene() const
{
    const GameObject* go = GetGameObjectPtr();
    return m_Enabled && m_Visible && go != nullptr && go->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the current flag back in changes nothing about visibility but makes the scene
    // membership be judged again with the new enabled state.
    SetVisible(m_Visible);
}

// Entering the scene is deferred to the queue, while leaving it is immediate. When the wanted and
// actual state agree the queue is left as it is, so a renderer hidden again before its update may
// still be queued; UpdateRenderer repeats the test and does not add it.
void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool should = ShouldBeInScene();
    if (should == IsInScene())
        return;
    if (should)
    {
        if (!IsQueuedForUpdate())
            SetQueuedForUpdate(true);
        return;
    }
    RemoveFromScene();
    SetQueuedForUpdate(false);
    InvokeEvent(1);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Visibility is read before the scene drops the node, and the handle is cleared before the
    // callbacks run, so they find the renderer already outside the scene.
    const bool wasVisible = m_IsVisibleInScene;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    RemoveFromScene();
    SetQueuedForUpdate(false);
}

void Renderer::SupportedMessagesDidChange(int newMask)
{
    Component::SupportedMessagesDidChange(newMask);
    // The node caches whether a script wants the will-render message. Outside the scene there is
    // no node to correct, and UpdateRenderer reads the mask afresh on entry.
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).willRender = (newMask & kWillRenderMessageBit) != 0;
}

void Renderer::UpdateRenderer()
{
    // Conditions may have changed since the renderer was queued, so they are tested again here.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    RendererScene& scene = GetRendererScene();
    if (m_SceneHandle == -1)
        m_SceneHandle = scene.AddRenderer(*this);
    // A renderer the scene did not take has already left the queue when called from the drain, so
    // it stays out until something queues it again.
    if (m_SceneHandle == -1)
        return;
    // GetWorldAABB recomputes the box if it is dirty, so the node gets current bounds. Clearing
    // needsBoundsRefresh afterwards lets the next BoundsChanged report again.
    scene.SetNodeBounds(m_SceneHandle, GetWorldAABB());
    RendererSceneNode& node = scene.GetNode(m_SceneHandle);
    node.needsBoundsRefresh = false;
    node.willRender = (GetGameObject().GetSupportedMessages() & kWillRenderMessageBit) != 0;
    node.layer = GetLayer();
    // Zeros stand for no LOD group and remain when the renderer has none or no LOD hook is set.
    node.lodGroupIndex = 0;
    node.lodMask = 0;
    if (m_LODGroup != 0 && g_LODFields != nullptr)
        g_LODFields(*this, node.lodGroupIndex, node.lodMask);
}

// ---- the update queue

void Renderer::Unlink()
{
    // This test protects the list: an unqueued renderer has no previous link, so the code below
    // would take it for the head and set s_QueueHead to null, losing every queued renderer.
    if (!IsQueuedForUpdate())
        return;
    if (m_QueuePrevious != nullptr)
        m_QueuePrevious->m_QueueNext = m_QueueNext;
    else
        s_QueueHead = m_QueueNext;
    if (m_QueueNext != nullptr)
        m_QueueNext->m_QueuePrevious = m_QueuePrevious;
    m_QueuePrevious = nullptr;
    m_QueueNext = nullptr;
}

// Queueing puts the renderer at the front, even if it was already linked further back: with A, B,
// C in the queue, queueing C gives C, A, B.
void Renderer::SetQueuedForUpdate(bool queued)
{
    if (!queued)
    {
        Unlink();
        return;
    }
    if (s_QueueHead == this)
        return;
    Unlink();
    m_QueueNext = s_QueueHead;
    if (s_QueueHead != nullptr)
        s_QueueHead->m_QueuePrevious = this;
    s_QueueHead = this;
}

void Renderer::UpdateAllQueuedRenderers()
{
    // Renderers queued during the pass go to the front, behind the walk, and
    // wait for the next pass.
    Renderer* renderer = s_QueueHead;
    while (renderer != nullptr)
    {
        // Unlink clears the link, so the next renderer is read first. Unlinking before the update
        // also lets a renderer queue itself again from within UpdateRenderer.
        Renderer* next = renderer->m_QueueNext;
        renderer->Unlink();
        renderer->UpdateRenderer();
        renderer = next;
    }
}

// ---- visibility

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    // Listeners to the event hear before the components' messages here; RendererBecameInvisible
    // does it the other way round.
    InvokeEvent(0);
    MessageData data;
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessageToComponents(kOnBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageData data;
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessageToComponents(kOnBecameInvisible, data);
    InvokeEvent(1);
}

int Renderer::GetLayer() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? int(go->GetLayer()) : 0;
}

// ---- materials and subsets

Material* Renderer::GetMaterialAt(int index) const
{
    return index >= 0 && size_t(index) < m_Materials.size() ? static_cast<Material*>(m_Materials[size_t(index)]) : nullptr;
}

// An empty list means that material i draws sub-mesh i. Otherwise the index is used unchecked and
// must be within the list.
int Renderer::GetSubsetIndex(int materialIndex) const
{
    return m_SubsetIndices.empty() ? materialIndex : int(m_SubsetIndices[size_t(materialIndex)]);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(size_t(count));
    KeepSubsetIndicesInStep();
    BoundsChanged();
}

// Does nothing for an empty list, which already fits any number of materials. Added slots draw the
// sub-mesh of their own number: {4, 5} grown to four materials becomes {4, 5, 2, 3}. A shorter
// material list cuts off the tail.
void Renderer::KeepSubsetIndicesInStep()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::SetSubsetIndex(int materialIndex, int subset)
{
    // The implied mapping is written out before one slot changes, so the others keep their
    // sub-mesh: with three materials, setting slot 1 to 7 gives {0, 7, 2}. A non-empty list also
    // makes GetRenderingTransform treat the renderer as statically batched.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subset);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary frees the storage, which clear() would keep. Once empty, the
    // renderer is drawn with its own transform again.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    BoundsChanged();
}

// ---- sorting

Material* Renderer::GetInstantiatedMaterial(int index)
{
    // An index outside the list gives a null source instead of reading past the end.
    Material* material = index >= 0 && index < GetMaterialCount() ? static_cast<Material*>(GetMaterial(index)) : nullptr;
    Material* own = Material::GetInstantiatedMaterial(material, GetInstanceID(), false);
    // If the slot already holds the renderer's own copy there is nothing to store, and a negative
    // index has no slot to store into.
    if (own == material || index < 0)
        return own;
    // The list must grow before SetMaterial, which does not check its index.
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    SetMaterial(own, index);
    return own;
}

uint32_t Renderer::GetSortingLayerUserID() const
{
    return m_SortingLayerIndex == 0 ? 0 : TagManager::GetSortingLayerUserIDFromIndex(m_SortingLayerIndex);
}

void Renderer::SetSortingLayerUserID(uint32_t userID) { SetSortingLayerUniqueID(TagManager::GetSortingLayerUniqueIDFromUserID(userID)); }

std::string Renderer::GetSortingLayerName() const
{
    return m_SortingLayerIndex == 0 ? std::string() : TagManager::GetSortingLayerNameFromIndex(m_SortingLayerIndex);
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    // An empty name selects index 0, the default layer. From there the index becomes a user ID and
    // then the unique ID, so the change passes through SetSortingLayerUniqueID like any other.
    const int index = name.empty() ? 0 : TagManager::GetSortingLayerIndexFromName(name);
    SetSortingLayerUserID(TagManager::GetSortingLayerUserIDFromIndex(index));
}

void Renderer::SetSortingLayerUniqueID(uint32_t id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The index and the key both derive from the ID and are renewed in this order, because the key
    // is built from the index.
    m_SortingLayerIndex = int16_t(TagManager::GetSortingLayerIndexFromUniqueID(id));
    UpdateSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

// ---- properties, transform and bounds

ShaderPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    // The renderer owns the block and keeps it until destruction. The base's pointer is set to the
    // same block, which is how ApplyCustomProperties finds it. Writing into the block does not
    // renew the hash; ComputeCustomPropertiesHash does that.
    if (m_OwnedProperties == nullptr)
    {
        m_OwnedProperties = TEVLO_NEW(ShaderPropertyBlock, kMemRenderer)();
        m_CustomProperties = m_OwnedProperties;
    }
    return *m_OwnedProperties;
}

Transform& Renderer::GetRenderingTransform() const
{
    // Without a sub-mesh list the renderer must be on a game object that has a transform, as the
    // result is dereferenced unchecked.
    if (m_SubsetIndices.empty())
        return *GetGameObject().QueryTransform();
    // Statically batched geometry is drawn in its root's space, or in world
    // space through a hidden transform at the origin.
    if (Transform* root = m_StaticBatchRoot)
        return *root;
    return GetStaticBatchFallbackTransform();
}

namespace
{
// A hidden game object that is never saved, with its transform appended
// quietly: made before the message dispatcher starts.
Transform* MakeStaticBatchFallback()
{
    auto* go = static_cast<GameObject*>(ProduceObjectOfClass<GameObject>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(go);
    go->Reset();
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    auto* transform = static_cast<Transform*>(ProduceObjectOfClass<Transform>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(transform);
    transform->Reset();
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->AppendComponentNoNotify(*transform);
    go->SetHideFlags(kHideAndDontSave);
    return transform;
}
} // namespace

void Renderer::PostInitializeClass()
{
    if (s_StaticBatchFallback.IsNull())
        s_StaticBatchFallback = MakeStaticBatchFallback();
}

Transform* Renderer::PeekStaticBatchFallbackTransform() { return s_StaticBatchFallback; }

Transform& Renderer::GetStaticBatchFallbackTransform()
{
    // Also made here when graphics never started (a headless run) or the
    // object was destroyed since.
    if (s_StaticBatchFallback.IsNull())
        s_StaticBatchFallback = MakeStaticBatchFallback();
    return *s_StaticBatchFallback;
}

void Renderer::CleanupClass()
{
    // Only the reference is dropped here; a later GetStaticBatchFallbackTransform would make a new
    // object.
    s_StaticBatchFallback = PPtr<Transform>();
}

void Renderer::BoundsChanged()
{
    // The flag alone is enough outside the scene, since UpdateRenderer fetches the bounds on
    // entry.
    m_BoundsDirty = true;
    if (m_SceneHandle == -1)
        return;
    RendererSceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    // A node already waiting for a refresh has been reported, so many changes before the refresh
    // cost one note to the scene.
    if (node.needsBoundsRefresh)
        return;
    node.needsBoundsRefresh = true;
    GetRendererScene().NoteBoundsChanged(m_SceneHandle);
}

void Renderer::OnTransformChanged()
{
    // Set before BoundsChanged so that both flags stand when the box is next asked for; a moved
    // renderer then recomputes its matrix and its local box together.
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::OnLayersChanged()
{
    if (m_SceneHandle != -1)
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::UpdateTransformInfo()
{
    // A renderer off its game object, or on one without a transform (neither
    // survives a load, but a script can still hold one), keeps its last place.
    if (m_SubsetIndices.empty() && (GetGameObjectPtr() == nullptr || GetGameObject().QueryTransform() == nullptr))
        return;
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        m_InverseScale = 1.0f;
        m_TransformType = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
    // With type 0 there is no scale to split off, and the inverse scale keeps the 1 set with the
    // matrix.
    if (m_TransformType == 0)
        return;
    Matrix4x4f residual;
    float uniformScale = 1.0f;
    // The split overwrites m_WorldMatrix and returns the remaining scale in a matrix of its own. A
    // uniform scale of 0.25 gives an inverse scale of 4.
    m_TransformType = t.GetWorldMatrixSplitScale(m_WorldMatrix, residual, uniformScale);
    // A zero scale draws nothing; keeping 1 keeps the lighting finite.
    m_InverseScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
    if ((m_TransformType & kNonUniformScaleTransform) != 0)
    {
        // The box is measured afresh before the residual scale is applied; scaling a box that
        // already carries it would apply the scale twice.
        UpdateLocalAABB();
        AABB scaled;
        TransformAABB(m_LocalAABB, residual, scaled);
        m_LocalAABB = scaled;
    }
}

namespace
{
// A renderer measures its game object while the object is active and the
// renderer's visible flag is set (a disabled renderer still does).
Renderer* MeasuringRenderer(GameObject& go)
{
    Renderer* renderer = go.QueryComponentOfType<Renderer>();
    return renderer != nullptr && go.IsActive() && renderer->GetVisible() ? renderer : nullptr;
}

const Mesh* FilteredMesh(GameObject& go)
{
    const MeshFilter* filter = go.QueryComponentOfType<MeshFilter>();
    return filter != nullptr ? static_cast<const Mesh*>(filter->GetSharedMesh()) : nullptr;
}
} // namespace

bool CalculateWorldAABB(GameObject& go, AABB& out)
{
    // Cleared first, so each return of false leaves an empty box.
    out = AABB::zero;
    if (Renderer* renderer = MeasuringRenderer(go))
    {
        out = renderer->GetWorldAABB();
        return true;
    }
    // A hidden or disabled sprite still measures its sprite.
    AABB local;
    if (const Mesh* mesh = FilteredMesh(go))
        local = mesh->GetBounds();
    else
    {
        // The cast gives null for an object that reports this class but is not implemented as a
        // SpriteRenderer.
        auto* sprite = dynamic_cast<SpriteRenderer*>(go.QueryComponentExactType(SpriteRenderer::kClassID));
        const Sprite* shown = sprite != nullptr ? static_cast<const Sprite*>(sprite->GetSprite()) : nullptr;
        if (shown == nullptr)
            return false;
        local = shown->GetBounds();
    }
    Transform* transform = go.QueryTransform();
    if (transform == nullptr)
        return false;
    TransformAABB(local, transform->GetLocalToWorldMatrix(), out);
    return true;
}

bool CalculateLocalAABB(GameObject& go, AABB& out)
{
    out = AABB::zero;
    Transform* transform = go.QueryTransform();
    if (Renderer* renderer = MeasuringRenderer(go); renderer != nullptr && transform != nullptr)
    {
        renderer->GetWorldAABB(); // refreshes the transform information
        // Going from the renderer's own box straight to the transform's space avoids boxing the
        // world box again, which would grow it under rotation. For a statically batched renderer
        // the matrix comes from the batch root, so the product also carries the box from that
        // space into this one.
        const Matrix4x4f toLocal = transform->GetWorldToLocalMatrix() * renderer->GetWorldMatrix();
        TransformAABB(renderer->GetLocalAABB(), toLocal, out);
        return true;
    }
    if (const Mesh* mesh = FilteredMesh(go))
    {
        // Mesh bounds are already in the object's own space, so no transform is needed here.
        out = mesh->GetBounds();
        return true;
    }
    return false;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const
{
    if (const Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return defaultPosition;
}
