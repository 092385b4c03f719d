#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
const float kNoCheck = std::numeric_limits<float>::quiet_NaN();

class MeshColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (int id : meshes)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        meshes.clear();
    }

    Mesh& NewMesh(const std::vector<Vector3f>& points, const std::vector<int32_t>& triangles, int topology = kTopologyTriangles)
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        meshes.push_back(mesh->GetInstanceID());
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        EXPECT_TRUE(mesh->SetIndicesWithFlags(triangles.data(), uint32_t(triangles.size()), 0, topology, kMeshMarkCollisionDirty));
        return *mesh;
    }

    // Cells of 1 x 1 in the xz plane from -half to half, each cut into the
    // triangles (a, d, c) and (a, c, b) (a at the cell's smallest x and z, b
    // along x, d along z), all facing up; the centre vertex is raised by
    // `bump`. Cell (i, j) holds triangles 2 (j n + i) and 2 (j n + i) + 1.
    Mesh& Grid(int half, float bump)
    {
        const int n = 2 * half;
        std::vector<Vector3f> p;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                p.emplace_back(float(i - half), i == half && j == half ? bump : 0.0f, float(j - half));
        std::vector<int32_t> t;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                const int a = j * (n + 1) + i, b = a + 1, d = a + n + 1, c = d + 1;
                t.insert(t.end(), {a, d, c, a, c, b});
            }
        return NewMesh(p, t);
    }

    // A unit cube of 24 vertices: four of its own per face.
    Mesh& SplitCube()
    {
        std::vector<Vector3f> p;
        std::vector<int32_t> t;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                const int base = int(p.size());
                for (int k = 0; k < 4; ++k)
                {
                    float v[3];
                    v[axis] = side;
                    v[(axis + 1) % 3] = (k & 1) ? 0.5f : -0.5f;
                    v[(axis + 2) % 3] = (k & 2) ? 0.5f : -0.5f;
                    p.emplace_back(v[0], v[1], v[2]);
                }
                t.insert(t.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
            }
        return NewMesh(p, t);
    }

    MeshCollider& AddMeshCollider(GameObject& go, Mesh& mesh, bool convex = false)
    {
        MeshCollider& c = Add<MeshCollider>(go);
        c.SetConvex(convex);
        c.SetSharedMesh(PPtr<Mesh>(&mesh));
        return c;
    }

    std::vector<int> meshes;
};

struct RayCase
{
    const char* name;
    Vector3f origin;
    Vector3f direction;
    float distance; // negative: no hit
    Vector3f normal; // x NaN: not checked
    int faceID;      // -1: not checked
};

void CheckRays(PhysicsManager& manager, const RayCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const RayCase& c = cases[i];
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = manager.Raycast(Ray3{c.origin, c.direction}, 100.0f, ~0u, hit);
        ASSERT_EQ(found, c.distance >= 0.0f);
        if (!found)
            continue;
        EXPECT_NEAR(hit.m_Distance, c.distance, 1e-4f);
        EXPECT_NEAR(Magnitude(hit.m_Point - (c.origin + c.direction * c.distance)), 0.0f, 1e-4f);
        if (!std::isnan(c.normal.x))
        {
            EXPECT_NEAR(Magnitude(hit.m_Normal - c.normal), 0.0f, 1e-4f) << hit.m_Normal.x << " " << hit.m_Normal.y << " " << hit.m_Normal.z;
        }
        if (c.faceID >= 0)
        {
            EXPECT_EQ(hit.m_FaceID, c.faceID);
        }
    }
}

const float kHalf = 0.70710678f;
const float kFifth = 0.4472136f; // 1 / sqrt(5)
} // namespace

// The grid of cells from -2 to 2 with its centre raised to y = 1. Around the
// centre the cell [0, 1] x [0, 1] holds the faces x + y = 1 (triangle 21,
// below the diagonal z = x) and y + z = 1 (triangle 20, above it).
TEST_F(MeshColliderTest, RaysMeetAGridWithABumpWhereWorkedOut)
{
    Mesh& grid = Grid(2, 1.0f);
    GameObject& go = Make("ground");
    MeshCollider& collider = AddMeshCollider(go, grid);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetKind(), kKitShapeMesh);
    const Vector3f down(0, -1, 0);
    const RayCase cases[] = {
        {"flat cell", Vector3f(1.5f, 5, -1.5f), down, 5.0f, Vector3f(0, 1, 0), -1},
        {"the face x + y = 1", Vector3f(0.75f, 5, 0.25f), down, 4.75f, Vector3f(kHalf, kHalf, 0), 21},
        {"the face y + z = 1", Vector3f(0.25f, 5, 0.75f), down, 4.75f, Vector3f(0, kHalf, kHalf), 20},
        {"the bump from the side", Vector3f(3, 0.5f, 0.25f), Vector3f(-1, 0, 0), 2.5f, Vector3f(kHalf, kHalf, 0), 21},
        {"the top of the bump", Vector3f(0, 5, 0), down, 4.0f, Vector3f(kNoCheck, 0, 0), -1},
        {"past the grid's edge", Vector3f(2.5f, 5, 0), down, -1.0f, Vector3f(), -1},
        {"above the bump, going up", Vector3f(0.75f, 1.5f, 0.25f), Vector3f(0, 1, 0), -1.0f, Vector3f(), -1},
    };
    CheckRays(*manager, cases, sizeof(cases) / sizeof(cases[0]));

    // Moved and scaled (2, 1, 1): the face x + y = 1 becomes x / 2 + y = 1,
    // with the normal (1, 2, 0) / sqrt(5), 10 units along z.
    go.QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    go.QueryTransform()->SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    const RayCase scaled[] = {
        {"scaled face", Vector3f(1.5f, 5, 10.25f), down, 4.75f, Vector3f(kFifth, 2 * kFifth, 0), 21},
        {"scaled flat cell", Vector3f(3.5f, 5, 8.5f), down, 5.0f, Vector3f(0, 1, 0), -1},
        {"nothing left where it was", Vector3f(0.75f, 5, 0.25f), down, -1.0f, Vector3f(), -1},
    };
    CheckRays(*manager, scaled, sizeof(scaled) / sizeof(scaled[0]));
}

// The hull of the same grid is the pyramid over the square (±2, 0, ±2) with
// its apex at (0, 1, 0): its sides are x + 2y = 2 and z + 2y = 2 (and their
// mirror images), its base y = 0.
TEST_F(MeshColliderTest, TheHullOfTheBumpedGridIsAPyramid)
{
    Mesh& grid = Grid(2, 1.0f);
    GameObject& go = Make("hull");
    MeshCollider& collider = AddMeshCollider(go, grid, true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetKind(), kKitShapeConvex);
    EXPECT_EQ(collider.GetShape()->GetConvexMesh()->GetVertexCount(), 5);
    const Vector3f down(0, -1, 0);
    const RayCase cases[] = {
        {"side x + 2y = 2", Vector3f(1.5f, 5, 0), down, 4.75f, Vector3f(kFifth, 2 * kFifth, 0), 0},
        {"side z + 2y = 2", Vector3f(0.5f, 5, 1.5f), down, 4.75f, Vector3f(0, 2 * kFifth, kFifth), 0},
        {"side -x + 2y = 2 from the side", Vector3f(-5, 0.5f, 0), Vector3f(1, 0, 0), 4.0f, Vector3f(-kFifth, 2 * kFifth, 0), 0},
        {"the base from below", Vector3f(0.5f, -3, 0.5f), Vector3f(0, 1, 0), 3.0f, Vector3f(0, -1, 0), 0},
        {"beside the hull", Vector3f(2.5f, 5, 0), down, -1.0f, Vector3f(), -1},
    };
    CheckRays(*manager, cases, sizeof(cases) / sizeof(cases[0]));

    // A flat grid encloses nothing: no hull, no shape, the kit says why.
    LogCapture log;
    GameObject& flat = Make("flat");
    MeshCollider& none = AddMeshCollider(flat, Grid(2, 0.0f), true);
    EXPECT_EQ(none.GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("enclose no volume"));
}

TEST_F(MeshColliderTest, OneTriangleCooksTwiceAndASplitCubeWeldsToEightCorners)
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    Mesh& cube = SplitCube();
    ASSERT_TRUE(ExtractCollisionMeshData(cube, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(indices.size(), 36u);
    ASSERT_EQ(remap.size(), 24u);
    for (size_t v = 0; v < remap.size(); ++v)
        ASSERT_LT(remap[v], 8u);
    for (uint16_t i : indices)
        ASSERT_LT(i, 8u);

    Mesh& one = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, {0, 1, 2});
    auto* kit = static_cast<KitTriangleMesh*>(CreateNxMesh(one, false, Matrix4x4f::identity(), 0));
    ASSERT_NE(kit, nullptr);
    ASSERT_EQ(kit->GetTriangleCount(), 2);
    Vector3f a[3], b[3];
    kit->GetTriangle(0, a);
    kit->GetTriangle(1, b);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(a[k], b[k]);
    KitTriangleMesh::Release(kit);

    // Strips become triangles; lines and points are refused.
    Mesh& strip = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(1, 0, 1)}, {0, 1, 2, 3}, kTopologyTriangleStrip);
    ASSERT_TRUE(ExtractCollisionMeshData(strip, vertices, indices, remap));
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    Mesh& lines = NewMesh({Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, {0, 1}, kTopologyLines);
    LogCapture log;
    EXPECT_FALSE(ExtractCollisionMeshData(lines, vertices, indices, remap));
    EXPECT_TRUE(log.Contains("Failed to extract collision data: non-triangle mesh."));
    GameObject& go = Make("lines");
    EXPECT_EQ(AddMeshCollider(go, lines).GetShape(), nullptr);
}

TEST_F(MeshColliderTest, UnscaledCollidersShareTheCookedMeshAndScaledOnesCookTheirOwn)
{
    Mesh& grid = Grid(2, 1.0f);
    GameObject& go = Make("ground");
    MeshCollider& collider = AddMeshCollider(go, grid);
    ASSERT_TRUE(collider.UsesSharedKitMesh());
    KitTriangleMesh* shared = collider.GetShape()->GetTriangleMesh();
    EXPECT_EQ(shared, grid.GetCollisionCache().GetSharedTriangleMesh(grid));
    Vector3f original[3];
    shared->GetTriangle(21, original);

    Transform& t = *go.QueryTransform();
    t.SetLocalScale(Vector3f(2, 1, 1));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    Vector3f scaled[3];
    collider.GetShape()->GetTriangleMesh()->GetTriangle(21, scaled);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(scaled[k], Vector3f(2 * original[k].x, original[k].y, original[k].z));

    t.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(collider.UsesSharedKitMesh());
    EXPECT_EQ(collider.GetShape()->GetTriangleMesh(), shared);

    // A mirror flips the winding of every cooked triangle.
    t.SetLocalScale(Vector3f(-1, 1, 1));
    Vector3f mirrored[3];
    collider.GetShape()->GetTriangleMesh()->GetTriangle(21, mirrored);
    EXPECT_EQ(mirrored[0], Vector3f(-original[0].x, original[0].y, original[0].z));
    EXPECT_EQ(mirrored[1], Vector3f(-original[2].x, original[2].y, original[2].z));
    EXPECT_EQ(mirrored[2], Vector3f(-original[1].x, original[1].y, original[1].z));
    t.SetLocalScale(Vector3f(1, 1, 1));

    // The same mesh again changes nothing; convex rebuilds the shape.
    KitShape* before = collider.GetShape();
    collider.SetSharedMesh(PPtr<Mesh>(&grid));
    EXPECT_EQ(collider.GetShape(), before);
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetKind(), kKitShapeConvex);
    EXPECT_EQ(collider.GetShape()->GetConvexMesh(), grid.GetCollisionCache().GetSharedConvexMesh(grid));

    // Edited positions make the cache stale: colliders made afterwards cook
    // their own meshes.
    std::vector<Vector3f> p(grid.GetVertexCount());
    grid.GetVertices(p.data());
    p[0].y = -1.0f;
    grid.SetVertices(p.data(), uint32_t(p.size()));
    EXPECT_TRUE(grid.GetCollisionCache().IsStale());
    GameObject& later = Make("later");
    MeshCollider& late = AddMeshCollider(later, grid);
    ASSERT_NE(late.GetShape(), nullptr);
    EXPECT_FALSE(late.UsesSharedKitMesh());
    Vector3f corner[3];
    late.GetShape()->GetTriangleMesh()->GetTriangle(0, corner);
    EXPECT_EQ(corner[0].y, -1.0f);
}

TEST_F(MeshColliderTest, ShapesFollowTheMeshTheFlagsAndTheGameObject)
{
    Mesh& grid = Grid(2, 1.0f);
    GameObject& go = Make("ground");
    MeshCollider& collider = AddMeshCollider(go, grid);
    ASSERT_NE(collider.GetShape(), nullptr);
    // A smooth-sphere flag that differs from the shape's is taken at awake.
    collider.SetSmoothSphereCollisions(true);
    collider.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetMeshFlags(), uint32_t(kKitMeshSmoothSphereCollisions));
    // Disabled: no shape, and setting a mesh makes none.
    collider.SetEnabled(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    collider.SetSharedMesh(PPtr<Mesh>(&SplitCube()));
    EXPECT_EQ(collider.GetShape(), nullptr);
    collider.SetEnabled(true);
    EXPECT_NE(collider.GetShape(), nullptr);
    // An empty mesh reference: no shape.
    collider.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(collider.GetShape(), nullptr);
    collider.SetSharedMesh(PPtr<Mesh>(&grid));
    ASSERT_NE(collider.GetShape(), nullptr);
    // The mesh goes: so does the shape.
    const int id = grid.GetInstanceID();
    Object::DestroyImmediate(&grid);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(collider.GetShape(), nullptr);
    RaycastHit hit;
    EXPECT_FALSE(manager->Raycast(Ray3{Vector3f(0.5f, 5, 0.5f), Vector3f(0, -1, 0)}, 100.0f, ~0u, hit));

    // Added beside a mesh filter, the collider takes the filter's mesh.
    Mesh& cube = SplitCube();
    GameObject& shown = Make("shown");
    MeshFilter& filter = Add<MeshFilter>(shown);
    filter.SetSharedMesh(PPtr<Mesh>(&cube));
    MeshCollider& taken = Add<MeshCollider>(shown);
    EXPECT_EQ(taken.GetSharedMesh().GetInstanceID(), cube.GetInstanceID());
    EXPECT_NE(taken.GetShape(), nullptr);
    // Not readable, so its CPU copy went with the upload: refused by name.
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    Mesh& hidden = Grid(1, 0.0f);
    hidden.SetIsReadable(false);
    hidden.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_FALSE(hidden.HasVertexBlock());
    LogCapture log;
    GameObject& other = Make("other");
    EXPECT_EQ(AddMeshCollider(other, hidden).GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"));
    Object::DestroyImmediate(&hidden);
    SetGfxDevice(nullptr);
}

TEST_F(MeshColliderTest, ConvexMeshesGoWithTheirBodyAndConcaveOnesStayPut)
{
    Mesh& cube = SplitCube();
    GameObject& box = Make("box", Vector3f(0, 3, 0));
    Rigidbody& body = Add<Rigidbody>(box);
    MeshCollider& hull = AddMeshCollider(box, cube, true);
    ASSERT_NE(hull.GetShape(), nullptr);
    EXPECT_EQ(hull.GetRigidbody(), &body);
    EXPECT_GT(body.GetMass(), 0.0f);
    // The ground: a large flat grid.
    GameObject& ground = Make("ground");
    AddMeshCollider(ground, Grid(5, 0.0f));
    Step(150);
    EXPECT_NEAR(box.QueryTransform()->GetPosition().y, 0.5f, 0.05f);
}

// A box and a ball dropped onto a mesh collider come to rest on it and stay
// there for the rest of 300 steps.
TEST_F(MeshColliderTest, BodiesRestOnAMeshColliderForThreeHundredSteps)
{
    Mesh& grid = Grid(5, 1.0f);
    GameObject& ground = Make("ground");
    MeshCollider& collider = AddMeshCollider(ground, grid);
    collider.SetSmoothSphereCollisions(true);
    collider.AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject& box = Make("box", Vector3f(-3, 1.5f, -3));
    Add<BoxCollider>(box);
    Add<Rigidbody>(box);
    GameObject& ball = Make("ball", Vector3f(3.5f, 1.5f, 3.5f));
    Add<SphereCollider>(ball).SetRadius(0.5f);
    Add<Rigidbody>(ball);
    float lowestBox = 10.0f, lowestBall = 10.0f;
    for (int step = 0; step < 300; ++step)
    {
        Step(1);
        if (step >= 100)
        {
            lowestBox = std::min(lowestBox, box.QueryTransform()->GetPosition().y);
            lowestBall = std::min(lowestBall, ball.QueryTransform()->GetPosition().y);
        }
    }
    EXPECT_GT(lowestBox, 0.45f);
    EXPECT_GT(lowestBall, 0.45f);
    EXPECT_NEAR(box.QueryTransform()->GetPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball.QueryTransform()->GetPosition().y, 0.5f, 0.05f);
    // It stayed where it fell, on the flat part.
    EXPECT_NEAR(box.QueryTransform()->GetPosition().x, -3.0f, 0.1f);
}

// Meshes that colliders will use are cooked while they load, and their
// colliders take those cooked meshes.
TEST_F(MeshColliderTest, UsageFlagsCookBothMeshesOnTheLoadingThread)
{
    Mesh& grid = Grid(2, 1.0f);
    grid.SetMeshUsageFlags(6);
    grid.AwakeOnLoadingThread();
    EXPECT_FALSE(grid.GetCollisionCache().HasTriangleMesh());
    grid.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(grid.GetCollisionCache().HasTriangleMesh());
    ASSERT_TRUE(grid.GetCollisionCache().HasConvexMesh());
    EXPECT_FALSE(grid.GetCollisionCache().IsStale());
    GameObject& go = Make("ground");
    MeshCollider& collider = AddMeshCollider(go, grid);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.UsesSharedKitMesh());
    EXPECT_EQ(collider.GetShape()->GetTriangleMesh()->GetTriangleCount(), 32);
}

TEST(MemoryStream, ReadsStopAtWhatWasWrittenAndStoresGrowInSteps)
{
    MemoryStream stream(nullptr, 0);
    stream.StoreDword(0x01020304u).StoreFloat(2.5f).StoreByte(7).StoreWord(0xBEEF).StoreDouble(0.25);
    EXPECT_EQ(stream.GetWrittenSize(), 19u);
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetBuffer()) % 16, 0u);
    EXPECT_EQ(stream.ReadDword(), 0x01020304u);
    EXPECT_EQ(stream.ReadFloat(), 2.5f);
    EXPECT_EQ(stream.ReadByte(), 7);
    EXPECT_EQ(stream.ReadWord(), 0xBEEF);
    EXPECT_EQ(stream.ReadDouble(), 0.25);
    // Past the written bytes (though inside the capacity): nothing is read.
    EXPECT_EQ(stream.ReadDword(), 0u);
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(stream.ReadBuffer(buffer, 1));
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(stream.GetReadPosition(), 19u);
    // A store larger than a step grows by twice its size.
    std::vector<uint8_t> big(5000, 3);
    stream.StoreBuffer(big.data(), big.size());
    EXPECT_EQ(stream.GetCapacity(), 4096u + 10000u);
    EXPECT_EQ(stream.GetWrittenSize(), 5019u);
    EXPECT_TRUE(stream.ReadBuffer(buffer, 4));
    EXPECT_EQ(buffer[3], 3);

    // A wrapped buffer reads its bytes and no more.
    uint8_t data[6] = {1, 0, 0, 0, 2, 0};
    MemoryStream wrapped(data, sizeof(data));
    EXPECT_EQ(wrapped.ReadDword(), 1u);
    EXPECT_EQ(wrapped.ReadWord(), 2u);
    EXPECT_EQ(wrapped.ReadByte(), 0u);

    // A cooked mesh cut short is refused when it is read back.
    std::vector<Vector3f> p = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    KitTriangleMeshDesc desc;
    const uint16_t tri[6] = {0, 1, 2, 0, 2, 1};
    desc.numVertices = 3;
    desc.numTriangles = 2;
    desc.points = p.data();
    desc.triangles = tri;
    desc.flags = kKitMesh16BitIndices;
    MemoryStream cooked(nullptr, 0);
    ASSERT_TRUE(KitCookTriangleMesh(desc, cooked));
    std::vector<uint8_t> cut(cooked.GetBuffer(), cooked.GetBuffer() + cooked.GetWrittenSize() - 1);
    MemoryStream truncated(cut.data(), cut.size());
    LogCapture log;
    EXPECT_EQ(KitTriangleMesh::Create(truncated), nullptr);
    EXPECT_TRUE(log.Contains("truncated"));
}

namespace
{
void CollectID(void* collector, int instanceID)
{
    static_cast<std::vector<int>*>(collector)->push_back(instanceID);
}
}

// The unused-asset collection keeps a box collider's game object and physics
// material, and a mesh collider's mesh besides.
TEST_F(MeshColliderTest, UnloadingFollowsTheColliderReferenceLists)
{
    Object* material = Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    meshes.push_back(material->GetInstanceID());
    Mesh& mesh = Grid(1, 0.0f);
    GameObject& go = Make("colliders");
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetMaterial(PPtr<PhysicMaterial>(static_cast<PhysicMaterial*>(material)));
    GameObject& other = Make("mesh collider");
    MeshCollider& meshCollider = Add<MeshCollider>(other);
    meshCollider.SetMaterial(PPtr<PhysicMaterial>(static_cast<PhysicMaterial*>(material)));
    meshCollider.SetSharedMesh(PPtr<Mesh>(&mesh));

    struct Case
    {
        Component* collider;
        std::vector<int> expected;
    } cases[] = {
        {&box, {go.GetInstanceID(), material->GetInstanceID()}},
        {&meshCollider, {other.GetInstanceID(), material->GetInstanceID(), mesh.GetInstanceID()}},
    };
    for (const Case& c : cases)
    {
        UnloadReferencesFunction list = GetUnloadReferences(c.collider->GetClassID());
        ASSERT_NE(list, nullptr) << c.collider->GetClassID();
        std::vector<int> kept;
        list(*c.collider, &CollectID, &kept);
        EXPECT_EQ(kept, c.expected) << c.collider->GetClassID();
    }
}
