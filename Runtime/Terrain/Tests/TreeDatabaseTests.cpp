#include <functional>
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class TreeDatabaseTest : public TerrainTest
{
protected:
    // A 16 × 16 terrain 32766 high whose height rises one unit per sample
    // along x, with `prototypes` kinds of trees.
    TerrainData& Slope(int prototypes)
    {
        TerrainData& data = MakeTerrain("Slope", 0, Vector3f(1, 32766, 1), [](int x, int) { return x; });
        data.GetTreeDatabase().GetTreePrototypes().resize(size_t(prototypes));
        data.GetTreeDatabase().GetPrototypes().resize(size_t(prototypes));
        return data;
    }
    static TreeInstance Tree(float x, float z, int index, float width = 1, float height = 1)
    {
        return TreeInstance{Vector3f(x, 0.9f, z), width, height, {}, {}, index};
    }
};

void CheckLeaves(const TreeBinaryTree& node, int maxPerLeaf, size_t& total, int& leaves)
{
    if (node.IsLeaf())
    {
        EXPECT_LE(node.indices.size(), size_t(maxPerLeaf));
        total += node.indices.size();
        ++leaves;
        return;
    }
    EXPECT_TRUE(node.indices.empty());
    CheckLeaves(*node.first, maxPerLeaf, total, leaves);
    CheckLeaves(*node.second, maxPerLeaf, total, leaves);
}
} // namespace

TEST_F(TreeDatabaseTest, AddingStandsTheTreeOnTheGround)
{
    TerrainData& data = Slope(3);
    GameObject& go = MakeGameObject("Terrain");
    TerrainInstance terrain(&go);
    LogCapture log;
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.25f, 0.5f, 0)), 0);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.25f, 0.5f, 2)), 1);
    const TreeInstance& added = data.GetTreeDatabase().GetInstances().back();
    EXPECT_NEAR(added.position.y, 4.0f / 32766.0f, 1e-7f);
    // Index 3 of three prototypes is refused.
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.5f, 0.5f, 3)), 0);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Cannot add tree instance: invalid prototype index 3"}));
    EXPECT_EQ(data.GetTreeDatabase().GetInstances().size(), 1u);
    // A terrain of no height keeps its trees at height 0.
    data.GetHeightmap().SetScale(Vector3f(1, 0, 1));
    data.GetTreeDatabase().RecalculateTreePositions();
    EXPECT_EQ(data.GetTreeDatabase().GetInstances()[0].position.y, 0.0f);
}

TEST_F(TreeDatabaseTest, RemovingByCircleAndPrototype)
{
    struct Case
    {
        const char* what;
        Vector2f at;
        float radius;
        int prototype;
        int removed;
    } cases[] = {
        // (0.75, 0.5) is exactly on the circle: removed.
        {"every prototype in the circle", {0.5f, 0.5f}, 0.25f, -1, 3},
        {"one prototype", {0.5f, 0.5f}, 0.25f, 1, 1},
        {"just inside the circle", {0.5f, 0.5f}, 0.2499f, -1, 2},
        {"nothing there", {0.125f, 0.875f}, 0.0625f, -1, 0},
        {"a prototype nothing uses", {0.5f, 0.5f}, 1.0f, 2, 0},
    };
    for (const Case& c : cases)
    {
        TerrainData& data = Slope(3);
        std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
        trees = {Tree(0.5f, 0.5f, 0), Tree(0.625f, 0.5f, 1), Tree(0.75f, 0.5f, 0), Tree(0.875f, 0.875f, 1)};
        GameObject& go = MakeGameObject("Terrain");
        TerrainInstance terrain(&go);
        terrain.SetTerrainData(PPtr<TerrainData>(&data));
        EXPECT_EQ(terrain.RemoveTrees(c.at, c.radius, c.prototype), c.removed) << c.what;
        EXPECT_EQ(trees.size(), 4u - size_t(c.removed)) << c.what;
    }
}

// Splits go across the longer side of the positions; no leaf holds more than
// the leaf size, unless its trees stand on one vertical line.
TEST_F(TreeDatabaseTest, PartitionOfTheTrees)
{
    TerrainData& data = Slope(1);
    TreeDatabase& db = data.GetTreeDatabase();
    db.GetPrototypes()[0].bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    const Vector3f size = data.GetHeightmap().GetSize();
    const Vector3f at(100, 0, 50);
    uint32_t state = 5;
    for (int i = 0; i < 1000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float x = float(state >> 8) / float(1 << 24);
        state = state * 1664525u + 1013904223u;
        db.GetInstances().push_back(Tree(x, float(state >> 8) / float(1 << 24), 0));
    }
    std::unique_ptr<TreeBinaryTree> root = BuildTreeBinaryTree(db, at, size, 500);
    EXPECT_FALSE(root->IsLeaf());
    size_t total = 0;
    int leaves = 0;
    CheckLeaves(*root, 500, total, leaves);
    EXPECT_EQ(total, 1000u);
    EXPECT_GE(leaves, 2);

    // 600 trees on one point stay in one leaf.
    db.GetInstances().assign(600, Tree(0.3f, 0.3f, 0));
    root = BuildTreeBinaryTree(db, at, size, 500);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->indices.size(), 600u);

    // Along z only: the plane's normal is z.
    db.GetInstances().clear();
    for (int i = 0; i < 10; ++i)
        db.GetInstances().push_back(Tree(0.5f, float(i) / 10.0f, 0));
    root = BuildTreeBinaryTree(db, at, size, 4);
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->planeNormal.z, 1.0f);
    EXPECT_EQ(root->planeNormal.x, 0.0f);
    // An injected tree lands on its side of the plane, in world positions.
    db.GetInstances().push_back(Tree(0.5f, 0.95f, 0));
    ASSERT_TRUE(root->InjectTree(at, size, 4));
    EXPECT_EQ(root->first->IsLeaf() ? root->first->indices.back() : -2, root->first->IsLeaf() ? 10 : -2);

    // A full leaf refuses; an empty root takes the tree with its box.
    db.GetInstances().assign(1000, Tree(0.3f, 0.3f, 0));
    root = BuildTreeBinaryTree(db, at, size, 500);
    db.GetInstances().push_back(Tree(0.3f, 0.3f, 0));
    EXPECT_FALSE(root->InjectTree(at, size, 500));
    EXPECT_EQ(root->indices.size(), 1000u);
    db.GetInstances().clear();
    root = BuildTreeBinaryTree(db, at, size, 500);
    db.GetInstances().push_back(Tree(0.5f, 0.25f, 0, 2, 0.5f));
    ASSERT_TRUE(root->InjectTree(at, size, 500));
    EXPECT_EQ(root->indices, std::vector<int32_t>{0});
    EXPECT_NEAR(root->bounds.GetMin().x, 100 + 8 - 2, 1e-4f);
    EXPECT_NEAR(root->bounds.GetMax().z, 50 + 4 + 2, 1e-4f);
    EXPECT_NEAR(root->bounds.m_Extent.y, 1.0f, 1e-4f);
}
