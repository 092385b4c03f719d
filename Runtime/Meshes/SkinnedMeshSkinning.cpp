// The per-frame deformation of skinned mesh renderers: records prepared on
// the main thread, deformed by the device's skinning queue on the job
// scheduler (CPU) or by the device itself (GPU), joined before drawing.
#include <algorithm>
#include <cstring>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
// A weight has to exceed this to count as active, so 0.0001 itself and anything below it,
// negatives included, is treated as zero.
constexpr float kBlendShapeEpsilon = 1e-4f;
// The only channels the skinned stream is expected to carry. PrepareSkinMeshInfo logs an error
// when stream 0 holds anything else.
constexpr uint32_t kSkinnableChannels = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelTangent);

// One bone-matrix job: the module's job function and its record.
struct BoneMatrixJob
{
    SkinMatricesJobFunction function = nullptr;
    SkinMatricesJob record;
};

// Adapts the module's job function to the void* signature that SubmitJob takes. The BoneMatrixJob
// must stay at its address until the job has run.
void* RunBoneMatrixJob(void* data)
{
    auto* job = static_cast<BoneMatrixJob*>(data);
    job->function(&job->record);
    return nullptr;
}

bool GPUSkinningAllowedBySettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}
} // namespace

// Counts by walking the whole list, so the cost grows with the number of renderers;
// UpdateAllSkinnedMeshes calls it once and keeps the result.
int SkinnedMeshRenderer::GetSkinnedListSize()
{
    int n = 0;
    for (auto it = GetSkinnedList().begin(); it != GetSkinnedList().end(); ++it)
        ++n;
    return n;
}

// Decides whether the mesh needs bones, blend shapes or both, picks GPU or CPU, and fills the
// record. False means there is nothing to skin or a step failed, and the record then holds no
// storage to release. With a job passed in, the bone matrices may still be unwritten on return:
// job->boneCount above 0 says the job must run before the record is used.
bool SkinnedMeshRenderer::PrepareSkinMeshInfo(uint32_t channelMask, int flags, SkinMeshInfo& info, SkinMatricesJob* job)
{
    // Zero means "no job". UpdateAllSkinnedMeshes offers the same slot again after a renderer that
    // left no job, so an old count must not survive.
    if (job != nullptr)
        job->boneCount = 0;
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0 || !mesh->HasVertexBlock())
        return false;
    const int bindPoses = int(mesh->GetBindposes().size());
    // Trims inactive weights from the end only, since a shape's position is its index. With
    // weights {0, 50, 0, 0} and four channels, active becomes 2 and the leading zero stays. The
    // negated comparison also drops a NaN weight.
    int active = std::min(int(m_BlendShapeWeights.size()), m_ChannelCount);
    while (active > 0 && !(m_BlendShapeWeights[size_t(active - 1)] > kBlendShapeEpsilon))
        --active;
    bool skin = false, blend = false;
    const bool hasWeights = !mesh->GetSkin().empty();
    // With bind poses and skin weights, blending is added only when some weight is active. Without
    // either of them, having blend channels is enough, even if all weights are zero; the record
    // then carries a blendShapeCount of 0.
    if (bindPoses > 0)
    {
        // Bone indices run from 0 to bindPoses - 1. A larger one would read past the matrix array,
        // so the mesh is refused before anything is allocated.
        if (mesh->GetMaxBoneIndex() >= bindPoses)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        skin = hasWeights;
        blend = hasWeights ? active > 0 : m_ChannelCount > 0;
    }
    else
        blend = m_ChannelCount > 0;
    if (!skin && !blend)
        return false;

    // The device is asked only after source data has been uploaded, which PrepareSkinning does on
    // an earlier call. A refusal is remembered in m_GPUFailed and sends this renderer down the CPU
    // path below.
    if (m_GPUSkinning != nullptr && m_GPUSourceSet && !m_GPUSkinning->CanSkinOnGPU())
        m_GPUFailed = true;
    // The GPU path takes bones only: cloth or any blending keeps a renderer on the CPU. So does
    // SkinImmediate, which passes no flags.
    const bool onGPU = m_Cloth == nullptr && m_GPUSkinning != nullptr && !m_GPUFailed && GPUSkinningAllowedBySettings() &&
                       (flags & kSkinAllowGPU) != 0 && skin && !blend;

    // Colours come first because adding them can change the mesh's channels, which are read on the
    // next line and shape the vertex buffer.
    mesh->AddDefaultColorsIfRequested(channelMask);
    m_ChannelMask = mesh->GetAvailableChannels();
    if (!EnsureVertexBuffer(skin, blend, onGPU, flags))
        return false;

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    // Allocate sizes the record's storage from these counts, so they are set before it. From here
    // on, each failing exit has to release the record.
    info = SkinMeshInfo();
    info.boneCount = skin ? bindPoses : 0;
    info.blendShapeCount = blend ? active : 0;
    info.vertexCount = int32_t(mesh->GetVertexCount());
    info.onGPU = onGPU;
    if (!info.Allocate())
        return false;
    if (skin)
    {
        info.bonesPerVertex = GetBonesPerVertex();
        info.influences = mesh->GetSkinInfluence(info.bonesPerVertex);
        Transform& root = GetRootBoneTransform();
        Matrix4x4f rootMatrix;
        // The translation-only form moves vertices relative to the root's position but leaves its
        // rotation in the result. The other form removes both, leaving scale out.
        if ((flags & kSkinRootIsTranslationOnly) != 0)
            rootMatrix.SetTranslate(-root.GetPosition());
        else
            rootMatrix = root.GetWorldToLocalMatrixNoScale();
        // From here, matrices means that bone matrices can still be had, and leftToJob that the
        // job will write them. If neither the job nor GetSkinMatrices can supply them, the record
        // is released.
        bool matrices = info.influences != nullptr;
        bool leftToJob = false;
        if (matrices && job != nullptr && UsesAnimatorSkeleton())
        {
            // From the animator's evaluated pose the matrices are made by a
            // job of the pass; without a pose (not evaluated yet) now.
            if (m_Animator == nullptr)
                BindAnimator();
            IAnimation* animation = GetAnimationInterface();
            matrices = m_Animator != nullptr && animation != nullptr && m_SkeletonIndices.size() == size_t(bindPoses);
            const kinetra::SkeletonPose* pose = matrices ? animation->GetEvaluatedSkeletonPose(*m_Animator) : nullptr;
            if (pose != nullptr)
            {
                // The job borrows everything: the pose, this renderer's index array, the mesh's
                // bind poses and the record's matrix storage. None of them may be freed or resized
                // until the job has been joined.
                job->pose = pose;
                job->boneIndices = m_SkeletonIndices.data();
                job->baseMatrix = rootMatrix;
                job->boneCount = bindPoses;
                job->bindPoses = mesh->GetBindposes().data();
                job->output = info.skinMatrices;
                leftToJob = true;
            }
        }
        if (!matrices || (!leftToJob && !GetSkinMatrices(rootMatrix, info.skinMatrices, bindPoses)))
        {
            if (job != nullptr)
                job->boneCount = 0;
            info.Release();
            return false;
        }
    }
    // The count was capped by the size of m_BlendShapeWeights, so the copy stays within the array.
    // The weights are copied, whereas the shape data is only pointed to and must outlive the
    // skinning.
    if (info.blendShapeCount > 0)
    {
        std::memcpy(info.blendShapeWeights, m_BlendShapeWeights.data(), size_t(info.blendShapeCount) * sizeof(float));
        info.blendShapes = &mesh->GetBlendShapeData();
    }
    info.sourceVertices = vertices.GetDataPtr() + stream.offset;
    info.sourceStride = stream.stride;
    info.destinationStride = stream.stride;
    // Only reports the extra channels; preparation goes on with the stream as it is.
    if ((stream.channelMask & ~kSkinnableChannels) != 0)
        ErrorString(FormatString("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                                 unsigned(stream.channelMask)));
    // The offsets and destination below serve the CPU path only; a GPU record gets its destination
    // through m_GPUSkinning in PrepareSkinning.
    if (onGPU)
        return true;
    info.skinNormals = (stream.channelMask & ChannelBit(kChannelNormal)) != 0;
    info.normalOffset = info.skinNormals ? vertices.GetChannel(kChannelNormal).offset : 0;
    info.skinTangents = (stream.channelMask & ChannelBit(kChannelTangent)) != 0;
    info.tangentOffset = info.skinTangents ? vertices.GetChannel(kChannelTangent).offset : 0;
    // The result goes to memory owned by the renderer, with the stride of the source stream. The
    // pointer is taken after the resize, which may move the buffer, and the buffer must not be
    // resized again until skinning is done. An offset of -1 marks a channel that is absent.
    if ((flags & kSkinIntoOwnBuffer) != 0)
    {
        m_OwnBuffer.resize(size_t(stream.stride) * size_t(info.vertexCount));
        info.destinationVertices = m_OwnBuffer.data();
        m_OwnStride = int(stream.stride);
        m_OwnNormalOffset = info.skinNormals ? int(info.normalOffset) : -1;
        m_OwnTangentOffset = info.skinTangents ? int(info.tangentOffset) : -1;
    }
    return true;
}

// Adds the GPU setup to PrepareSkinMeshInfo. CPU records pass straight through.
bool SkinnedMeshRenderer::PrepareSkinning(uint32_t channelMask, int flags, SkinMeshInfo& info, SkinMatricesJob* job)
{
    if (!PrepareSkinMeshInfo(channelMask, flags, info, job))
        return false;
    if (!info.onGPU)
        return true;
    Mesh& mesh = *m_CachedMesh;
    // The source vertices and influences are uploaded on first use and again after a mesh change;
    // otherwise only the bone poses travel each frame. The layout is set before the upload that
    // relies on it.
    if (m_GPUSkinning->GetDestVBO() == nullptr || m_MeshChanged)
    {
        const StreamInfo& stream = mesh.GetVertexData().GetStream(0);
        m_GPUSkinning->SetVertexCount(info.vertexCount);
        m_GPUSkinning->SetChannelMap(stream.channelMask);
        m_GPUSkinning->SetStride(stream.stride);
        m_GPUSkinning->SetDestVBO(m_VBO);
        m_GPUSkinning->SetBonesPerVertex(info.bonesPerVertex);
        GetGfxDevice().UpdateSkinSourceData(m_GPUSkinning, info.sourceVertices, static_cast<const BoneInfluence*>(info.influences),
                                            m_MeshChanged);
        m_GPUSourceSet = true;
    }
    info.gpuSkinning = m_GPUSkinning;
    m_MeshChanged = false;
    return true;
}

// Hands one prepared record to the device, between BeginSkinning and EndSkinning. Any bone-matrix
// job of the record must have finished, because the matrices are read here.
void SkinnedMeshRenderer::FinishSkinning(SkinMeshInfo& info, bool lastOnGPU, uint32_t fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.onGPU)
    {
        // The poses are passed on before Release, since they lie in the record's own storage.
        device.UpdateSkinBonePoses(info.gpuSkinning, info.boneCount, reinterpret_cast<const float(*)[16]>(info.skinMatrices));
        info.Release();
        device.SkinOnGPU(info.gpuSkinning, lastOnGPU);
        return;
    }
    // The deformation may still be running after this returns, so the mesh is marked with the
    // fence that the caller inserts after EndSkinning.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->SetPendingFence(fence);
    // The device owns the record from here, refused or not.
    device.SkinMesh(info, (flags & kSkinIntoOwnBuffer) != 0 ? nullptr : m_VBO);
}

// Skins this one renderer now, on the CPU and into its vertex buffer. No job is passed, so the
// bone matrices are computed during preparation. EndSkinning and the fence follow even when
// preparation fails, to close what BeginSkinning opened.
bool SkinnedMeshRenderer::SkinImmediate(uint32_t channelMask)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    const bool ok = PrepareSkinning(channelMask, 0, info);
    if (ok)
        FinishSkinning(info, false, fence, 0);
    device.EndSkinning();
    device.InsertCPUFence();
    return ok;
}

// Runs one pass in three stages: prepare each matching renderer, run and join the bone-matrix
// jobs, then hand the records to the device. Cloth renderers and the others are handled in
// separate passes because their flags differ.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool clothPass, std::vector<SkinnedMeshRenderer*>* out)
{
    if (!IsGfxDevice())
        return;
    const int flags = clothPass ? (kSkinIntoOwnBuffer | kSkinRootIsTranslationOnly) : kSkinAllowGPU;
    std::vector<SkinnedMeshRenderer*> kept;
    std::vector<SkinMeshInfo> records;
    const int count = GetSkinnedListSize();
    kept.reserve(size_t(count));
    records.reserve(size_t(count));
    // Bone-matrix jobs of the renderers driven by an animator's pose; the
    // records stay where they are until the jobs are joined.
    std::vector<BoneMatrixJob> jobs(static_cast<size_t>(count));
    size_t jobCount = 0;
    int lastGPU = -1;
    for (auto it = GetSkinnedList().begin(); it != GetSkinnedList().end(); ++it)
    {
        SkinnedMeshRenderer* r = it->GetData();
        if ((r->m_Cloth != nullptr) != clothPass)
            continue;
        SkinMeshInfo info;
        // A renderer leaves at most one job, so jobCount stays below count here. The slot is kept
        // only if preparation set a bone count; otherwise the next renderer reuses it.
        SkinMatricesJob& job = jobs[jobCount].record;
        if (!r->PrepareSkinning(0, flags, info, &job))
            continue;
        if (job.boneCount > 0)
            ++jobCount;
        // This is the index the record is about to get. For records CPU, GPU, GPU, CPU it ends as
        // 2, and only that record is finished with lastOnGPU set.
        if (info.onGPU)
            lastGPU = int(records.size());
        kept.push_back(r);
        records.push_back(info);
    }
    IAnimation* animation = GetAnimationInterface();
    if (jobCount > 0 && animation != nullptr)
    {
        const SkinMatricesJobFunction function = animation->GetSkinMatricesJob();
        JobScheduler* scheduler = GetJobScheduler();
        // A group of -1 covers a missing scheduler too, and the test of group below comes first,
        // so a null scheduler is never called.
        const int group = scheduler != nullptr ? scheduler->BeginGroup(int(jobCount)) : -1;
        for (size_t i = 0; i < jobCount; ++i)
        {
            jobs[i].function = function;
            // Without a group the job runs here.
            if (group < 0 || !scheduler->SubmitJob(group, &RunBoneMatrixJob, &jobs[i], nullptr))
                RunBoneMatrixJob(&jobs[i]);
        }
        // The join has to come before FinishSkinning, which reads the matrices, and before the
        // local jobs vector goes away.
        if (group >= 0)
            scheduler->WaitForGroup(group);
    }
    if (!kept.empty())
    {
        // One fence covers the whole pass. It is obtained up front so that meshes can be marked
        // with it, and inserted once all records are in.
        GfxDevice& device = GetGfxDevice();
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(int32_t(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i]->FinishSkinning(records[i], int(i) == lastGPU, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();
    }
    // Replaces the caller's list, with an empty one if nothing was kept. Without a device the
    // function has already returned and the list is untouched.
    if (out != nullptr)
        *out = kept;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshesPlayerStep()
{
    if (IsGfxDevice() && GetGfxDevice().IsValidState())
        UpdateAllSkinnedMeshes(false, nullptr);
}

// Copies the vertices of a cloth pass from each renderer's own buffer into its vertex buffer. The
// skinning that fills the own buffer must be complete by then.
void SkinnedMeshRenderer::UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* r : renderers)
    {
        if (r->m_OwnBuffer.empty() || r->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!r->m_VBO->MapVertexStream(mapped, 0))
            continue;
        // The smaller of the two sizes is copied, so neither the mapped stream nor the own buffer
        // is overrun if they differ.
        const size_t bytes = size_t(mapped.stride) * size_t(mapped.vertexCount);
        if (mapped.buffer != nullptr)
            std::memcpy(mapped.buffer, r->m_OwnBuffer.data(), std::min(bytes, r->m_OwnBuffer.size()));
        r->m_VBO->UnmapVertexStream(0);
    }
}
