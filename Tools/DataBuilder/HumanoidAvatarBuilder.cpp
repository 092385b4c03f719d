#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include <cmath>
#include <string>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace kinetra;

namespace
{
struct NodeSpec
{
    int32_t parent;   // index in the avatar skeleton
    int32_t bone;     // human bone, -1 for none
    float x, y, z;    // local offset from the parent
};
static_assert(kHumanoidNodeCount == 18);

// Node 0 is the root; the avatar and the human skeleton share the nodes.
const NodeSpec kNodes[] = {
    {-1, -1, 0.0f, 0.0f, 0.0f},
    {0, kHips, 0.0f, 1.0f, 0.0f},
    {1, kLeftUpperLeg, 0.1f, -0.05f, 0.0f},
    {2, kLeftLowerLeg, 0.0f, -0.45f, 0.0f},
    {3, kLeftFoot, 0.0f, -0.45f, 0.0f},
    {1, kRightUpperLeg, -0.1f, -0.05f, 0.0f},
    {5, kRightLowerLeg, 0.0f, -0.45f, 0.0f},
    {6, kRightFoot, 0.0f, -0.45f, 0.0f},
    {1, kSpine, 0.0f, 0.1f, 0.0f},
    {8, kChest, 0.0f, 0.2f, 0.0f},
    {9, kNeck, 0.0f, 0.25f, 0.0f},
    {10, kHead, 0.0f, 0.1f, 0.0f},
    {9, kLeftUpperArm, 0.2f, 0.2f, 0.0f},
    {12, kLeftLowerArm, 0.3f, 0.0f, 0.0f},
    {13, kLeftHand, 0.25f, 0.0f, 0.0f},
    {9, kRightUpperArm, -0.2f, 0.2f, 0.0f},
    {15, kRightLowerArm, -0.3f, 0.0f, 0.0f},
    {16, kRightHand, -0.25f, 0.0f, 0.0f},
};
constexpr uint32_t kNodeCount = sizeof(kNodes) / sizeof(kNodes[0]);

bool IsLeg(int32_t bone)
{
    return bone == kLeftLowerLeg || bone == kRightLowerLeg || bone == kLeftFoot || bone == kRightFoot;
}

// Every bone node has its own axes (axes n - 1 for node n); the root has none.
void FillSkeleton(Skeleton& s, bool withAxes)
{
    for (uint32_t n = 0; n < kNodeCount; ++n)
    {
        s.m_Node[n].m_ParentId = kNodes[n].parent;
        s.m_Node[n].m_AxesId = withAxes && kNodes[n].bone >= 0 ? int32_t(n) - 1 : -1;
        s.m_ID[n] = NameToID(HumanoidNodePath(int(n)).c_str());
    }
}

void FillPose(SkeletonPose& pose, float legScale)
{
    for (uint32_t n = 0; n < kNodeCount; ++n)
    {
        const float scale = IsLeg(kNodes[n].bone) ? legScale : 1.0f;
        pose.m_X[n].t = float4(kNodes[n].x, kNodes[n].y * scale, kNodes[n].z, 0.0f);
    }
}
// The rotation taking x to the direction of the bone (to its first child,
// or on from its parent for the end bones).
float4 AlongBone(uint32_t node, float legScale)
{
    uint32_t toward = node;
    for (uint32_t child = node + 1; child < kNodeCount; ++child)
        if (kNodes[child].parent == int32_t(node))
        {
            toward = child;
            break;
        }
    const float scale = IsLeg(kNodes[toward].bone) ? legScale : 1.0f;
    const float x = kNodes[toward].x, y = kNodes[toward].y * scale, z = kNodes[toward].z;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f))
        return QuatIdentity();
    // Half-way between x and the direction: the shortest arc.
    const float hx = 1.0f + x / length, hy = y / length, hz = z / length;
    if (hx * hx + hy * hy + hz * hz < 1e-12f)
        return float4(0.0f, 0.0f, 1.0f, 0.0f);
    const float4 cross(0.0f, -hz, hy, 0.0f);
    return QuatNormalize(float4(cross.x, cross.y, cross.z, hx));
}

// The distance to the node's first child; the end bones (feet, hands and
// head) have a length of their own.
float BoneLength(uint32_t node, float legScale)
{
    for (uint32_t child = node + 1; child < kNodeCount; ++child)
        if (kNodes[child].parent == int32_t(node))
        {
            const float scale = IsLeg(kNodes[child].bone) ? legScale : 1.0f;
            const float y = kNodes[child].y * scale;
            return std::sqrt(kNodes[child].x * kNodes[child].x + y * y + kNodes[child].z * kNodes[child].z);
        }
    return kNodes[node].bone == kHead ? 0.2f : 0.1f;
}
} // namespace

std::string HumanoidNodePath(int node)
{
    if (node <= 0 || node >= int(kNodeCount))
        return std::string();
    const std::string parent = HumanoidNodePath(kNodes[node].parent);
    const std::string name = BoneName(kNodes[node].bone);
    return parent.empty() ? name : parent + "/" + name;
}

AvatarConstant* BuildHumanoidAvatarConstant(memory::Allocator& allocator, float legScale)
{
    AvatarConstant* c = memory::Construct<AvatarConstant>(allocator, 16);
    Skeleton* avatar = CreateSkeleton(kNodeCount, 0, allocator);
    FillSkeleton(*avatar, false);
    c->m_AvatarSkeleton.Set(avatar);
    SkeletonPose* avatarPose = CreateSkeletonPose(*avatar, allocator);
    FillPose(*avatarPose, legScale);
    c->m_AvatarSkeletonPose.Set(avatarPose);
    SkeletonPose* defaultPose = CreateSkeletonPose(*avatar, allocator);
    FillPose(*defaultPose, legScale);
    c->m_DefaultPose.Set(defaultPose);
    uint32_t* ids = memory::AllocateArray<uint32_t>(allocator, kNodeCount, 4);
    // A node's name ID hashes its own name (the last part of its path): a
    // stripped hierarchy finds its exposed bones by name alone.
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        const std::string path = HumanoidNodePath(int(i));
        ids[i] = NameToID(path.substr(path.rfind('/') + 1).c_str());
    }
    c->m_SkeletonNameIDArray.Set(ids);
    c->m_SkeletonNameIDCount = kNodeCount;

    Human* human = memory::Construct<Human>(allocator, 16);
    // The human skeleton is the whole avatar skeleton, root first.
    const uint32_t humanCount = kNodeCount;
    const uint32_t axesCount = kNodeCount - 1;
    Skeleton* humanSkeleton = CreateSkeleton(humanCount, axesCount, allocator);
    FillSkeleton(*humanSkeleton, true);
    for (uint32_t n = 0; n < axesCount; ++n)
    {
        Axes& axes = humanSkeleton->m_AxesArray[n];
        axes.m_Limit.m_Min = float4(-0.6f, -0.7f, -1.2f, 0.0f);
        axes.m_Limit.m_Max = float4(0.6f, 0.7f, 1.4f, 0.0f);
        // Kind 2 rolls after the swing; the bones whose roll the twist
        // pass moves are of the kinds that roll about the bone itself.
        const int32_t bone = kNodes[n + 1].bone;
        axes.m_Type = n % 3 == 0 ? 1u : (n % 3 == 1 ? 2u : 3u);
        if (axes.m_Type == 2u && (bone == kLeftUpperLeg || bone == kRightUpperLeg))
            axes.m_Type = 1u;
        const float angle = 0.1f * float(n);
        axes.m_PreQ = float4(0.0f, std::sin(angle), 0.0f, std::cos(angle));
        // The frame's x axis runs along the bone, with a roll of its own.
        const float4 roll(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f));
        axes.m_PostQ = QuatNormalize(QuatMul(AlongBone(n + 1, legScale), roll));
        axes.m_Sgn = float4(n % 2 == 0 ? 1.0f : -1.0f, 1.0f, 1.0f, 1.0f);
        axes.m_Length = BoneLength(n + 1, legScale);
        human->m_HumanBoneIndex[kNodes[n + 1].bone] = int32_t(n + 1);
    }
    human->m_Skeleton.Set(humanSkeleton);
    SkeletonPose* humanPose = CreateSkeletonPose(*humanSkeleton, allocator);
    FillPose(*humanPose, legScale);
    human->m_SkeletonPose.Set(humanPose);
    human->m_LeftHand.Set(memory::Construct<Hand>(allocator, 4));
    human->m_RightHand.Set(memory::Construct<Hand>(allocator, 4));
    human->m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    c->m_Human.Set(human);

    BuildHumanSkeletonIndexArray(*c, allocator);
    int32_t* reverse = memory::AllocateArray<int32_t>(allocator, kNodeCount, 4);
    BuildSkeletonReverseIndexArray(reverse, c->m_HumanSkeletonIndexArray.Get(), humanCount, *avatar);
    c->m_HumanSkeletonReverseIndexArray.Set(reverse);
    c->m_HumanSkeletonReverseIndexCount = kNodeCount;
    c->m_RootMotionBoneIndex = 1;
    return c;
}

bool BuildHumanoidAvatar(Avatar& avatar, float legScale)
{
    memory::ChainedAllocator& allocator = avatar.BeginAvatar();
    avatar.GetNameTable().clear();
    for (int i = 0; i < kHumanoidNodeCount; ++i)
        avatar.GetNameTable()[NameToID(HumanoidNodePath(i).c_str())] = HumanoidNodePath(i).c_str();
    return avatar.EndAvatar(BuildHumanoidAvatarConstant(allocator, legScale));
}

Avatar* AddHumanoidAvatar(DataFolderBuilder& builder, const std::string& fileName, const std::string& name, float legScale)
{
    auto* avatar = dynamic_cast<Avatar*>(builder.CreateObject(fileName, Avatar::kClassID));
    if (avatar == nullptr)
        return nullptr;
    avatar->SetName(name.c_str());
    return BuildHumanoidAvatar(*avatar, legScale) ? avatar : nullptr;
}
