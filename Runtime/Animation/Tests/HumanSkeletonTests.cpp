#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Runtime/Animation/Tests/PoseErrors.h"

using namespace kinetra;

namespace
{
struct SkeletonFigure
{
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
    Human& human = *avatar->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);

    SkeletonFigure() { CopySkeletonPose(*human.m_SkeletonPose, *local); }
    void Globals() { ComputeGlobalPose(skeleton, *local, *global); }
};

} // namespace

// Skeleton to muscles to skeleton on the data builder's humanoid: every
// joint kind, random muscles over the limits' range.
TEST(HumanSkeleton, PoseRoundTripsThroughMuscleSpace)
{
    SkeletonFigure figure;
    std::mt19937 random(68);
    std::uniform_real_distribution<float> muscle(-0.95f, 0.95f);
    for (int round = 0; round < 20; ++round)
    {
        HumanPose start;
        for (float& value : start.m_DoFArray)
            value = muscle(random);
        HumanMusclesToSkeleton(figure.human, start, *figure.local);
        figure.Globals();
        SkeletonPose* posed = CreateSkeletonPose(figure.skeleton, figure.allocator);
        CopySkeletonPose(*figure.global, *posed);

        HumanPose read;
        HumanSkeletonToMuscles(figure.human, *figure.local, read);
        for (int bone = 1; bone < kHumanBoneCount; ++bone)
        {
            if (figure.human.m_HumanBoneIndex[bone] == -1)
                continue;
            for (int slot = 0; slot < 3; ++slot)
            {
                const int m = kHumanBoneMuscle[bone][slot];
                if (m >= 0)
                {
                    EXPECT_NEAR(read.m_DoFArray[m], start.m_DoFArray[m], 1e-4f) << MuscleName(m);
                }
            }
        }

        // Rebuilt from the muscles read, the skeleton matches the one posed.
        CopySkeletonPose(*figure.human.m_SkeletonPose, *figure.local);
        HumanMusclesToSkeleton(figure.human, read, *figure.local);
        figure.Globals();
        for (uint32_t n = 0; n < figure.skeleton.m_Count; ++n)
        {
            EXPECT_LT(RotationError(figure.global->m_X[n].q, posed->m_X[n].q), 1e-4f) << n;
            for (int lane = 0; lane < 3; ++lane)
                EXPECT_NEAR((&figure.global->m_X[n].t.x)[lane], (&posed->m_X[n].t.x)[lane], 1e-4f) << n;
        }
    }
}

TEST(HumanSkeleton, MissingBonesFoldIntoTheirNeighbours)
{
    Human human;
    human.m_HumanBoneIndex[kNeck] = 0;
    human.m_HumanBoneIndex[kRightShoulder] = 1;
    HumanPose pose;
    pose.m_DoFArray[34] = 1.0f;  // Left Shoulder Down-Up
    pose.m_DoFArray[35] = 1.0f;  // Left Shoulder Front-Back
    pose.m_DoFArray[43] = 1.0f;  // the right shoulder is there: kept
    pose.m_DoFArray[3] = 0.5f;   // Chest Front-Back
    pose.m_DoFArray[0] = 0.25f;  // Spine Front-Back
    pose.m_DoFArray[6] = 0.3f;   // the neck is there: kept
    FoldMissingBoneMuscles(human, pose);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 0.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 0.28125f);
    EXPECT_EQ(pose.m_DoFArray[34], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[35], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[43], 1.0f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.75f);
    EXPECT_EQ(pose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.3f);
    EXPECT_EQ(pose.m_DoFArray[9], 0.0f);
}

TEST(HumanSkeleton, CentresMassAndBodyFrame)
{
    SkeletonFigure figure;
    figure.Globals();
    Human& h = figure.human;
    const SkeletonPose& g = *figure.global;
    auto at = [&](int bone) { return g.m_X[h.m_HumanBoneIndex[bone]].t; };

    const float4 elbowToWrist = (at(kLeftLowerArm) + at(kLeftHand)) * 0.5f;
    EXPECT_EQ(HumanBoneCenter(h, g, kLeftLowerArm), elbowToWrist);
    EXPECT_EQ(HumanBoneCenter(h, g, kHead), at(kHead));
    // No shoulders: the chest centre takes the upper arms.
    const float4 chest = (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * 0.33333334f;
    EXPECT_EQ(HumanBoneCenter(h, g, kChest), chest);

    // The figure's left side is +x: its body frame faces the other way
    // about the vertical.
    const float4 body = HumanBodyRotation(h, g);
    EXPECT_NEAR(std::fabs(body.y), 1.0f, 1e-5f);

    const float4 center = HumanCenterOfMass(h, g);
    EXPECT_TRUE(std::isfinite(center.x) && std::isfinite(center.y));
    EXPECT_NEAR(center.x, 0.0f, 1e-5f); // the figure is symmetric
    EXPECT_GT(center.y, 0.5f);

    // Without a chest, the spine centre leans on the upper arms.
    const float4 spine = at(kSpine) * 0.1f + (at(kLeftUpperArm) + at(kRightUpperArm)) * 0.45f;
    h.m_HumanBoneIndex[kChest] = -1;
    EXPECT_EQ(HumanBoneCenter(h, g, kSpine), spine);

    // No bones: the origin, and a collapsed frame still gives a unit rotation.
    Human none;
    EXPECT_EQ(HumanCenterOfMass(none, g), float4());
    const float4 q = HumanBodyRotation(none, g);
    EXPECT_NEAR(Dot4(q, q), 1.0f, 1e-5f);
}

TEST(HumanSkeleton, UprightSquareBodyHasNoRotation)
{
    SkeletonFigure figure;
    // Mirror the figure so that its right side is +x.
    for (uint32_t n = 0; n < figure.local->m_Count; ++n)
        figure.local->m_X[n].t.x = -figure.local->m_X[n].t.x;
    figure.Globals();
    figure.human.m_RootX = xform();
    const float4 body = HumanBodyRotation(figure.human, *figure.global);
    EXPECT_NEAR(std::fabs(body.w), 1.0f, 1e-5f);
}

TEST(HumanSkeleton, DefaultHumanMasses)
{
    Human human;
    EXPECT_NEAR(human.m_HumanBoneMass[kHips], 0.145454f, 1e-5f);
    EXPECT_NEAR(human.m_HumanBoneMass[kChest], 0.290909f, 1e-5f);
    EXPECT_EQ(human.m_HumanBoneMass[kJaw], 0.0f);
    float sum = 0.0f;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
}
