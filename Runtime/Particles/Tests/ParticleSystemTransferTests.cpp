/*
 * Checks how a particle system is described, written to bytes and read back. The tests set fields
 * directly on one system, write it with WriteObject and read the bytes into a fresh one, whose
 * fields are then compared. Writing stores the values as they stand; the checks and clamps show up
 * on the system that was read. Names and order in the type tree are tested apart from the bytes,
 * because a change there changes the stored layout.
 */
#include <cmath>
#include <limits>
#include <string>
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

class ParticleTransferTest : public ParticleTest
{
};

TEST_F(ParticleTransferTest, TypeTreeHoldsTheSettingsThenSixteenModulesInOrder)
{
    ParticleSystem& ps = MakeSystem();
    TypeTree tree;
    // This transfer records names and types in the tree where others move bytes, so it shows the
    // order in which the system hands over its fields.
    TypeTreeTransfer transfer(0, tree, &ps, sizeof(ps));
    transfer.TransferRoot(ps, "ParticleSystem");
    std::vector<std::string> names;
    // The pointers go into tree.m_Children and stay valid because the tree is not changed after
    // the transfer.
    std::vector<const TypeTree*> nodes;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(std::string(child.m_Name.c_str()));
        nodes.push_back(&child);
    }
    const char* const expected[] = {"lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm", "playOnAwake", "moveWithTransform",
        "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule",
        "ForceModule", "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule",
        "CollisionModule", "SubModule"};
    // The component's own fields come first.
    ASSERT_GE(names.size(), std::size(expected));
    // The offset is counted from the end, so the component's own fields in front may grow without
    // touching this test. The assertion before it keeps the unsigned subtraction from wrapping.
    const size_t offset = names.size() - std::size(expected);
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(names[offset + i], expected[i]) << i;
    // Each module starts with its enabled flag; its type is its field name.
    for (size_t i = offset + 8; i < names.size(); ++i)
    {
        // The 8 settings come before the modules, so the loop begins 8 places after the offset.
        const TypeTree* module = nodes[i];
        EXPECT_EQ(module->m_Type, module->m_Name);
        ASSERT_FALSE(module->m_Children.empty());
        EXPECT_STREQ(module->m_Children.front().m_Name.c_str(), "enabled");
    }
}

TEST_F(ParticleTransferTest, WriteReadRoundTripKeepsEveryModule)
{
    // The values below are spread over the modules, so a field that is skipped or read in the
    // wrong order shows up in a check or in the final byte comparison.
    ParticleSystem& a = MakeSystem();
    a.GetSettings().lengthInSec = 3.0f;
    a.GetSettings().randomSeed = 77;
    a.initialModule.startSpeed.SetTwoConstants(2.0f, 5.0f);
    a.initialModule.maxNumParticles = 321;
    a.shapeModule.type = kShapeBox;
    a.emissionModule.m_BurstCount = 2;
    a.emissionModule.burstCount[1] = 9;
    a.sizeModule.enabled = true;
    a.colorModule.gradient.minMaxState = kMinMaxGradientTwoColors;
    a.colorModule.gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    a.uvModule.tilesX = 4;
    a.velocityModule.inWorldSpace = true;
    a.forceModule.z.SetScalar(-2.0f);
    a.externalForcesModule.multiplier = 3.0f;
    a.clampVelocityModule.dampen = 0.25f;
    a.sizeBySpeedModule.range = Vector2f(1.0f, 4.0f);
    a.rotationBySpeedModule.enabled = true;
    a.colorBySpeedModule.range = Vector2f(2.0f, 10.0f);
    a.collisionModule.quality = 2;
    a.subModule.systems[4] = a.GetInstanceID();
    const ByteVector bytes = WriteObject(a);

    ParticleSystem& b = MakeSystem();
    ASSERT_TRUE(ReadObject(b, bytes));
    EXPECT_EQ(b.GetSettings().lengthInSec, 3.0f);
    EXPECT_EQ(b.GetSettings().randomSeed, 77u);
    // A random factor of 0.5 falls halfway between the constants 2 and 5, which is 3.5. Both
    // constants must have survived for that.
    EXPECT_FLOAT_EQ(b.initialModule.startSpeed.Evaluate(0.0f, 0.5f), 3.5f);
    EXPECT_EQ(b.initialModule.maxNumParticles, 321);
    EXPECT_EQ(b.shapeModule.type, int(kShapeBox));
    EXPECT_EQ(b.emissionModule.burstCount[1], 9);
    EXPECT_TRUE(b.sizeModule.enabled);
    EXPECT_EQ(b.colorModule.gradient.minColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(b.uvModule.tilesX, 4);
    EXPECT_TRUE(b.velocityModule.inWorldSpace);
    EXPECT_EQ(b.forceModule.z.scalar, -2.0f);
    EXPECT_EQ(b.externalForcesModule.multiplier, 3.0f);
    EXPECT_EQ(b.clampVelocityModule.dampen, 0.25f);
    EXPECT_EQ(b.sizeBySpeedModule.range.y, 4.0f);
    EXPECT_TRUE(b.rotationBySpeedModule.enabled);
    EXPECT_EQ(b.colorBySpeedModule.range.x, 2.0f);
    EXPECT_EQ(b.collisionModule.quality, 2);
    EXPECT_EQ(b.subModule.systems[4], a.GetInstanceID());
    // The flag describes how the curve can be evaluated; the read must leave it set for two plain
    // constants.
    EXPECT_TRUE(b.initialModule.startSpeed.isOptimized);
    EXPECT_TRUE(b.GetState().externallyModified);
    // Writing the copy again must give the same bytes. That also covers what has no check of its
    // own above, such as the rotation module.
    EXPECT_EQ(WriteObject(b), bytes);
}

TEST_F(ParticleTransferTest, ReadDataIsCheckedAndClamped)
{
    ParticleSystem& a = MakeSystem();
    // NaN needs its own handling: comparisons with it are false, so a clamp made of plain
    // comparisons can let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    a.GetSettings().lengthInSec = 0.0f;
    a.GetSettings().speed = nan;
    a.GetSettings().startDelay = -4.0f;
    a.initialModule.startLifetime.scalar = 0.0f;
    a.initialModule.startSize.scalar = -1.0f;
    a.initialModule.maxNumParticles = -5;
    a.initialModule.startSpeed.minMaxState = 9;
    a.shapeModule.type = 42;
    a.shapeModule.radius = nan;
    a.shapeModule.angle = 200.0f;
    a.shapeModule.boxX = -1.0f;
    a.emissionModule.m_BurstCount = 200;
    a.emissionModule.burstTime[0] = -3.0f;
    a.emissionModule.rate.scalar = -10.0f;
    a.uvModule.tilesX = 0;
    a.uvModule.cycles = 2.7f;
    a.uvModule.rowIndex = 7;
    // The row limit follows from this: with 3 rows the last valid row index is 2, which is what
    // the 7 above becomes.
    a.uvModule.tilesY = 3;
    a.clampVelocityModule.dampen = 4.0f;
    a.sizeBySpeedModule.range = Vector2f(2.0f, 1.0f);
    a.colorBySpeedModule.range = Vector2f(5.0f, 5.0f);
    a.rotationBySpeedModule.range = Vector2f(5.0f, 5.0f);
    a.collisionModule.bounce = 3.0f;
    a.collisionModule.dampen = -1.0f;
    a.collisionModule.particleRadius = 0.001f;
    a.collisionModule.minKillSpeed = std::numeric_limits<float>::infinity();
    a.collisionModule.voxelSize = -1.0f;
    a.colorModule.gradient.maxGradient.m_NumColorKeys = 200;
    // The bytes hold the values as set: the checks run after each transfer.
    const ByteVector raw = WriteObject(a);
    ParticleSystem& b = MakeSystem();
    ASSERT_TRUE(ReadObject(b, raw));
    EXPECT_EQ(b.GetSettings().lengthInSec, 0.1f);
    // A NaN has no nearest valid value, so the speed falls back to 1, as the shape radius does
    // further down.
    EXPECT_EQ(b.GetSettings().speed, 1.0f);
    EXPECT_EQ(b.GetSettings().startDelay, 0.0f);
    EXPECT_EQ(b.initialModule.startLifetime.scalar, 0.05f);
    EXPECT_EQ(b.initialModule.startSize.scalar, 0.0f);
    EXPECT_EQ(b.initialModule.maxNumParticles, 0);
    // An unknown curve state becomes the plain scalar.
    EXPECT_EQ(b.initialModule.startSpeed.minMaxState, kMinMaxScalar);
    EXPECT_EQ(b.shapeModule.type, 9);
    EXPECT_EQ(b.shapeModule.radius, 1.0f);
    EXPECT_EQ(b.shapeModule.angle, 90.0f);
    EXPECT_EQ(b.shapeModule.boxX, 0.0f);
    EXPECT_EQ(b.emissionModule.m_BurstCount, 4);
    EXPECT_EQ(b.emissionModule.burstTime[0], 0.0f);
    EXPECT_EQ(b.emissionModule.rate.scalar, 0.0f);
    EXPECT_EQ(b.uvModule.tilesX, 1);
    // Cycles are whole numbers: 2.7 is cut down to 2 and not rounded up.
    EXPECT_EQ(b.uvModule.cycles, 2.0f);
    EXPECT_EQ(b.uvModule.rowIndex, 2);
    EXPECT_EQ(b.clampVelocityModule.dampen, 1.0f);
    // A speed range must not be empty or reversed. The lower end is set to 0.001 below the upper
    // one: (2, 1) becomes 0.999 to 1, and (5, 5) becomes 4.999 to 5.
    EXPECT_FLOAT_EQ(b.sizeBySpeedModule.range.x, 0.999f);
    EXPECT_FLOAT_EQ(b.colorBySpeedModule.range.x, 4.999f);
    EXPECT_FLOAT_EQ(b.colorBySpeedModule.range.y, 5.0f);
    // Rotation by speed widens upwards instead.
    EXPECT_FLOAT_EQ(b.rotationBySpeedModule.range.x, 5.0f);
    EXPECT_FLOAT_EQ(b.rotationBySpeedModule.range.y, 5.001f);
    EXPECT_EQ(b.collisionModule.bounce, 2.0f);
    EXPECT_EQ(b.collisionModule.dampen, 0.0f);
    EXPECT_EQ(b.collisionModule.particleRadius, 0.01f);
    // Kept: every collided particle dies.
    EXPECT_EQ(b.collisionModule.minKillSpeed, std::numeric_limits<float>::infinity());
    EXPECT_EQ(b.collisionModule.voxelSize, 0.0001f);
    // A count taken from data is cut to the 8 colour keys a gradient can use.
    EXPECT_EQ(b.colorModule.gradient.maxGradient.m_NumColorKeys, 8);
}

TEST_F(ParticleTransferTest, TruncatedDataIsReportedAndLeavesSaneSettings)
{
    ParticleSystem& a = MakeSystem();
    // An extra key makes the curve data longer, so some cuts can fall inside data of variable
    // length.
    a.initialModule.startLifetime.maxCurve.AddKey(Keyframe(0.5f, 2.0f));
    const ByteVector bytes = WriteObject(a);
    // The cuts leave nothing, a few bytes, a third, a half, and everything but the last byte.
    for (size_t cut : {size_t(0), size_t(7), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
    {
        ByteVector part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        ParticleSystem& b = MakeSystem();
        EXPECT_FALSE(ReadObject(b, part)) << cut;
        // A failed read still has to end in settings within their limits, because the system stays
        // in use afterwards. Each cut reads into a new system, so nothing carries over from the
        // one before.
        EXPECT_GE(b.GetSettings().lengthInSec, 0.1f);
        EXPECT_GE(b.initialModule.startLifetime.scalar, 0.05f);
        EXPECT_LE(b.emissionModule.m_BurstCount, 4);
    }
}
