#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Meshes/Renderer.h"

class GPUSkinningInfo;
class Mesh;
struct SkinMatricesJob;
class Transform;
class VBO;
struct SkinMeshInfo;

// Flags of the skinning preparation.
enum
{
    kSkinNoVertexBufferCreation = 1, // never create the renderer's buffer
    kSkinIntoOwnBuffer = 2,          // deform into the renderer's byte buffer (cloth)
    kSkinRootIsTranslationOnly = 4,  // root matrix: minus the root bone's world position
    kSkinAllowGPU = 8,               // the device may skin on the GPU
};

// Draws a mesh deformed every frame by its bones and blend-shape weights.
// Visible, enabled and active renderers are in one list that the per-frame
// pass (UpdateAllSkinnedMeshes) skins into each renderer's own vertex
// buffer: on the CPU through the device's skinning queue, or on the GPU
// where the device can and no blend shapes are active.
class SkinnedMeshRenderer : public Renderer
{
public:
    TEVLO_CLASS(SkinnedMeshRenderer, Renderer)
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    int GetMeshID() const override;
    virtual void BecameVisible();
    virtual void BecameInvisible();

    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    // Bones per vertex in effect: the stored quality, or the quality level's
    // when 0; 3 (from a file) counts as 4.
    int GetBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root);
    Transform& GetRootBoneTransform() const;
    AABB GetLocalAABBForScripts();
    void SetLocalAABB(const AABB& box);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }

    float GetBlendShapeWeight(int index) const;
    // Negative indices and indices past the mesh's channels are refused
    // with an error.
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    int GetBlendShapeChannelCount() const { return m_ChannelCount; }

    // World matrices of the first `count` bones (identity where a bone does
    // not resolve): false when count is 0 or past the bones, or no bone
    // resolves. Without bones, for a mesh with bind poses, the nodes of the
    // skeleton of the animator on the object or above it, bound on first
    // use.
    bool GetBoneMatrices(Matrix4x4f* out, int count);
    // root x (bone world x bind pose) per bind pose.
    bool GetSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    // Maps the mesh's bone-name hashes to the nodes of the skeleton of the
    // animator found on the object or its parents; an animator that clears
    // its bindings drops the binding, which is made again on next use.
    void BindAnimator();
    void UnbindAnimator();
    Object* GetBoundAnimator() const { return m_Animator; }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    bool CalculateBoneBounds(const Matrix4x4f* bones, int count, MinMaxAABB& out) const;
    bool ComputeSkinnedBounds(AABB& out);

    bool IsVisible() const { return m_IsVisible; }
    bool IsInSkinnedList() const { return m_SkinnedNode.IsInList(); }
    bool NeedsSkinning() const { return m_NeedsSkinning; }
    VBO* GetVertexBuffer() const { return m_VBO; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinning; }
    // The buffer is the target of the device's GPU skinning.
    bool IsSkinnedOnGPU() const { return m_VBO != nullptr && m_VBOOnGPU; }
    const std::vector<uint8_t>& GetOwnBuffer() const { return m_OwnBuffer; }
    std::vector<uint8_t>& GetOwnBufferForCloth() { return m_OwnBuffer; }
    // Layout of the own buffer: bytes per vertex, and the normal and tangent
    // offsets in a vertex (-1 for a channel that is not skinned).
    int GetOwnBufferStride() const { return m_OwnStride; }
    int GetOwnBufferNormalOffset() const { return m_OwnNormalOffset; }
    int GetOwnBufferTangentOffset() const { return m_OwnTangentOffset; }

    // The per-frame pass over the skinned list. With `clothPass`, only the
    // renderers a cloth is attached to (none yet: the cloth component sets
    // the attachment), deformed into their own byte buffers.
    static void UpdateAllSkinnedMeshes(bool clothPass = false, std::vector<SkinnedMeshRenderer*>* out = nullptr);
    static void UpdateAllSkinnedMeshesPlayerStep();
    // With `job`, skin matrices from an animator's evaluated pose are left
    // to the job (its record filled, boneCount 0 when there is none).
    bool PrepareSkinMeshInfo(uint32_t channelMask, int flags, SkinMeshInfo& info, SkinMatricesJob* job = nullptr);
    bool PrepareSkinning(uint32_t channelMask, int flags, SkinMeshInfo& info, SkinMatricesJob* job = nullptr);
    void FinishSkinning(SkinMeshInfo& info, bool lastOnGPU, uint32_t fence, int flags);
    bool SkinImmediate(uint32_t channelMask);
    static int GetSkinnedListSize();
    using SkinnedList = List<ListNode<SkinnedMeshRenderer>>;
    static SkinnedList& GetSkinnedList();

    void SetAttachedCloth(Object* cloth) { m_Cloth = cloth; }
    Object* GetAttachedCloth() const { return m_Cloth; }
    static void UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers);

    void OnMeshModified() { m_MeshChanged = true; }
    void OnMeshDeleted();
    static void InitializeClass();
    static void CleanupClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void UpdateCachedMesh();
    void UpdateSkinnedListMembership(bool active);
    bool IsActiveAndEnabled() const;
    bool EnsureVertexBuffer(bool hasBoneWeights, bool usesBlendShapes, bool onGPU, int flags);
    bool UsesAnimatorSkeleton() const;
    static void AnimatorEvent(void* userData, Object* sender, int eventCode);
    void FreeBuffers();

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB::zero;
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    int m_ChannelCount = 0;
    VBO* m_VBO = nullptr;
    bool m_VBOOnGPU = false;
    bool m_GPUSourceSet = false;
    bool m_GPUFailed = false; // the device could not skin this mesh: CPU from now on
    uint32_t m_ChannelMask = 0;
    GPUSkinningInfo* m_GPUSkinning = nullptr;
    std::vector<uint8_t> m_OwnBuffer;
    int m_OwnStride = 0;
    int m_OwnNormalOffset = -1;
    int m_OwnTangentOffset = -1;
    Object* m_Cloth = nullptr;
    bool m_IsVisible = false;
    bool m_MeshChanged = true;
    bool m_NeedsSkinning = false;
    Object* m_Animator = nullptr; // the animator whose skeleton is bound
    std::vector<uint16_t> m_SkeletonIndices;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_SkinnedNode;
};
