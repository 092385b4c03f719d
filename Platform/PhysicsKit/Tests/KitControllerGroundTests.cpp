#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitByteStream.h"

namespace
{
// Flat ground with its top at y = 0: a wide box, or a plane of 10 x 10
// quads of 10 units each (two triangles a quad, as a plane mesh has them).
KitScene* MakeFlatGround(bool mesh)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitShapeDesc d;
    if (!mesh)
    {
        d.halfExtents = Vector3f(100, 0.5f, 100);
        d.localPose.position = Vector3f(0, -0.5f, 0);
        EXPECT_NE(scene->CreateStaticActor(d), nullptr);
        return scene;
    }
    std::vector<float> points;
    std::vector<uint16_t> triangles;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            points.insert(points.end(), {float(x - kCells / 2) * 10.0f, 0.0f, float(z - kCells / 2) * 10.0f});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x)
        {
            const uint16_t a = uint16_t(z * (kCells + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + kCells + 1), e = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, e});
        }
    KitTriangleMeshDesc m;
    m.numVertices = uint32_t(points.size() / 3);
    m.numTriangles = uint32_t(triangles.size() / 3);
    m.points = points.data();
    m.triangles = triangles.data();
    m.flags = kKitMesh16BitIndices;
    kittest::ByteStream stream;
    EXPECT_TRUE(KitCookTriangleMesh(m, stream));
    KitTriangleMesh* plane = KitTriangleMesh::Create(stream);
    EXPECT_NE(plane, nullptr);
    d.kind = kKitShapeMesh;
    d.triangleMesh = plane;
    EXPECT_NE(scene->CreateStaticActor(d), nullptr);
    KitTriangleMesh::Release(plane);
    return scene;
}
} // namespace

// A capsule standing or walking on flat ground touches it after every move,
// whatever the vertical part of the move: none, a hair, a frame of gravity,
// or a push down by the step offset. The sweeps stop a little short of what
// they touch, so a move that comes down by just what it rose must still find
// the ground under it.
TEST(PhysicsKitController, StaysGroundedEveryMoveOnFlatGround)
{
    struct Motion
    {
        const char* name;
        Vector3f perMove;
    };
    const Motion motions[] = {
        {"standing", Vector3f(0, 0, 0)},
        {"standing, a hair down", Vector3f(0, -1e-4f, 0)},
        {"standing under gravity", Vector3f(0, -9.81f / 60.0f, 0)},
        {"walking level", Vector3f(0.05f, 0, 0)},
        {"walking a hair down", Vector3f(0.03f, -1e-4f, 0.04f)},
        {"walking under gravity", Vector3f(0.1f, -9.81f / 60.0f, 0)},
        {"walking pushed down", Vector3f(-0.08f, -0.3f, 0.02f)},
        {"creeping", Vector3f(1e-5f, 0, 0)},
    };
    for (bool mesh : {false, true})
        for (float radius : {0.3f, 0.5f})
            for (const Motion& motion : motions)
            {
                KitScene* scene = MakeFlatGround(mesh);
                KitControllerDesc d;
                d.radius = radius;
                d.height = 1.4f;
                d.skinWidth = 0.08f;
                d.stepOffset = 0.3f;
                d.slopeLimit = 0.7071f;
                const float rest = d.skinWidth + d.radius + d.height * 0.5f;
                d.position = Vector3f(1.3f, rest + 0.5f, -2.7f);
                KitController* controller = scene->CreateController(d);
                ASSERT_NE(controller, nullptr);
                // Land first.
                for (int i = 0; i < 10; ++i)
                    controller->Move(Vector3f(0, -0.2f, 0), ~0u, 0.0f, 1.0f);
                int airborne = 0;
                for (int frame = 0; frame < 210; ++frame)
                    if ((controller->Move(motion.perMove, ~0u, 0.0f, 1.0f) & kKitCollisionDown) == 0)
                        ++airborne;
                const std::string where = std::string(mesh ? "plane mesh, " : "box, ") + motion.name + ", radius " + std::to_string(radius);
                EXPECT_EQ(airborne, 0) << where;
                EXPECT_NEAR(controller->GetPosition().y, rest, 5e-3f) << where;
                KitScene::Release(scene);
            }
}
