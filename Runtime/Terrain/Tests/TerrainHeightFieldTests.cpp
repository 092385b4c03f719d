/*
 * Checks that the height field a heightmap gives the physics kit matches the heightmap's own
 * interpolated surface and keeps up with new samples. The fixture makes a fresh scene for each
 * test, and ShapeOf turns a heightmap into the shape of a static actor in it. Both tests load the
 * terrain data first, then ask for the field, build the actor and cast rays straight down at it.
 */
#include <cmath>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
// A hill with ripples over it and a little noise, in samples.
int HillSample(int x, int z, int side)
{
    // The peak lies at u = v = 0, off centre along z: with side 129 that is x = 64, z = 51.2.
    // Swapping rows and columns would therefore change the heights.
    const float u = float(x) / float(side - 1) - 0.5f, v = float(z) / float(side - 1) - 0.4f;
    const float hill = 20000.0f * std::exp(-6.0f * (u * u + v * v));
    const float ripples = 1500.0f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.45f);
    // The unsigned products wrap, so the noise is the same on each run; the remainder 0..400
    // becomes -200..200.
    const int noise = int(((uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u)) % 401u) - 200;
    return int(hill + ripples) + noise;
}

class TerrainHeightFieldTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        scene = KitScene::Create(KitSceneDesc());
    }
    void TearDown() override
    {
        // Goes before the base fixture's teardown, the reverse of SetUp.
        KitScene::Release(scene);
        TerrainTest::TearDown();
    }

    // The shape a terrain collider gives the heightmap at `position`.
    static KitShapeDesc ShapeOf(Heightmap& heightmap, const Vector3f& position)
    {
        KitShapeDesc d;
        d.kind = kKitShapeHeightField;
        d.heightField = heightmap.GetPhysicsHeightField();
        // Rows run along x and columns along z, so the two scales must not be swapped.
        d.rowScale = heightmap.GetScale().x;
        d.columnScale = heightmap.GetScale().z;
        d.heightScale = heightmap.GetScale().y / Heightmap::kMaxSample;
        d.localPose.position = position;
        return d;
    }

    KitScene* scene = nullptr;
};
} // namespace

// Rays straight down at 200 points meet the heightmap's own interpolated
// surface, for square and stretched samples and a terrain away from the
// origin.
TEST_F(TerrainHeightFieldTest, DownwardRaysMeetTheInterpolatedHeights)
{
    ASSERT_NE(GetPhysicsInterface(), nullptr);
    struct Case
    {
        Vector3f scale;
        Vector3f position;
    } cases[] = {
        {Vector3f(1, 60, 1), Vector3f(0, 0, 0)},
        {Vector3f(2.5f, 80, 0.75f), Vector3f(0, 0, 0)},
        {Vector3f(1.5f, 200, 3), Vector3f(-140, 12.5f, 260)},
    };
    for (const Case& c : cases)
    {
        // Level 3 has 16 × 2^3 + 1 = 129 samples a side, which must match the side given to
        // HillSample.
        TerrainData& data = MakeTerrain("Hill", 3, c.scale, [](int x, int z) { return HillSample(x, z, 129); });
        data.AwakeFromLoad(kDidLoadFromDisk);
        Heightmap& heightmap = data.GetHeightmap();
        ASSERT_NE(heightmap.GetPhysicsHeightField(), nullptr);
        KitActor* actor = scene->CreateStaticActor(ShapeOf(heightmap, c.position));
        ASSERT_NE(actor, nullptr);
        const Vector3f size = heightmap.GetSize();
        uint32_t state = 2024;
        for (int i = 0; i < 200; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, so u stays in [0, 1) and the ray cannot start
            // past the far edge.
            const float u = float(state >> 8) / float(1 << 24);
            state = state * 1664525u + 1013904223u;
            const float v = float(state >> 8) / float(1 << 24);
            const Vector3f top(c.position.x + u * size.x, c.position.y + 2.0f * c.scale.y, c.position.z + v * size.z);
            KitRaycastHit hit;
            // The ray starts two height scales above the base and ends two below: for scale 60,
            // from 120 down to -120.
            ASSERT_TRUE(scene->RaycastClosest(top, Vector3f(0, -1, 0), 4.0f * c.scale.y, ~0u, kKitQueryAll, hit)) << u << ", " << v;
            EXPECT_NEAR(hit.point.y, c.position.y + heightmap.GetInterpolatedHeight(u, v), 1e-4f * c.scale.y) << u << ", " << v;
        }
        // The first two cases both stand at the origin, so an actor left behind could catch the
        // next case's rays.
        scene->ReleaseActor(actor);
    }
}

// New samples after load go into the same height field, which shapes made
// afterwards read; the asset's destruction releases it.
TEST_F(TerrainHeightFieldTest, TheHeightFieldFollowsTheSamples)
{
    TerrainData& data = MakeTerrain("Flat", 0, Vector3f(1, 100, 1), [](int, int) { return 0; });
    data.AwakeFromLoad(kDidLoadFromDisk);
    Heightmap& heightmap = data.GetHeightmap();
    KitHeightField* field = heightmap.GetPhysicsHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetRowCount(), 17);
    std::vector<int16_t> samples(17 * 17, 0);
    // Samples are stored as x × 17 + z, so this is x = 3, z = 5. 16383 is half of 32766, which at
    // height scale 100 gives the 50 expected below.
    samples[3 * 17 + 5] = 16383;
    ASSERT_TRUE(heightmap.SetSamples(0, samples));
    data.AwakeFromLoad(kDidLoadFromDisk);
    // The same pointer means the field was refilled in place, not replaced.
    EXPECT_EQ(heightmap.GetPhysicsHeightField(), field);
    EXPECT_EQ(field->GetSample(3, 5), 16383);
    KitActor* actor = scene->CreateStaticActor(ShapeOf(heightmap, Vector3f(0, 0, 0)));
    KitRaycastHit hit;
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(3, 500, 5), Vector3f(0, -1, 0), 1000, ~0u, kKitQueryAll, hit));
    EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
    EXPECT_EQ(heightmap.GetDefaultMaterialIndex(), 0);
    // The shape keeps its grid after the asset is gone.
    DestroyObjectChecked(&data, true);
    ASSERT_TRUE(scene->RaycastClosest(Vector3f(3, 500, 5), Vector3f(0, -1, 0), 1000, ~0u, kKitQueryAll, hit));
    EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
    scene->ReleaseActor(actor);
}
