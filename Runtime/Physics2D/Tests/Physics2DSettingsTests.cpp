/*
 * Checks the 2D settings and material values: how CheckConsistency clamps them, what Reset
 * restores, and how they reach Box2D's tuning variables, the layer matrix and the world's gravity.
 * Values go through CheckConsistency first and ApplySolverSettings second, since applying is what
 * writes the library's variables. Those variables are shared by the whole test binary, so a case
 * that changes them calls Reset before it ends. No scene fixture is used, and the gravity case
 * creates and destroys its own world.
 */
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // NaN fails every ordered comparison, so a clamp has to be written to catch it; here it ends
    // at the lower bound.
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
    // The y given was 0, so one NaN component brings back the whole default vector and not just
    // the broken part.
    EXPECT_FLOAT_EQ(s.m_Gravity.y, -9.81f);

    // The first pass covered the upper bound of this value; this one covers the lower.
    s.m_MinPenetrationForPenalty = -1.0f;
    s.CheckConsistency();
    EXPECT_FLOAT_EQ(s.m_MinPenetrationForPenalty, 0.0001f);
}

TEST(Physics2DSettings, ResetGivesDefaultsAndTuningInRadians)
{
    Physics2DSettingsValues s;
    s.m_LayerCollisionMatrix.clear();
    s.m_MaxRotationSpeed = 10.0f;
    // Reset fills the emptied matrix with 32 rows again, each with all its bits set, and also
    // writes the library's variables.
    s.Reset();
    EXPECT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(s.m_LayerCollisionMatrix[31], 0xFFFFFFFFu);
    EXPECT_EQ(s.m_VelocityIterations, 8);
    // The settings hold degrees: 8 degrees are 0.1396 radians, 360 are 6.2832 and 2 are 0.0349.
    // The largest translation of 100 is kept squared as 10000.
    EXPECT_NEAR(b2_maxAngularCorrection, 0.1396264f, 1e-6f);
    EXPECT_NEAR(b2_maxRotation, 6.2831855f, 1e-5f);
    EXPECT_NEAR(b2_maxTranslationSquared, 10000.0f, 1e-2f);
    EXPECT_NEAR(b2_angularSleepTolerance, 0.0349066f, 1e-6f);
}

// Each tuning value set in the settings reaches the library's variable when
// the settings are applied: angles in radians, the largest move and turn per
// step also squared. Reset brings every variable back to its default.
TEST(Physics2DSettings, EachTuningValueReachesTheLibrary)
{
    // The field is a pointer to member and the variable a pointer to the library's global, so one
    // loop can set the first and read the second.
    struct Case
    {
        const char* name;
        float Physics2DSettingsValues::*field;
        float value;
        const float* variable;
        float applied;
        float byDefault;
    };
    // Columns are the name, the field, the value set, the variable, the value expected after
    // applying and the default. Two fields feed two variables each and so have two rows: a
    // rotation of 90 degrees gives 1.5708 radians and 2.4674 squared.
    const Case cases[] = {
        {"velocity threshold", &Physics2DSettingsValues::m_VelocityThreshold, 2.5f, &b2_velocityThreshold, 2.5f, 1.0f},
        {"linear correction", &Physics2DSettingsValues::m_MaxLinearCorrection, 0.35f, &b2_maxLinearCorrection, 0.35f, 0.2f},
        {"angular correction", &Physics2DSettingsValues::m_MaxAngularCorrection, 10.0f, &b2_maxAngularCorrection, 0.17453292f, 0.1396263f},
        {"translation", &Physics2DSettingsValues::m_MaxTranslationSpeed, 0.5f, &b2_maxTranslation, 0.5f, 100.0f},
        {"translation squared", &Physics2DSettingsValues::m_MaxTranslationSpeed, 0.5f, &b2_maxTranslationSquared, 0.25f, 10000.0f},
        {"rotation", &Physics2DSettingsValues::m_MaxRotationSpeed, 90.0f, &b2_maxRotation, 1.5707963f, 6.2831853f},
        {"rotation squared", &Physics2DSettingsValues::m_MaxRotationSpeed, 90.0f, &b2_maxRotationSquared, 2.4674011f, 39.478418f},
        {"skin radius", &Physics2DSettingsValues::m_MinPenetrationForPenalty, 0.03f, &b2_polygonRadius, 0.03f, 0.01f},
        {"baumgarte", &Physics2DSettingsValues::m_BaumgarteScale, 0.4f, &b2_baumgarte, 0.4f, 0.2f},
        {"time of impact baumgarte", &Physics2DSettingsValues::m_BaumgarteTimeOfImpactScale, 0.6f, &b2_toiBaumgarte, 0.6f, 0.75f},
        {"time to sleep", &Physics2DSettingsValues::m_TimeToSleep, 1.5f, &b2_timeToSleep, 1.5f, 0.5f},
        {"linear sleep tolerance", &Physics2DSettingsValues::m_LinearSleepTolerance, 0.05f, &b2_linearSleepTolerance, 0.05f, 0.01f},
        {"angular sleep tolerance", &Physics2DSettingsValues::m_AngularSleepTolerance, 4.0f, &b2_angularSleepTolerance, 0.06981317f, 0.0349066f},
    };
    for (const Case& c : cases)
    {
        Physics2DSettingsValues s;
        // Checked before anything is applied, so it also shows that the previous row or case left
        // the variable at its default. The tolerance grows with the value, from 1e-6 up to 0.01
        // for 10000.
        EXPECT_NEAR(*c.variable, c.byDefault, 1e-6f * std::max(1.0f, c.byDefault)) << c.name;
        s.*c.field = c.value;
        s.ApplySolverSettings();
        EXPECT_NEAR(*c.variable, c.applied, 1e-6f * std::max(1.0f, c.applied)) << c.name;
        s.Reset();
        EXPECT_NEAR(*c.variable, c.byDefault, 1e-6f * std::max(1.0f, c.byDefault)) << c.name;
    }
}

// Loaded values pass the consistency clamps before they reach the library,
// and a new fixture takes the bounce threshold and skin radius in force.
TEST(Physics2DSettings, LoadedValuesAreClampedOnTheirWayToTheLibrary)
{
    Physics2DSettingsValues s;
    s.m_MinPenetrationForPenalty = 5.0f;
    s.m_MaxTranslationSpeed = -1.0f;
    s.m_MaxRotationSpeed = 4e6f;
    s.m_VelocityThreshold = 0.25f;
    s.CheckConsistency();
    s.ApplySolverSettings();
    EXPECT_FLOAT_EQ(b2_polygonRadius, 1.0f);
    EXPECT_FLOAT_EQ(b2_maxTranslation, 0.0001f);
    // 4e6 degrees are clamped to 1e6 and then converted, about 17453 radians, where float rounding
    // calls for the wide tolerance.
    EXPECT_NEAR(b2_maxRotation, 1e6f * 0.017453292f, 1.0f);
    // Built after the settings are applied, because the radius and threshold are picked up at
    // construction.
    const Fixture2DSetup setup;
    EXPECT_FLOAT_EQ(setup.polygonRadius, 1.0f);
    EXPECT_FLOAT_EQ(setup.restitutionThreshold, 0.25f);
    EXPECT_FLOAT_EQ(b2PolygonShape().m_radius, 1.0f);
    s.Reset();
    EXPECT_FLOAT_EQ(b2_polygonRadius, 0.01f);
}

TEST(Physics2DSettings, LayerMatrixIsAskedRowFirstAndNotMadeSymmetric)
{
    Physics2DSettingsValues s;
    // Row 9 loses bit 8 while row 8 keeps bit 9, so the answer depends on which layer is named
    // first.
    s.SetLayerCollisionMask(9, 0xFFFFFFFFu & ~(1u << 8));
    EXPECT_TRUE(s.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(8, 9));

    // A short matrix from a file: missing rows collide with everything.
    s.m_LayerCollisionMatrix.assign(4, 0u);
    EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 0));
    // Row 20 is past the end of the four rows and counts as colliding, although the rows that
    // exist are all zero.
    EXPECT_FALSE(s.GetIgnoreLayerCollision(20, 0));

    // The valid layers are 0 to 31, so 32 is the first bad one. Either index can be at fault, and
    // the answer is then false.
    const int bad[][2] = {{33, 0}, {0, 33}, {-1, 0}, {0, 32}};
    for (const auto& pair : bad)
    {
        // A new capture for each pair, so that one pair's message cannot satisfy the check for the
        // next.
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
    // The setup is used again, so the second body differs from the first in its gravity scale
    // alone.
    setup.gravityScale = 0.0f;
    b2Body* weightless = CreateBox2DBody(*GetPhysics2DWorld(), setup);
    Physics2DSettingsValues s;
    s.m_Gravity = b2Vec2(0, 0);
    s.ApplyGravity();
    // Zero gravity moves nothing, so sleeping bodies are left asleep.
    EXPECT_FALSE(sleeper->IsAwake());
    s.m_Gravity = b2Vec2(0, -1);
    s.ApplyGravity();
    EXPECT_TRUE(sleeper->IsAwake());
    // A gravity scale of 0 means the new gravity has no effect on this body, so there is no reason
    // to wake it.
    EXPECT_FALSE(weightless->IsAwake());
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -1.0f);
    CleanupPhysics2D();
}

TEST(PhysicsMaterial2D, ClampsFrictionAndBounciness)
{
    // Input and expected result, the same for friction and bounciness: negative and NaN become 0,
    // and 2e5 is cut to 1e5.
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
