/*
 * Builds a flat, skinned stick figure from an avatar's skeleton and computes where an animated
 * pose should put its bones. The rest position of a joint is the base of it all: quads are drawn
 * between rest positions, and bind poses undo them, so mesh and skeleton have to use the same
 * sums. The pose function is independent of the scene objects; it runs the avatar's retargeting
 * and IK steps on temporary records and returns plain matrices to compare with.
 */
#include "Tools/DataBuilder/HumanoidFigureBuilder.h"
#include <cmath>
#include <vector>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"

using namespace kinetra;

namespace
{
int32_t ParentOf(const AvatarConstant& avatar, int node) { return avatar.m_AvatarSkeleton->m_Node[uint32_t(node)].m_ParentId; }

// The search starts behind the node because children stand after their parents in the skeleton. An
// end bone gives -1.
int FirstChild(const AvatarConstant& avatar, int node)
{
    for (uint32_t n = uint32_t(node) + 1; n < avatar.m_AvatarSkeleton->m_Count; ++n)
        if (ParentOf(avatar, int(n)) == node)
            return int(n);
    return -1;
}

// The last name of a node's path.
std::string NodeName(int node)
{
    const std::string path = HumanoidNodePath(node);
    // "Hips/Spine" gives "Spine"; a path without a slash is returned whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// Walks up to the root adding translations only, so the result is the joint's place as long as the
// rest pose neither turns nor scales a node. The root's own translation is included.
Vector3f HumanoidFigureRestPosition(const AvatarConstant& avatar, int node)
{
    Vector3f p(0, 0, 0);
    for (int n = node; n >= 0; n = ParentOf(avatar, n))
    {
        const float4 t = avatar.m_DefaultPose->m_X[uint32_t(n)].t;
        p += Vector3f(t.x, t.y, t.z);
    }
    return p;
}

bool HumanoidFigureBoneQuad(const AvatarConstant& avatar, int node, Vector3f corners[4])
{
    // Node 0 has no parent to draw a bone from, so it is refused together with numbers outside the
    // skeleton.
    if (node <= 0 || uint32_t(node) >= avatar.m_AvatarSkeleton->m_Count)
        return false;
    const Vector3f start = HumanoidFigureRestPosition(avatar, node);
    const int child = FirstChild(avatar, node);
    Vector3f end;
    if (child >= 0)
        end = HumanoidFigureRestPosition(avatar, child);
    else
    {
        // An end bone goes on in the direction from its parent's joint, which needs the two joints
        // to lie apart.
        const Vector3f along = start - HumanoidFigureRestPosition(avatar, ParentOf(avatar, node));
        end = start + along / Magnitude(along) * kHumanoidFigureEndBoneLength;
    }
    const Vector3f direction = (end - start) / Magnitude(end - start);
    // The direction turned a quarter within the xy plane. A bone from (0, 1, 0) to (0, 1.5, 0) has
    // across = (-0.05, 0, 0), so its corners are (0.05, 1), (-0.05, 1), (-0.05, 1.5) and (0.05,
    // 1.5).
    const Vector3f across = Vector3f(-direction.y, direction.x, 0.0f) * kHumanoidFigureBoneHalfWidth;
    corners[0] = start - across;
    corners[1] = start + across;
    corners[2] = end + across;
    corners[3] = end - across;
    return true;
}

// An empty result means there was no skeleton or the working records could not be made; otherwise
// there is one matrix per skeleton node, in node order.
std::vector<Matrix4x4f> HumanoidFigurePoseMatrices(const AvatarConstant& avatar, const HumanPose& clipPose, const Vector3f& place,
    bool footIK)
{
    std::vector<Matrix4x4f> matrices;
    if (avatar.m_AvatarSkeleton.IsNull())
        return matrices;
    HumanPose pose = clipPose;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // The clip keys goals relative to the body root, while the steps below get them in the
        // root's own space, so the root transform is multiplied in front.
        pose.m_GoalArray[g].m_X = XformMul(clipPose.m_RootX, clipPose.m_GoalArray[g].m_X);
        pose.m_GoalArray[g].m_X.q = QuatNormalize(pose.m_GoalArray[g].m_X.q);
    }
    memory::KinetraAllocator allocator(kMemTempAlloc);
    AvatarOutput output;
    AvatarWorkspace workspace;
    SkeletonPose* global = CreateSkeletonPose(*avatar.m_AvatarSkeleton, allocator);
    // The records are only tried once the global pose exists. Either failure skips to the clean-up
    // below with no matrices.
    if (global != nullptr && CreateAvatarRecords(avatar, allocator, output, workspace))
    {
        output.m_HumanPose = pose;
        output.m_HumanPoseBase = pose;
        AvatarMemory memory;
        memory.m_AvatarX.t = float4(place.x, place.y, place.z, 0.0f);
        ControllerConstant controller;
        controller.m_LayerCount = 1;
        workspace.m_FootIK = footIK;
        // The order is fixed: retargeting comes before the IK solve, the solve before its finish,
        // and only then is the local skeleton pose chained into global transforms.
        RetargetHumanPose(avatar, output, memory, workspace, &controller);
        SolveHumanIK(avatar, output, memory, workspace, &controller);
        FinishHumanIK(avatar, output, memory, workspace);
        ComputeGlobalPose(*avatar.m_AvatarSkeleton, *output.m_SkeletonPose, *global);
        for (uint32_t n = 0; n < global->m_Count; ++n)
        {
            const xform& x = global->m_X[n];
            const float4 q = QuatNormalize(x.q);
            Matrix4x4f m;
            m.SetTranslateRotateScale(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(x.s.x, x.s.y, x.s.z));
            matrices.push_back(m);
        }
    }
    // Reached on success and failure alike, so the temporary records are given back in both cases.
    DestroyAvatarRecords(allocator, output, workspace);
    DestroySkeletonPose(global, allocator);
    return matrices;
}

SkinnedMeshRenderer* AddHumanoidFigure(DataFolderBuilder& builder, const std::string& fileName, const char* name, Avatar& avatar,
    RuntimeAnimatorController* controller, Material& material, const Vector3f& position, bool optimized)
{
    const AvatarConstant* constant = avatar.GetAvatarConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_DefaultPose.IsNull())
        return nullptr;
    const int nodes = int(constant->m_AvatarSkeleton->m_Count);

    // The hierarchy, root first; every parent stands before its children.
    std::vector<Transform*> transforms(size_t(nodes), nullptr);
    transforms[0] = AddSceneGameObject(builder, fileName, name, nullptr);
    if (transforms[0] == nullptr)
        return nullptr;
    // The root object takes the caller's position, not node 0's rest translation.
    transforms[0]->SetLocalPosition(position);
    // A stripped rig gets no transforms below the root, so the other entries stay null.
    for (int n = 1; n < nodes && !optimized; ++n)
    {
        const int32_t parent = ParentOf(*constant, n);
        // The parent's transform must already have been made, so a skeleton that lists a child
        // before its parent is refused.
        if (parent < 0 || parent >= n)
            return nullptr;
        transforms[size_t(n)] = AddSceneGameObject(builder, fileName, NodeName(n).c_str(), transforms[size_t(parent)]);
        if (transforms[size_t(n)] == nullptr)
            return nullptr;
        const float4 t = constant->m_DefaultPose->m_X[uint32_t(n)].t;
        transforms[size_t(n)]->SetLocalPosition(Vector3f(t.x, t.y, t.z));
    }

    Mesh* mesh = builder.Create<Mesh>(fileName);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetName((std::string(name) + " Mesh").c_str());
    std::vector<Vector3f> vertices, normals;
    std::vector<int32_t> triangles;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<PPtr<Transform>> bones;
    std::vector<uint32_t> boneHashes;
    for (int n = 1; n < nodes; ++n)
    {
        Vector3f corners[4];
        // The result needs no check: n runs over exactly the nodes that the quad function accepts.
        HumanoidFigureBoneQuad(*constant, n, corners);
        // Four vertices per bone: node 1 starts at 0, node 3 at 8.
        const int base = int(vertices.size());
        for (const Vector3f& corner : corners)
        {
            vertices.push_back(corner);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            BoneInfluence influence;
            influence.weight[0] = 1.0f;
            // Node 0 is no bone, so bone indexes run one behind node numbers. Bind poses, bones
            // and hashes are pushed in this same order and must stay in step.
            influence.boneIndex[0] = n - 1;
            skin.push_back(influence);
        }
        // Both windings: a bone turned away still shows.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3, base, base + 2, base + 1, base, base + 3, base + 2});
        Matrix4x4f bindPose;
        // Moves a rest vertex into its joint's space: with the joint at (0, 1, 0), the vertex
        // (0.05, 1, 0) becomes (0.05, 0, 0).
        bindPose.SetTranslate(-HumanoidFigureRestPosition(*constant, n));
        bindPoses.push_back(bindPose);
        if (!optimized)
            bones.emplace_back(transforms[size_t(n)]);
        boneHashes.push_back(constant->m_AvatarSkeleton->m_ID[uint32_t(n)]);
    }
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh->SetBindposes(bindPoses.data(), uint32_t(bindPoses.size()));
    mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    mesh->SetBoneNameHashes(boneHashes.data(), uint32_t(boneHashes.size()));

    auto* renderer = builder.Create<SkinnedMeshRenderer>(fileName);
    auto* animator = builder.Create<Animator>(fileName);
    if (renderer == nullptr || animator == nullptr)
        return nullptr;
    GameObject& root = *transforms[0]->GetGameObjectPtr();
    // The reset comes before the setters so that it cannot undo them; the same holds for the
    // animator below.
    renderer->Reset();
    root.AppendComponentNoNotify(*renderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(&material), 0);
    renderer->SetMesh(PPtr<Mesh>(mesh));
    // The list is empty for a stripped rig, whose bones are known only by the hashes in the mesh.
    renderer->SetBones(bones);
    renderer->SetQuality(1);
    animator->Reset();
    animator->SetAvatar(&avatar);
    animator->SetRuntimeAnimatorController(controller);
    animator->SetHasTransformHierarchy(!optimized);
    root.AppendComponentNoNotify(*animator);
    return renderer;
}
