/*
 * Keeps a bone-driven or blend-shaped renderer's mesh link, bounds and vertex buffer up to date,
 * and draws from that buffer. AwakeFromLoad and SetMesh resolve m_Mesh into the raw pointer
 * m_CachedMesh, which the bone, bounds, buffer and draw code works from. GetBoneMatrices supplies
 * the pose, from the listed transforms or from an animator's skeleton, to both the skin matrices
 * and the bounds. Visibility messages and the object's state decide whether the renderer sits in
 * the shared skinned list. m_MeshChanged and m_NeedsSkinning tell Render that the buffer is out of
 * date, while m_TransformDirty and the bounds flag ask for new matrices and boxes.
 */
#include "Runtime/Meshes/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The animation module's Animator, which this layer does not see.
constexpr int kAnimatorClassID = 95;

// The casts in these four handlers are unchecked. They hold because InitializeClass registers the
// handlers under this class's own kClassID.
void HandleBecameVisible(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible(); }
void HandleBecameInvisible(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible(); }
void HandleMeshDelete(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted(); }
void HandleMeshModified(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshModified(); }

// Gives the box a named serialized form of center and extent, so the layout of the data does not
// depend on how AABB stores itself.
struct SerializedBoundsAABB
{
    Vector3f m_Center, m_Extent;
    static const char* GetTypeString() { return "AABB"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

// Bone matrices on the stack for up to 31 bones, else on the heap.
class BoneScratch
{
public:
    explicit BoneScratch(size_t count)
    {
        if (count > kStack)
            m_Heap.resize(count);
    }
    // An empty heap vector is the sign that the stack array is in use: 31 bones stay on the stack,
    // 32 go to the heap. The pointer is good only while this object lives.
    Matrix4x4f* Get() { return m_Heap.empty() ? m_Stack : m_Heap.data(); }

private:
    static constexpr size_t kStack = 31;
    alignas(16) Matrix4x4f m_Stack[kStack];
    std::vector<Matrix4x4f> m_Heap;
};
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_MeshNode(this), m_SkinnedNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The animator's event list and the two linked lists refer to this object, so it leaves them
    // before anything is freed. FreeBuffers must run before the skinning info is deleted, because
    // it still calls into it.
    UnbindAnimator();
    m_SkinnedNode.RemoveFromList();
    m_MeshNode.RemoveFromList();
    FreeBuffers();
    if (m_GPUSkinning != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteGPUSkinningInfo(m_GPUSkinning);
    m_GPUSkinning = nullptr;
}

void SkinnedMeshRenderer::FreeBuffers()
{
    if (m_VBO != nullptr && IsGfxDevice())
    {
        // The skinning info has this buffer as its destination, so the link is cut before the
        // buffer is deleted.
        if (m_GPUSkinning != nullptr)
            m_GPUSkinning->SetDestVBO(nullptr);
        GetGfxDevice().DeleteVBO(m_VBO);
    }
    m_VBO = nullptr;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_OwnBuffer);
}

void SkinnedMeshRenderer::InitializeClass()
{
    // The callbacks are added only while the dispatcher is not yet initialized, whereas the field
    // names below are registered on every call.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnBecameVisible, &HandleBecameVisible, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnBecameInvisible, &HandleBecameInvisible, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &HandleMeshDelete, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMesh, &HandleMeshModified, 0);
        }
    // Lets data that stores the mesh reference as m_LodMesh load into the field now transferred as
    // m_Mesh.
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
}

void SkinnedMeshRenderer::CleanupClass() {}

// The order of the calls is the data layout, so reading and writing must share it. The remapping
// pass visits just the object references and skips plain values and alignment, which hold nothing
// to remap.
template<class TransferFunction>
void SkinnedMeshRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    constexpr bool kRemap = std::is_same_v<TransferFunction, ReferenceRemapTransfer>;
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_Quality, "m_Quality", 2048);
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
        transfer.Align();
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    if constexpr (!kRemap)
    {
        transfer.Align();
        transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    }
    transfer.Transfer(m_RootBone, "m_RootBone");
    if constexpr (!kRemap)
    {
        // The box goes through a temporary and back: a read takes the new values from it, and a
        // write puts the same values back.
        SerializedBoundsAABB box{m_AABB.m_Center, m_AABB.m_Extent};
        transfer.Transfer(box, "m_AABB");
        m_AABB = AABB(box.m_Center, box.m_Extent);
        transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(SkinnedMeshRenderer);

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

bool SkinnedMeshRenderer::IsActiveAndEnabled() const
{
    // Looks at the game object alone. The renderer's own enabled flag is not part of the answer,
    // so callers test GetEnabled() as well.
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void SkinnedMeshRenderer::AwakeFromLoad(int awakeMode)
{
    // Awake can run more than once on the same renderer, so existing skinning info is kept.
    if (m_GPUSkinning == nullptr && IsGfxDevice())
        m_GPUSkinning = GetGfxDevice().CreateGPUSkinningInfo();
    Renderer::AwakeFromLoad(awakeMode);
    // Must come before the weights are resized below, since it sets m_ChannelCount. With 5
    // channels, 2 loaded weights grow to 5 with zeros at the end; with 1 channel the second is
    // dropped.
    UpdateCachedMesh();
    UpdateSkinnedListMembership(IsActiveAndEnabled());
    m_TransformDirty = true;
    BoundsChanged();
    m_BlendShapeWeights.resize(size_t(m_ChannelCount), 0.0f);
}

void SkinnedMeshRenderer::Deactivate(int deactivateMode)
{
    Renderer::Deactivate(deactivateMode);
    // Passing false takes the renderer out of the list whatever its visible and enabled flags say.
    UpdateSkinnedListMembership(false);
    UnbindAnimator();
}

int SkinnedMeshRenderer::GetMeshID() const { return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() : 0; }

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const { return m_Mesh; }

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // Compares resolved pointers, so setting the same mesh again does not force a buffer refill or
    // new bounds.
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        BoundsChanged();
        m_TransformDirty = true;
        // The node is in one mesh's user list at a time: it leaves the old mesh before joining the
        // new one, and with no mesh it stays out.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    // Read again even when the mesh object is the same, so a changed number of channels is picked
    // up. The weights are not resized here, so their count may differ from m_ChannelCount.
    m_ChannelCount = mesh != nullptr ? int(mesh->GetBlendShapeData().channels.size()) : 0;
    // The skeleton nodes were found for the bones of the mesh held before.
    UnbindAnimator();
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // Drops the raw pointer before it can dangle. m_Mesh keeps its reference, which the next
    // UpdateCachedMesh resolves again.
    m_CachedMesh = nullptr;
    m_ChannelCount = 0;
    m_MeshNode.RemoveFromList();
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    // A non-empty bone list takes the place of the animator's skeleton, so the binding is no
    // longer needed. With an empty list, an existing binding may still be in use and stays.
    if (!m_Bones.empty())
        UnbindAnimator();
    m_TransformDirty = true;
    BoundsChanged();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
    m_RootBone = root;
    m_TransformDirty = true;
    BoundsChanged();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A stored quality above 0 wins over the quality level. For example, quality 0 with a level of
    // 2 gives 2, quality 3 gives 4, and quality 0 without settings gives 4.
    int quality = m_Quality;
    if (quality <= 0)
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        const QualitySetting* level = settings != nullptr ? settings->GetCurrentLevel() : nullptr;
        quality = level != nullptr ? level->blendWeights : 4;
    }
    // Files may hold 3 (or anything else): only 1, 2 and 4 have skinning
    // routines, every other count takes four bones.
    return quality == 1 || quality == 2 ? quality : 4;
}

Transform& SkinnedMeshRenderer::GetRootBoneTransform() const
{
    if (Transform* root = m_RootBone)
        return *root;
    // Without a root bone the object's own transform serves as root. The result is dereferenced
    // unchecked, so the renderer must be on a game object with a transform.
    return *GetGameObject().QueryTransform();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
    m_AABB = box;
    // Marks the box as given by the caller; otherwise the next UpdateTransformInfo would replace
    // it with a computed one.
    m_DirtyAABB = false;
    m_TransformDirty = true;
    BoundsChanged();
}

AABB SkinnedMeshRenderer::GetLocalAABBForScripts()
{
    // The returned box is ignored: the call is made to bring the stored boxes up to date before
    // one of them is handed out.
    if (m_TransformDirty || m_BoundsDirty)
        GetWorldAABB();
    return m_UpdateWhenOffscreen ? m_LocalAABB : m_AABB;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // Takes the smaller of the two counts, as they can differ after a mesh change. With 5 weights
    // and 3 channels, index 3 reads as 0 although a weight is stored.
    const int n = std::min(int(m_BlendShapeWeights.size()), m_ChannelCount);
    return index >= 0 && index < n ? m_BlendShapeWeights[size_t(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index < 0 || index >= m_ChannelCount)
    {
        ErrorStringObject(FormatString("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())), GetInstanceID());
        return;
    }
    // SetMesh can raise the channel count without touching the weights, so the vector is grown
    // here before the write.
    if (m_BlendShapeWeights.size() < size_t(m_ChannelCount))
        m_BlendShapeWeights.resize(size_t(m_ChannelCount), 0.0f);
    m_BlendShapeWeights[size_t(index)] = weight;
}

// ---- list membership and visibility

SkinnedMeshRenderer::SkinnedList& SkinnedMeshRenderer::GetSkinnedList()
{
    // Never destroyed: renderers may leave it during shutdown.
    static SkinnedList& list = *new SkinnedList();
    return list;
}

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active)
{
    SkinnedList& list = GetSkinnedList();
    const bool belongs = m_IsVisible && GetEnabled() && active;
    // Makes repeated calls harmless: the node is neither pushed twice nor removed twice.
    if (belongs == m_SkinnedNode.IsInList())
        return;
    if (belongs)
        list.push_back(m_SkinnedNode);
    else
        m_SkinnedNode.RemoveFromList();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_IsVisible = true;
    if (m_UpdateWhenOffscreen || static_cast<Transform*>(m_RootBone) != nullptr)
        m_TransformDirty = true;
    UpdateSkinnedListMembership(IsActiveAndEnabled());
    // The vertices may date from before the renderer went out of view. This flag stops Render from
    // taking the buffer as current.
    m_NeedsSkinning = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_IsVisible = false;
    UpdateSkinnedListMembership(IsActiveAndEnabled());
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsActiveAndEnabled();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || static_cast<Transform*>(m_RootBone) != nullptr))
    {
        // Bones and the root bone move without telling the renderer.
        SetQueuedForUpdate(true);
        m_TransformDirty = true;
        BoundsChanged();
    }
    UpdateSkinnedListMembership(active);
    Renderer::UpdateRenderer();
}

// ---- bones and bounds

// ---- the animator's skeleton

bool SkinnedMeshRenderer::UsesAnimatorSkeleton() const
{
    return m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindposes().empty();
}

void SkinnedMeshRenderer::AnimatorEvent(void* userData, Object* sender, int eventCode)
{
    // The user data is the renderer that BindAnimator passed to AddEvent.
    auto* renderer = static_cast<SkinnedMeshRenderer*>(userData);
    // An animator going away is as good as one clearing its bindings: the
    // renderer must not keep pointing at it.
    if (renderer->m_Animator == sender && (eventCode == kAnimatorBindingsClearedEvent || eventCode == kWillDestroyEvent))
        renderer->UnbindAnimator();
}

void SkinnedMeshRenderer::UnbindAnimator()
{
    // The callback and user data must match the pair given to AddEvent. When nothing is bound this
    // step is skipped, so callers need not check first.
    if (m_Animator != nullptr)
        m_Animator->RemoveEvent(&AnimatorEvent, this);
    m_Animator = nullptr;
    std::vector<uint16_t>().swap(m_SkeletonIndices);
}

void SkinnedMeshRenderer::BindAnimator()
{
    // Removes the earlier event registration first, so that binding again never leaves two. The
    // early returns below then leave m_Animator null, and the next GetBoneMatrices call tries
    // again.
    UnbindAnimator();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetBindposes().size() != mesh->GetBoneNameHashes().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    GameObject* go = GetGameObjectPtr();
    IAnimation* animation = GetAnimationInterface();
    Component* animator = go != nullptr ? GetComponentInParentsExactType(*go, kAnimatorClassID) : nullptr;
    if (animator == nullptr || animation == nullptr)
        return;
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Nodes start at -1, so a hash that gets no node ends up as 65535 in the unsigned index list.
    std::vector<int16_t> nodes(hashes.size(), -1);
    m_SkeletonIndices.assign(hashes.size(), 0);
    if (animation->PathHashesToIndices(*animator, hashes.data(), int32_t(hashes.size()), nodes.data()))
        for (size_t i = 0; i < nodes.size(); ++i)
            m_SkeletonIndices[i] = uint16_t(nodes[i]);
    else
        m_SkeletonIndices.clear();
    // Stored even when the lookup failed. A bound animator with an empty index list is how
    // GetBoneMatrices recognizes a failed binding and does not retry it.
    m_Animator = animator;
    m_Animator->AddEvent(&AnimatorEvent, this);
}

bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* out, int count)
{
    if (UsesAnimatorSkeleton())
    {
        // A failed binding stays until the animator rebinds: its error is
        // not repeated every frame.
        if (m_Animator == nullptr)
            BindAnimator();
        IAnimation* animation = GetAnimationInterface();
        if (m_Animator == nullptr || animation == nullptr || m_SkeletonIndices.empty() || count <= 0 ||
            size_t(count) > m_SkeletonIndices.size())
            return false;
        return animation->CalculateSkinMatrices(*m_Animator, m_SkeletonIndices.data(), int32_t(count), out);
    }
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[size_t(i)];
        if (bone == nullptr)
        {
            // The slot is filled rather than skipped, so later matrices keep the index that the
            // vertices and bind poses use.
            out[i] = Matrix4x4f::identity();
            continue;
        }
        out[i] = bone->GetLocalToWorldMatrix();
        any = true;
    }
    return any;
}

bool SkinnedMeshRenderer::GetSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    // A negative count turns into a huge size_t and is refused here, before scratch space is sized
    // from it.
    if (m_CachedMesh == nullptr || size_t(count) > m_CachedMesh->GetBindposes().size())
        return false;
    BoneScratch scratch{size_t(count)};
    if (!GetBoneMatrices(scratch.Get(), count))
        return false;
    // The bind pose takes a vertex into bone space, the bone's matrix brings it back out, and root
    // is applied last. With an identity root, a bind pose of -1 in x and a bone at x = 3, a vertex
    // at x = 1 goes to 0 and then to 3.
    MultiplyMatrixArrayWithBase4x4(&root, scratch.Get(), m_CachedMesh->GetBindposes().data(), out, size_t(count));
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBounds(const Matrix4x4f* bones, int count, MinMaxAABB& out) const
{
    // The highest bone index in the mesh must have a matrix: index 4 needs a count of at least 5.
    if (m_CachedMesh == nullptr || m_CachedMesh->GetMaxBoneIndex() >= count)
        return false;
    const std::vector<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& b = boxes[size_t(i)];
        if (b.IsEmpty())
            continue;
        AABB moved;
        // The boxes are moved without a bind pose, so they are already in bone space. The result
        // is in whatever space the bone matrices lead to: world for UpdateTransformInfo, root bone
        // for ComputeSkinnedBounds.
        TransformAABB(b.ToAABB(), bones[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    // True even when every box was empty, so callers also test the result with IsEmpty().
    return true;
}

bool SkinnedMeshRenderer::ComputeSkinnedBounds(AABB& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = int(m_CachedMesh->GetBindposes().size());
    BoneScratch scratch(size_t(std::max(count, 1)));
    if (!GetBoneMatrices(scratch.Get(), count))
        return false;
    // Bones are taken relative to the root bone, so the box can be stored once and moved along
    // with the root afterwards.
    const Matrix4x4f toRoot = GetRootBoneTransform().GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
        scratch.Get()[i] = toRoot * scratch.Get()[i];
    MinMaxAABB box;
    if (!CalculateBoneBounds(scratch.Get(), count, box) || box.IsEmpty())
        return false;
    out = box.ToAABB();
    return true;
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform& root = GetRootBoneTransform();
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root.GetPositionRotationAndTransformType(position, rotation);
    const bool hasSkin = m_CachedMesh != nullptr && !m_CachedMesh->GetSkin().empty();
    // A missing mesh counts as skinned and takes the branch without scale. A mesh with blend
    // shapes but no skin does not, and needs the root's scale in its matrix.
    const bool skinned = m_CachedMesh == nullptr || hasSkin;
    const bool rootScaled = (rootType & kNormalizationModeMask) != 0;
    if (skinned || !rootScaled)
    {
        m_WorldMatrix.SetTranslateRotate(position, rotation);
        // This matrix holds no scale, so of the root's type only the odd-negative-scale bit is
        // kept.
        m_TransformType = rootType & kOddNegativeScaleTransform;
        m_InverseScale = 1.0f;
    }
    else
    {
        m_WorldMatrix = root.GetLocalToWorldMatrix();
        float scale = 1.0f;
        m_TransformType = ClassifyMatrixScale(m_WorldMatrix, scale, 1e-5f);
        // A scale of 2 gives 0.5; a scale of 0 gives 1 instead of a division by zero.
        m_InverseScale = scale != 0.0f ? 1.0f / scale : 1.0f;
    }
    // Blending several bone matrices need not preserve lengths, even if each is a pure rotation.
    // An equal mix of 0 and 90 degrees shrinks a unit vector in the plane of rotation to about
    // 0.71.
    if (GetBonesPerVertex() != 1)
        m_TransformType |= kNonUniformScaleTransform;

    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int count = int(m_CachedMesh->GetBindposes().size());
        BoneScratch scratch(size_t(std::max(count, 1)));
        MinMaxAABB box;
        // The bones are in world space here, so the world box comes first and the local one is
        // derived from it. The stored m_AABB is left alone, and if any step fails the code falls
        // back to it below.
        if (GetBoneMatrices(scratch.Get(), count) && CalculateBoneBounds(scratch.Get(), count, box) && !box.IsEmpty())
        {
            m_WorldAABB = box.ToAABB();
            InverseTransformAABB(m_WorldAABB, position, rotation, m_LocalAABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        bool ok = false;
        if (m_CachedMesh != nullptr && !hasSkin)
        {
            m_AABB = m_CachedMesh->GetBounds();
            ok = true;
        }
        else
            ok = ComputeSkinnedBounds(m_AABB);
        // On failure the box becomes zero but stays dirty, so the next update tries again, for
        // instance once the bones resolve.
        if (ok)
            m_DirtyAABB = false;
        else
            m_AABB = AABB::zero;
    }
    if (rootScaled)
    {
        const Matrix4x4f localToWorld = root.GetLocalToWorldMatrix();
        TransformAABB(m_AABB, localToWorld, m_WorldAABB);
        Matrix4x4f inverseTR;
        inverseTR.SetTranslateRotateInverse(position, rotation);
        // The product removes the root's position and rotation but leaves its scale. For an
        // unrotated root at x = 10 with scale 2, a box with center 1 and extent 1 gets world
        // center 12 and local center 2, both with extent 2.
        TransformAABB(m_AABB, inverseTR * localToWorld, m_LocalAABB);
    }
    else
    {
        m_LocalAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, m_WorldAABB);
    }
}

// ---- the renderer's vertex buffer

bool SkinnedMeshRenderer::EnsureVertexBuffer(bool hasBoneWeights, bool usesBlendShapes, bool onGPU, int flags)
{
    if (!hasBoneWeights && !usesBlendShapes)
        return false;
    if (!IsGfxDevice() || m_CachedMesh == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool mayCreate = (flags & kSkinNoVertexBufferCreation) == 0;
    bool created = false;
    // The stream mode is chosen at creation, so a buffer of the wrong kind is replaced. When blend
    // shapes become active on a GPU buffer, the wanted state turns false and the buffer is made
    // anew for the CPU.
    if (m_VBO != nullptr && m_VBOOnGPU != (onGPU && !usesBlendShapes))
    {
        if (m_GPUSkinning != nullptr)
            m_GPUSkinning->SetDestVBO(nullptr);
        device.DeleteVBO(m_VBO);
        m_VBO = nullptr;
    }
    if (m_VBO == nullptr)
    {
        // By now a buffer of the wrong kind is already gone, so a refusal here can leave the
        // renderer without one.
        if (!mayCreate)
            return false;
        m_VBO = device.CreateVBO();
        if (m_VBO == nullptr)
            return false;
        m_VBOOnGPU = onGPU && !usesBlendShapes;
        m_VBO->SetVertexStreamMode(0, usesBlendShapes ? kStreamModeWritePersist : (m_VBOOnGPU ? kStreamModeNoAccess : kStreamModeDynamic));
        m_VBO->SetIndicesDynamic(false);
        created = true;
    }
    const bool refill = created || m_MeshChanged || (!m_VBOOnGPU && m_VBO->IsVertexBufferLost());
    if (refill)
    {
        // Copies the undeformed mesh with the channels in m_ChannelMask, which must therefore be
        // set before this call.
        m_CachedMesh->CopyToVBO(m_ChannelMask, *m_VBO);
        // For a GPU buffer the flag stays set here, so code that runs after this call can still
        // see that the mesh changed.
        if (!m_VBOOnGPU)
            m_MeshChanged = false;
    }
    return true;
}

// ---- drawing

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && mesh->GetBlendShapeData().channels.empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", GetInstanceID());
        return;
    }
    // Normally the buffer has been skinned before drawing starts. A pending skin, a changed mesh,
    // or a missing or lost buffer makes Render deform the mesh on the spot.
    const bool current = !m_NeedsSkinning && !m_MeshChanged && m_VBO != nullptr && !m_VBO->IsVertexBufferLost();
    if (!current)
    {
        uint32_t mask = channels.GetSourceMask();
        // An attached cloth adds normals to the skinned channels even if the material does not
        // read them.
        if (m_Cloth != nullptr)
            mask |= ChannelBit(kChannelNormal);
        if (!SkinImmediate(mask))
            return;
    }
    if (m_VBO == nullptr)
        return;
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawVBOSubset(*m_VBO, *mesh, channels, subsetIndex);
}
