#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Physics2DSettings, ConsistencyClampsIterationsAndTuning)
{
    Physics2DSettingsValues s;
    s.m_VelocityIterations = 0;
    s.m_PositionIterations = -4;
    s.m_MinPenetrationForPenalty = 5.0f;
    s.m_BaumgarteScale = -1.0f;
    s.m_TimeToSleep = kNaN;
    s.m_MaxTranslationSpeed = 5e6f;
    s.m_Gravity = b2Vec2(kNaN, 0);
    s.CheckConsistency();
    EXPECT_EQ(s.m_VelocityIterations, 1);
    EXPECT_EQ(s.m_PositionIterations, 1);
    EXPECT_FLOAT_EQ(s.m_MinPenetrationForPenalty, 1.0f);
    EXPECT_FLOAT_EQ(s.m_BaumgarteScale, 0.0001f);
    EXPECT_FLOAT_EQ(s.m_TimeToSleep, 0.0001f);
    EXPECT_FLOAT_EQ(s.m_MaxTranslationSpeed, 1e6f);
    EXPECT_FLOAT_EQ(s.m_Gravity.y, -9.81f);

    s.m_MinPenetrationForPenalty = -1.0f;
    s.CheckConsistency();
    EXPECT_FLOAT_EQ(s.m_MinPenetrationForPenalty, 0.0001f);
}

TEST(Physics2DSettings, ResetGivesDefaultsAndTuningInRadians)
{
    Physics2DSettingsValues s;
    s.m_LayerCollisionMatrix.clear();
    s.m_MaxRotationSpeed = 10.0f;
    s.Reset();
    EXPECT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(s.m_LayerCollisionMatrix[31], 0xFFFFFFFFu);
    EXPECT_EQ(s.m_VelocityIterations, 8);
    EXPECT_NEAR(b2_maxAngularCorrection, 0.1396264f, 1e-6f);
    EXPECT_NEAR(b2_maxRotation, 6.2831855f, 1e-5f);
    EXPECT_NEAR(b2_maxTranslationSquared, 10000.0f, 1e-2f);
    EXPECT_NEAR(b2_angularSleepTolerance, 0.0349066f, 1e-6f);
}

TEST(Physics2DSettings, LayerMatrixIsAskedRowFirstAndNotMadeSymmetric)
{
    Physics2DSettingsValues s;
    s.SetLayerCollisionMask(9, 0xFFFFFFFFu & ~(1u << 8));
    EXPECT_TRUE(s.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(8, 9));

    // A short matrix from a file: missing rows collide with everything.
    s.m_LayerCollisionMatrix.assign(4, 0u);
    EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 0));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(20, 0));

    const int bad[][2] = {{33, 0}, {0, 33}, {-1, 0}, {0, 32}};
    for (const auto& pair : bad)
    {
        LogCapture log;
        EXPECT_FALSE(s.GetIgnoreLayerCollision(pair[0], pair[1]));
        EXPECT_TRUE(log.Contains("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    }
}

TEST(Physics2DSettings, GravityWakesDynamicBodiesUnlessZero)
{
    InitializePhysics2D();
    Body2DSetup setup;
    setup.type = b2_dynamicBody;
    setup.awake = false;
    b2Body* sleeper = CreateBox2DBody(*GetPhysics2DWorld(), setup);
    setup.gravityScale = 0.0f;
    b2Body* weightless = CreateBox2DBody(*GetPhysics2DWorld(), setup);
    Physics2DSettingsValues s;
    s.m_Gravity = b2Vec2(0, 0);
    s.ApplyGravity();
    EXPECT_FALSE(sleeper->IsAwake());
    s.m_Gravity = b2Vec2(0, -1);
    s.ApplyGravity();
    EXPECT_TRUE(sleeper->IsAwake());
    EXPECT_FALSE(weightless->IsAwake());
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -1.0f);
    CleanupPhysics2D();
}

TEST(PhysicsMaterial2D, ClampsFrictionAndBounciness)
{
    const float cases[][2] = {{-1.0f, 0.0f}, {0.3f, 0.3f}, {2e5f, 1e5f}, {kNaN, 0.0f}};
    for (const auto& c : cases)
    {
        Material2DValues m;
        m.friction = c[0];
        m.bounciness = c[0];
        m.CheckConsistency();
        EXPECT_FLOAT_EQ(m.friction, c[1]) << c[0];
        EXPECT_FLOAT_EQ(m.bounciness, c[1]) << c[0];
    }
    Material2DValues m;
    m.friction = 9.0f;
    m.Reset();
    EXPECT_FLOAT_EQ(m.friction, 0.4f);
    EXPECT_FLOAT_EQ(m.bounciness, 0.0f);
}
}
