#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// A grid of rows × columns samples, row major.
struct Grid
{
    int rows;
    int columns;
    std::vector<int16_t> samples;
    int16_t At(int r, int c) const { return samples[size_t(r) * columns + c]; }
};

Grid MakeGrid(int rows, int columns, int seed)
{
    Grid g{rows, columns, std::vector<int16_t>(size_t(rows) * columns)};
    uint32_t state = uint32_t(seed);
    for (int16_t& s : g.samples)
    {
        state = state * 1664525u + 1013904223u;
        s = int16_t(int(state >> 20) - 2048);
    }
    return g;
}

// The surface of the grid's cell triangles split along (r, c)-(r+1, c+1),
// in the shape's frame.
float SurfaceHeight(const Grid& g, const KitShapeDesc& d, float x, float z)
{
    const float fr = x / d.rowScale, fc = z / d.columnScale;
    const int r = std::min(int(fr), g.rows - 2), c = std::min(int(fc), g.columns - 2);
    const float dr = fr - float(r), dc = fc - float(c);
    const float h00 = g.At(r, c), h10 = g.At(r + 1, c), h01 = g.At(r, c + 1), h11 = g.At(r + 1, c + 1);
    const float h = dc < dr ? h00 + dr * (h10 - h00) + dc * (h11 - h10) : h00 + dr * (h11 - h01) + dc * (h01 - h00);
    return h * d.heightScale;
}

class KitHeightFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { scene = KitScene::Create(KitSceneDesc()); }
    void TearDown() override { KitScene::Release(scene); }

    KitShapeDesc FieldShape(KitHeightField* field, float rowScale, float columnScale, float heightScale, const Vector3f& at)
    {
        KitShapeDesc d;
        d.kind = kKitShapeHeightField;
        d.heightField = field;
        d.rowScale = rowScale;
        d.columnScale = columnScale;
        d.heightScale = heightScale;
        d.localPose.position = at;
        return d;
    }
    // The height a ray straight down finds at (x, z), or NaN for no hit.
    float DownAt(float x, float z)
    {
        KitRaycastHit hit;
        if (!scene->RaycastClosest(Vector3f(x, 1000.0f, z), Vector3f(0, -1, 0), 5000.0f, ~0u, kKitQueryAll, hit))
            return NAN;
        return hit.point.y;
    }

    KitScene* scene = nullptr;
};
} // namespace

// Rays straight down meet the cell triangles on both sides of their
// diagonal, for square and stretched cells and a grid away from the origin.
TEST_F(KitHeightFieldTest, RaysMeetTheCellTriangles)
{
    struct Case
    {
        int rows, columns;
        float rowScale, columnScale, heightScale;
        Vector3f at;
    } cases[] = {
        {9, 9, 1.0f, 1.0f, 0.01f, Vector3f(0, 0, 0)},
        {17, 5, 2.5f, 0.5f, 0.003f, Vector3f(0, 0, 0)},
        {6, 11, 1.0f, 3.0f, 0.02f, Vector3f(-40, 7, 120)},
    };
    for (const Case& c : cases)
    {
        const Grid g = MakeGrid(c.rows, c.columns, c.rows * 31 + c.columns);
        KitHeightField* field = KitHeightField::Create(g.rows, g.columns, g.samples.data());
        ASSERT_NE(field, nullptr);
        const KitShapeDesc d = FieldShape(field, c.rowScale, c.columnScale, c.heightScale, c.at);
        KitActor* actor = scene->CreateStaticActor(d);
        ASSERT_NE(actor, nullptr);
        const float sizeX = c.rowScale * float(g.rows - 1), sizeZ = c.columnScale * float(g.columns - 1);
        uint32_t state = 99;
        for (int i = 0; i < 200; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float x = float(state >> 8) / float(1 << 24) * sizeX;
            state = state * 1664525u + 1013904223u;
            const float z = float(state >> 8) / float(1 << 24) * sizeZ;
            EXPECT_NEAR(DownAt(c.at.x + x, c.at.z + z), c.at.y + SurfaceHeight(g, d, x, z), 1e-3f) << x << ", " << z;
        }
        // Off the grid there is nothing.
        EXPECT_TRUE(std::isnan(DownAt(c.at.x - 0.5f, c.at.z + 0.5f)));
        EXPECT_TRUE(std::isnan(DownAt(c.at.x + sizeX + 0.5f, c.at.z + 0.5f)));
        scene->ReleaseActor(actor);
        KitHeightField::Release(field);
    }
}

TEST_F(KitHeightFieldTest, ReloadKeepsShapesValidAndReleaseWaitsForThem)
{
    // A peak of 100 in the middle of a 3 × 3 grid of zeros.
    std::vector<int16_t> samples(9, 0);
    samples[4] = 100;
    KitHeightField* field = KitHeightField::Create(3, 3, samples.data());
    ASSERT_NE(field, nullptr);
    KitActor* actor = scene->CreateStaticActor(FieldShape(field, 1, 1, 0.01f, Vector3f(0, 0, 0)));
    ASSERT_NE(actor, nullptr);
    EXPECT_NEAR(DownAt(1, 1), 1.0f, 1e-4f);
    // Same size and within the range: the shape sees the new heights at once.
    samples[4] = 50;
    EXPECT_TRUE(field->Reload(3, 3, samples.data()));
    EXPECT_EQ(field->GetSample(1, 1), 50);
    EXPECT_NEAR(DownAt(1, 1), 0.5f, 1e-4f);
    // Higher than the shape was made for, or another size: the shape keeps
    // the grid it had.
    samples[4] = 300;
    EXPECT_TRUE(field->Reload(3, 3, samples.data()));
    EXPECT_EQ(field->GetSample(1, 1), 300);
    EXPECT_NEAR(DownAt(1, 1), 0.5f, 1e-4f);
    std::vector<int16_t> bigger(4 * 5, 300);
    EXPECT_TRUE(field->Reload(4, 5, bigger.data()));
    EXPECT_EQ(field->GetRowCount(), 4);
    EXPECT_EQ(field->GetColumnCount(), 5);
    EXPECT_NEAR(DownAt(1, 1), 0.5f, 1e-4f);
    EXPECT_FALSE(field->Reload(1, 5, bigger.data()));
    // A shape made now takes the new grid.
    KitActor* second = scene->CreateStaticActor(FieldShape(field, 1, 1, 0.01f, Vector3f(10, 0, 0)));
    EXPECT_NEAR(DownAt(11, 1), 3.0f, 1e-4f);
    // The creator lets go first; the shapes still read their grids.
    KitHeightField::Release(field);
    EXPECT_NEAR(DownAt(1, 1), 0.5f, 1e-4f);
    EXPECT_NEAR(DownAt(12, 3), 3.0f, 1e-4f);
    scene->ReleaseActor(second);
    scene->ReleaseActor(actor);
}

TEST_F(KitHeightFieldTest, RefusedGridsAndShapes)
{
    LogCapture log;
    std::vector<int16_t> samples(16, 0);
    EXPECT_EQ(KitHeightField::Create(1, 16, samples.data()), nullptr);
    EXPECT_EQ(KitHeightField::Create(4, 4, nullptr), nullptr);
    EXPECT_EQ(KitHeightField::Create(8194, 2, samples.data()), nullptr);
    EXPECT_EQ(log.Count(), 3u);
    KitHeightField* field = KitHeightField::Create(4, 4, samples.data());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetSample(4, 0), 0);
    EXPECT_EQ(scene->CreateStaticActor(FieldShape(nullptr, 1, 1, 1, Vector3f(0, 0, 0))), nullptr);
    EXPECT_EQ(scene->CreateStaticActor(FieldShape(field, 0, 1, 1, Vector3f(0, 0, 0))), nullptr);
    EXPECT_EQ(scene->CreateStaticActor(FieldShape(field, 1, NAN, 1, Vector3f(0, 0, 0))), nullptr);
    EXPECT_EQ(scene->CreateStaticActor(FieldShape(field, 1, 1, -1, Vector3f(0, 0, 0))), nullptr);
    // Ground never moves with a body.
    KitActor* body = scene->CreateDynamicActor(KitPose(), KitBodyDesc(), nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->CreateShape(FieldShape(field, 1, 1, 1, Vector3f(0, 0, 0))), nullptr);
    scene->ReleaseActor(body);
    KitHeightField::Release(field);
}

// A ball dropped on a slope-free field comes to rest on it.
TEST_F(KitHeightFieldTest, ABallRestsOnTheGround)
{
    std::vector<int16_t> samples(9 * 9, 200);
    KitHeightField* field = KitHeightField::Create(9, 9, samples.data());
    KitActor* ground = scene->CreateStaticActor(FieldShape(field, 1, 1, 0.01f, Vector3f(-4, 0, -4)));
    ASSERT_NE(ground, nullptr);
    KitPose pose;
    pose.position = Vector3f(0.3f, 5, -0.2f);
    KitActor* ball = scene->CreateDynamicActor(pose, KitBodyDesc(), nullptr);
    KitShapeDesc sphere;
    sphere.kind = kKitShapeSphere;
    sphere.radius = 0.5f;
    ASSERT_NE(ball->CreateShape(sphere), nullptr);
    for (int i = 0; i < 200; ++i)
        scene->Simulate(0.02f);
    EXPECT_NEAR(ball->GetGlobalPose().position.y, 2.5f, 0.02f);
    scene->ReleaseActor(ball);
    scene->ReleaseActor(ground);
    KitHeightField::Release(field);
}

// A ball rolled across flat ground keeps its line and its pace as on a
// box: the triangles' inner edges, the diagonals among them, neither push it
// aside nor hold it back.
TEST_F(KitHeightFieldTest, ABallRollsOverFlatGroundAsOverABox)
{
    std::vector<int16_t> samples(33 * 33, 0);
    KitHeightField* field = KitHeightField::Create(33, 33, samples.data());
    KitShapeDesc box;
    box.kind = kKitShapeBox;
    box.halfExtents = Vector3f(16, 0.5f, 16);
    box.localPose.position = Vector3f(0, -1.5f, 0);
    Vector3f ends[2];
    for (int ground = 0; ground < 2; ++ground)
    {
        KitActor* floor = scene->CreateStaticActor(ground == 0 ? box : FieldShape(field, 1, 1, 0.01f, Vector3f(-16, -1, -16)));
        ASSERT_NE(floor, nullptr);
        KitPose pose;
        pose.position = Vector3f(-12.0f, -0.5f, 0.4f);
        KitActor* ball = scene->CreateDynamicActor(pose, KitBodyDesc(), nullptr);
        KitShapeDesc sphere;
        sphere.kind = kKitShapeSphere;
        sphere.radius = 0.5f;
        ASSERT_NE(ball->CreateShape(sphere), nullptr);
        ball->SetLinearVelocity(Vector3f(4, 0, 0));
        for (int i = 0; i < 150; ++i)
            scene->Simulate(0.02f);
        ends[ground] = ball->GetGlobalPose().position;
        scene->ReleaseActor(ball);
        scene->ReleaseActor(floor);
    }
    // Over some five metres and as many diagonals.
    EXPECT_GT(ends[0].x, -9.0f);
    EXPECT_NEAR(ends[1].x, ends[0].x, 0.02f);
    EXPECT_NEAR(ends[1].z, 0.4f, 0.005f);
    EXPECT_NEAR(ends[1].y, -0.5f, 0.01f);
    KitHeightField::Release(field);
}
