/*
 * Checks what a terrain collider puts into the physics scene: a height field for the ground and,
 * when asked, one capsule per tree. The fixture installs its own physics manager for the length of
 * a test, and its helpers build a terrain, a tree prefab and a collider tied to its data. The
 * tests look at the result from two sides, through the shapes the collider hands out and through
 * rays cast down into the scene. The manager has to be in its slot before a collider is made, and
 * it goes only after the base class has torn down.
 */
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class TerrainColliderTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(manager, nullptr);
        manager->Reset();
        // Registered before it awakes, so that whatever looks the manager up in the table during
        // the awake finds this one.
        GetManagerTable().SetManager(kPhysicsManagerSlot, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The base class goes first, while the manager is still in its slot, so that objects
        // destroyed there can still reach physics. The slot is emptied before the manager is
        // destroyed, which keeps the table from pointing at a dead object.
        TerrainTest::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(manager);
        PhysicsManager::RecreateSceneIfEmpty();
    }

    // A hill of 65 × 65 samples, 64 × 40 × 64 units.
    TerrainData& Hill()
    {
        return MakeTerrain("Hill", 2, Vector3f(1, 40, 1), [](int x, int z) {
            // u and v run from -1 to 1 across the terrain. The raw height peaks at 30000 in sample
            // (32, 32) and falls to 549 in the corners, where the factor is e^-4, so the samples
            // fit into signed 16 bits.
            const float u = float(x - 32) / 32.0f, v = float(z - 32) / 32.0f;
            return int(30000.0f * std::exp(-2.0f * (u * u + v * v)));
        });
    }
    // A tree prefab: a capsule of radius 0.5 and height 4 centred 2 up.
    GameObject& TreePrefab()
    {
        GameObject& prefab = MakeGameObject("Tree");
        // The tree test expects this number back as the group of each capsule.
        prefab.SetLayer(5);
        std::string error;
        auto* capsule = static_cast<CapsuleCollider*>(AddComponentToGameObject(prefab, CapsuleCollider::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(capsule, nullptr) << error;
        capsule->SetRadius(0.5f);
        capsule->SetHeight(4.0f);
        capsule->SetCenter(Vector3f(0, 2, 0));
        // The prefab's own capsule takes no part.
        capsule->SetEnabled(false);
        return prefab;
    }
    // The data comes last: by then it is settled whether trees get shapes, and the game object is
    // already on the data's list of users, through which NotifyUsers finds the objects to tell.
    TerrainCollider& Collider(GameObject& go, TerrainData& data, bool trees = true)
    {
        std::string error;
        auto* collider = static_cast<TerrainCollider*>(AddComponentToGameObject(go, TerrainCollider::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(collider, nullptr) << error;
        collider->SetCreateTreeColliders(trees);
        data.AddUser(&go);
        collider->SetTerrainData(PPtr<TerrainData>(&data));
        return *collider;
    }
    // Height of the first surface met on the way from y = 500 down to y = -500, or NAN if there is
    // none. Every layer counts, so a tree capsule would hide the ground below it; the tests that
    // measure the ground place no trees.
    float DownAt(float x, float z)
    {
        KitRaycastHit hit;
        if (!GetDynamicsScene()->RaycastClosest(Vector3f(x, 500, z), Vector3f(0, -1, 0), 1000, ~0u, kKitQueryAll, hit))
            return NAN;
        return hit.point.y;
    }

    PhysicsManager* manager = nullptr;
};
} // namespace

// The shape stands at the game object's position, without its rotation or
// scale, and follows it when it moves.
TEST_F(TerrainColliderTest, TheShapeIsTheHeightmapAtTheGameObject)
{
    TerrainData& data = Hill();
    GameObject& go = MakeGameObject("Terrain");
    go.QueryTransform()->SetPosition(Vector3f(10, 2, -5));
    // A turn of 45 degrees about y, given by the sine and cosine of 22.5 degrees. Applied to the
    // shape, this or the scale would move the surface away from the points tried below.
    go.QueryTransform()->SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    go.QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    TerrainCollider& collider = Collider(go, data);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->GetKind(), kKitShapeHeightField);
    const Heightmap& h = data.GetHeightmap();
    // The points lie on a diagonal across the hill. For u = 0.1 the ray falls at x = 16.4, z =
    // 52.6, and the hit lies 2 above the heightmap's value because the object stands at y = 2.
    for (float u : {0.1f, 0.37f, 0.5f, 0.92f})
        EXPECT_NEAR(DownAt(10 + 64 * u, -5 + 64 * (1 - u)), 2 + h.GetInterpolatedHeight(u, 1 - u), 4e-3f) << u;
    // The terrain now covers x from -100 to -36 with its top at x = -68. A hit at the former top,
    // x = 42 and z = 27, would mean that the move left a shape behind.
    go.QueryTransform()->SetPosition(Vector3f(-100, 0, 0));
    EXPECT_NEAR(DownAt(-100 + 32, 32), h.GetInterpolatedHeight(0.5f, 0.5f), 4e-3f);
    EXPECT_TRUE(std::isnan(DownAt(10 + 32, -5 + 32)));
}

// Capsules per tree with the size floors; the prefab's layer; the same data
// again and a change of tree instances rebuild nothing; the data going away
// releases everything.
TEST_F(TerrainColliderTest, TreeCapsulesAndWhatRebuildsThem)
{
    TerrainData& data = Hill();
    GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
    std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
    // The two numbers after the position are the width and the height scale. The second tree has
    // no width and the third is ten times as wide, which push the radius and the height to their
    // floors.
    trees.push_back(TreeInstance{Vector3f(0.25f, 0.5f, 0.75f), 1.0f, 1.0f, {}, {}, 0});
    trees.push_back(TreeInstance{Vector3f(0.5f, 0, 0.5f), 0.0f, 1.0f, {}, {}, 0});
    trees.push_back(TreeInstance{Vector3f(0.5f, 0, 0.5f), 10.0f, 1.0f, {}, {}, 0});
    GameObject& go = MakeGameObject("Terrain");
    go.QueryTransform()->SetPosition(Vector3f(100, 0, 0));
    TerrainCollider& collider = Collider(go, data);
    // A copy, since the comparisons further down need the pointers as they were before each call.
    const std::vector<KitShape*> shapes = collider.GetTreeShapes();
    ASSERT_EQ(shapes.size(), 3u);
    struct Expected
    {
        // The height is what remains between the round ends: the scaled height less twice the
        // scaled radius. That gives 4 - 1 = 3, then 4 - 0 = 4, and for the wide tree 4 - 10 = -6,
        // which is raised to the minimum.
        float radius, height;
        // For the first tree x = 100 + 0.25 * 64 = 116, y = 0.5 * 40 + 2 = 22 and z = 0.75 * 64 =
        // 48. The y comes from the tree and not from the ground: the other two stand in the middle
        // of the hill with y = 0, and their capsules are centred at 2.
        Vector3f position;
    } expected[] = {
        {0.5f, 3.0f, Vector3f(100 + 16, 0.5f * 40 + 2, 48)},
        {TerrainCollider::kMinimumTreeSize, 4.0f, Vector3f(100 + 32, 2, 32)},
        {5.0f, TerrainCollider::kMinimumTreeSize, Vector3f(100 + 32, 2, 32)},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shapes[i]->GetKind(), kKitShapeCapsule);
        EXPECT_FLOAT_EQ(shapes[i]->GetRadius(), expected[i].radius) << i;
        EXPECT_FLOAT_EQ(shapes[i]->GetHeight(), expected[i].height) << i;
        EXPECT_EQ(shapes[i]->GetGroup(), 5);
        const Vector3f p = shapes[i]->GetGlobalPose().position;
        EXPECT_NEAR(p.x, expected[i].position.x, 1e-4f) << i;
        EXPECT_NEAR(p.y, expected[i].position.y, 1e-4f) << i;
        EXPECT_NEAR(p.z, expected[i].position.z, 1e-4f) << i;
    }
    KitShape* field = collider.GetShape();
    collider.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(collider.GetShape(), field);
    EXPECT_EQ(collider.GetTreeShapes(), shapes);
    data.NotifyUsers(kTerrainTreeInstances);
    EXPECT_EQ(collider.GetTreeShapes(), shapes);
    // A load of the asset makes the shapes again.
    data.AwakeFromLoad(kDidLoadFromDisk);
    // Only presence and number are checked, since a new shape may get the address of a freed one.
    // The pointers in `shapes` must not be followed from here on.
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetTreeShapes().size(), 3u);
    // One height field and three capsules make the 4 shapes that have to leave. Counting them in
    // the scene shows that the collider released them and did not just drop its pointers.
    const int staticShapes = GetDynamicsScene()->GetStaticShapeCount();
    DestroyObjectChecked(&data, true);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    EXPECT_EQ(GetDynamicsScene()->GetStaticShapeCount(), staticShapes - 4);
}

TEST_F(TerrainColliderTest, WithoutTreeCollidersOnlyTheGround)
{
    TerrainData& data = Hill();
    GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
    // The tree and its prefab would do for a capsule, so only the flag passed to Collider keeps it
    // away.
    data.GetTreeDatabase().GetInstances().push_back(TreeInstance{Vector3f(0.5f, 0, 0.5f), 1, 1, {}, {}, 0});
    GameObject& go = MakeGameObject("Terrain");
    TerrainCollider& collider = Collider(go, data, false);
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    // Another terrain data: the old shape goes before the new one is made.
    TerrainData& other = Hill();
    collider.SetTerrainData(PPtr<TerrainData>(&other));
    EXPECT_NE(collider.GetShape(), nullptr);
    collider.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(collider.GetShape(), nullptr);
}

// A free cloth dropped on a terrain lands on the heightmap's surface (a
// gentle ramp here, so the two ways of splitting a cell give one surface)
// and rests there: the terrain collider is a collider for cloth too.
TEST_F(TerrainColliderTest, AFreeClothLandsOnTheTerrain)
{
    // The raw height depends on x alone and climbs from 16384 to 20480 over the 65 samples, so
    // each cell is flat.
    TerrainData& data = MakeTerrain("Ramp", 2, Vector3f(1, 40, 1), [](int x, int) { return 16384 + 64 * x; });
    GameObject& terrain = MakeGameObject("Terrain");
    Collider(terrain, data, false);

    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Objects.push_back(mesh->GetInstanceID());
    constexpr int kCells = 4;
    std::vector<Vector3f> points, normals;
    std::vector<int32_t> triangles;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
        {
            points.emplace_back(float(x), 0.0f, float(z));
            normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x)
        {
            // Corners of one cell, with c and d in the next row. For x = 1, z = 2 they are 11, 12,
            // 16 and 17, giving the triangles 11, 16, 12 and 12, 16, 17. Both wind so that they
            // face up, like the normals.
            const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    GameObject& holder = MakeGameObject("Cloth");
    holder.QueryTransform()->SetPosition(Vector3f(30, 25, 30));
    std::string error;
    auto* cloth = static_cast<Tevlo::InteractiveCloth*>(AddComponentToGameObject(holder, Tevlo::InteractiveCloth::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(cloth, nullptr) << error;
    cloth->SetMesh(PPtr<Mesh>(mesh));
    cloth->Create();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // Three seconds in steps of 0.02. The test drives both updates by hand, the cloth first and
    // then the scene.
    for (int i = 0; i < 150; ++i)
    {
        cloth->FixedUpdate();
        manager->FixedUpdateWith(0.02f);
    }
    const std::vector<Vector3f>& p = cloth->GetKitPositions();
    for (uint32_t i = 0; i < cloth->GetVertexCount(); ++i)
    {
        SCOPED_TRACE(i);
        // The ground is measured below each vertex where it ended up, since the cloth may slide
        // along the ramp. A vertex beyond the edge gives NAN and stops the test.
        const float ground = DownAt(p[i].x, p[i].z);
        ASSERT_FALSE(std::isnan(ground)) << "over the terrain";
        EXPECT_GE(p[i].y, ground - 1e-3f) << "not through the terrain";
        EXPECT_LT(p[i].y, ground + 0.3f) << "landed";
    }
}
