/*
 * Checks the trees of a terrain: adding and removing instances, sorting them into a binary tree,
 * preparing prototypes from prefabs and passing wind to a tree's renderer. Instances hold
 * positions as fractions of the terrain's size, while the binary tree works in world positions.
 * The database keeps two lists with the same indices, the prototypes as given and the records
 * prepared from them by RefreshPrototypes. Some tests fill these lists by hand, so they need no
 * prefabs.
 */
#include <functional>
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Slope gives ground whose height is easy to work out: at sample x it is x units, so a tree's
// expected height follows from its x alone.
class TreeDatabaseTest : public TerrainTest
{
protected:
    // A 16 × 16 terrain 32766 high whose height rises one unit per sample
    // along x, with `prototypes` kinds of trees.
    TerrainData& Slope(int prototypes)
    {
        TerrainData& data = MakeTerrain("Slope", 0, Vector3f(1, 32766, 1), [](int x, int) { return x; });
        // Both lists are sized together because an instance's index refers to the same place in
        // each. The entries stay at their defaults.
        data.GetTreeDatabase().GetTreePrototypes().resize(size_t(prototypes));
        data.GetTreeDatabase().GetPrototypes().resize(size_t(prototypes));
        return data;
    }
    static TreeInstance Tree(float x, float z, int index, float width = 1, float height = 1)
    {
        // The height fraction 0.9 is far above the slope, which reaches about 16 / 32766, so a
        // tree that was not put on the ground is easy to tell.
        return TreeInstance{Vector3f(x, 0.9f, z), width, height, {}, {}, index};
    }
};

// Walks the whole tree and adds to total and leaves, which the caller must set to 0 first. It
// suits only trees whose leaves keep to maxPerLeaf, not ones with many trees on one spot.
void CheckLeaves(const TreeBinaryTree& node, int maxPerLeaf, size_t& total, int& leaves)
{
    if (node.IsLeaf())
    {
        EXPECT_LE(node.indices.size(), size_t(maxPerLeaf));
        total += node.indices.size();
        ++leaves;
        return;
    }
    // Inner nodes hold no trees of their own, so the leaves alone make up the total. Both children
    // are followed, as a node that is not a leaf has two.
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
    // Without terrain data there is nothing to add to: the call returns 0 and logs nothing, as the
    // message check below shows.
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.25f, 0.5f, 0)), 0);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.25f, 0.5f, 2)), 1);
    const TreeInstance& added = data.GetTreeDatabase().GetInstances().back();
    // A quarter of the 16 units along x is sample 4, 4 units high. Divided by the terrain's height
    // of 32766 this gives the stored fraction.
    EXPECT_NEAR(added.position.y, 4.0f / 32766.0f, 1e-7f);
    // Index 3 of three prototypes is refused.
    EXPECT_EQ(terrain.AddTreeInstance(Tree(0.5f, 0.5f, 3)), 0);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Cannot add tree instance: invalid prototype index 3"}));
    EXPECT_EQ(data.GetTreeDatabase().GetInstances().size(), 1u);
    // A terrain of no height keeps its trees at height 0.
    data.GetHeightmap().SetScale(Vector3f(1, 0, 1));
    // The stored height is a fraction of the terrain's height, which is now 0, so the plain
    // quotient would not be a usable number.
    data.GetTreeDatabase().RecalculateTreePositions();
    EXPECT_EQ(data.GetTreeDatabase().GetInstances()[0].position.y, 0.0f);
}

TEST_F(TreeDatabaseTest, RemovingByCircleAndPrototype)
{
    struct Case
    {
        // A prototype of -1 stands for all of them. The centre and radius are in the same
        // fractions of the terrain as the trees' positions.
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
        // Each case gets fresh data, since removal changes the list.
        TerrainData& data = Slope(3);
        std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
        // Distances from (0.5, 0.5) are 0, 0.125, 0.25 and about 0.53. The first three are exact
        // in binary, so the tree on the circle is not decided by rounding.
        trees = {Tree(0.5f, 0.5f, 0), Tree(0.625f, 0.5f, 1), Tree(0.75f, 0.5f, 0), Tree(0.875f, 0.875f, 1)};
        GameObject& go = MakeGameObject("Terrain");
        TerrainInstance terrain(&go);
        terrain.SetTerrainData(PPtr<TerrainData>(&data));
        EXPECT_EQ(terrain.RemoveTrees(c.at, c.radius, c.prototype), c.removed) << c.what;
        // The reference still points at the database's own list, so its size shows what
        // RemoveTrees took out.
        EXPECT_EQ(trees.size(), 4u - size_t(c.removed)) << c.what;
    }
}

// Splits go across the longer side of the positions; no leaf holds more than
// the leaf size, unless its trees stand on one vertical line.
TEST_F(TreeDatabaseTest, PartitionOfTheTrees)
{
    TerrainData& data = Slope(1);
    TreeDatabase& db = data.GetTreeDatabase();
    // Centre and half size of the tree's mesh: 2 units wide and 4 high, standing on y 0. The boxes
    // of the binary tree's nodes grow from these.
    db.GetPrototypes()[0].bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    const Vector3f size = data.GetHeightmap().GetSize();
    const Vector3f at(100, 0, 50);
    // A small generator with wrapping 32-bit arithmetic gives the same trees with any standard
    // library. The upper 24 bits divided by 2^24 give a fraction from 0 up to but not including 1,
    // which a float holds exactly.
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
    // The leaves together must account for all the instances, so no tree gets lost in a split.
    EXPECT_EQ(total, 1000u);
    EXPECT_GE(leaves, 2);

    // 600 trees on one point stay in one leaf.
    db.GetInstances().assign(600, Tree(0.3f, 0.3f, 0));
    root = BuildTreeBinaryTree(db, at, size, 500);
    EXPECT_TRUE(root->IsLeaf());
    // No plane can part trees that share one position, so the leaf may exceed the limit of 500;
    // splitting on would never end.
    EXPECT_EQ(root->indices.size(), 600u);

    // Along z only: the plane's normal is z.
    db.GetInstances().clear();
    // x is the same for all ten trees and z runs from 0 to 0.9, so z is the longer side. Ten trees
    // are more than the 4 a leaf may hold, which forces a split.
    for (int i = 0; i < 10; ++i)
        db.GetInstances().push_back(Tree(0.5f, float(i) / 10.0f, 0));
    root = BuildTreeBinaryTree(db, at, size, 4);
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->planeNormal.z, 1.0f);
    EXPECT_EQ(root->planeNormal.x, 0.0f);
    // An injected tree lands on its side of the plane, in world positions.
    db.GetInstances().push_back(Tree(0.5f, 0.95f, 0));
    // InjectTree is given no index. It takes the newest instance, here number 10, so the tree must
    // be added to the database first.
    ASSERT_TRUE(root->InjectTree(at, size, 4));
    EXPECT_EQ(root->first->IsLeaf() ? root->first->indices.back() : -2, root->first->IsLeaf() ? 10 : -2);

    // A full leaf refuses; an empty root takes the tree with its box.
    db.GetInstances().assign(1000, Tree(0.3f, 0.3f, 0));
    root = BuildTreeBinaryTree(db, at, size, 500);
    db.GetInstances().push_back(Tree(0.3f, 0.3f, 0));
    // The refusal leaves the leaf as it was, and the false result tells the caller that the tree
    // is in the database but not in this binary tree.
    EXPECT_FALSE(root->InjectTree(at, size, 500));
    EXPECT_EQ(root->indices.size(), 1000u);
    db.GetInstances().clear();
    // No instances still give a root, an empty leaf, and not a null pointer.
    root = BuildTreeBinaryTree(db, at, size, 500);
    db.GetInstances().push_back(Tree(0.5f, 0.25f, 0, 2, 0.5f));
    ASSERT_TRUE(root->InjectTree(at, size, 500));
    EXPECT_EQ(root->indices, std::vector<int32_t>{0});
    // Half of 16 is 8 units from the terrain's corner at x 100, less the half width 1 scaled by 2:
    // 106.
    EXPECT_NEAR(root->bounds.GetMin().x, 100 + 8 - 2, 1e-4f);
    // A quarter of 16 is 4 units from the corner at z 50, plus the scaled half width 2: 56.
    EXPECT_NEAR(root->bounds.GetMax().z, 50 + 4 + 2, 1e-4f);
    // The mesh's half height 2 times the instance's height scale 0.5.
    EXPECT_NEAR(root->bounds.m_Extent.y, 1.0f, 1e-4f);
}

namespace
{
// A tree's shader with its billboard dependency, one without a cutoff, and
// one without a billboard shader.
const char* const kBillboardShader = R"(Shader "Test/Tree Billboard" { Properties { _Color ("Color", Color) = (1, 1, 1, 1) } SubShader { Pass { Color [_Color] } } })";
const char* const kTreeShader = R"(Shader "Test/Tree" {
  Properties { _Color ("Color", Color) = (0.5, 0.25, 1, 1) _Cutoff ("Cutoff", Float) = 0.5 }
  Dependency "BillboardShader" = "Test/Tree Billboard"
  SubShader { Pass { Color [_Color] } } })";
const char* const kUncutShader = R"(Shader "Test/Tree Uncut" {
  Properties { _Gloss ("Gloss", Float) = 1 }
  Dependency "BillboardShader" = "Test/Tree Billboard"
  SubShader { Pass { Color (1, 1, 1, 1) } } })";
const char* const kLoneShader = R"(Shader "Test/Tree Lone" { Properties { _Cutoff ("Cutoff", Float) = 0 } SubShader { Pass { Color (1, 1, 1, 1) } } })";
} // namespace

TEST_F(TreeDatabaseTest, PrototypesArePreparedFromTheirPrefabs)
{
    // Shaders load against a device.
    struct DeviceScope
    {
        NullGfxDevice* device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
        // The device is set for the length of the test body and unset when it ends, before
        // TearDown destroys the listed objects.
        DeviceScope() { SetGfxDevice(device); }
        ~DeviceScope() { SetGfxDevice(nullptr); }
    } deviceScope;
    // Makes an object of any class with default values and lists it, so TearDown destroys it. It
    // is not awakened here.
    auto make = [this](int classID) {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    };
    // The lambda below captures this by reference. It is still null while the billboard's own
    // shader is made, so that one gets no dependency and the later ones do.
    Shader* billboard = nullptr;
    // As built data holds them: the dependencies named beside the text.
    auto shader = [&](const char* text) {
        auto* s = static_cast<Shader*>(make(Shader::kClassID));
        if (billboard != nullptr)
            s->SetDependencies({PPtr<Shader>(billboard)});
        // The dependencies and the baked flag are set before the text is loaded, so they are in
        // place when the shader is built from it.
        s->SetShaderIsBaked(true);
        EXPECT_TRUE(s->SetScriptText(text)) << text;
        return s;
    };
    billboard = shader(kBillboardShader);
    Shader* tree = shader(kTreeShader);
    Shader* uncut = shader(kUncutShader);
    // This shader gets the dependency list too, but its text names no BillboardShader, and it is
    // the name that counts.
    Shader* lone = shader(kLoneShader);
    Material* cut = Material::CreateMaterial(tree, 0);
    Material* plain = Material::CreateMaterial(uncut, 0);
    Material* zero = Material::CreateMaterial(lone, 0);
    for (Material* m : {cut, plain, zero})
        m_Objects.push_back(m->GetInstanceID());
    auto* mesh = static_cast<Mesh*>(make(Mesh::kClassID));
    mesh->SetBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));

    GameObject& prefab = MakeGameObject("Pine");
    auto* filter = static_cast<MeshFilter*>(make(MeshFilter::kClassID));
    auto* renderer = static_cast<MeshRenderer*>(make(MeshRenderer::kClassID));
    prefab.AppendComponentNoNotify(*filter);
    prefab.AppendComponentNoNotify(*renderer);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    // Three slots, one for each way a material can differ: with cutoff and billboard, without a
    // cutoff, and with a cutoff of 0 but no billboard.
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(PPtr<Material>(cut), 0);
    renderer->SetMaterial(PPtr<Material>(plain), 1);
    renderer->SetMaterial(PPtr<Material>(zero), 2);
    GameObject& bare = MakeGameObject("Bare");

    TerrainData& data = Slope(0);
    TreeDatabase& trees = data.GetTreeDatabase();
    // Just the list of given prototypes is filled; RefreshPrototypes makes the records.
    trees.GetTreePrototypes() = {TreePrototype{PPtr<GameObject>(&prefab), 0.25f}, TreePrototype{PPtr<GameObject>(&bare), 0},
        TreePrototype{PPtr<GameObject>(), 0}};
    LogCapture log;
    trees.RefreshPrototypes();
    // A prefab that cannot be used still gets a record, so instance indices keep pointing at the
    // right prototype.
    ASSERT_EQ(trees.GetPrototypes().size(), 3u);
    const TreeDatabase::Prototype& pine = trees.GetPrototypes()[0];
    // One entry per material, in the renderer's order.
    ASSERT_EQ(pine.materials.size(), 3u);
    ASSERT_EQ(pine.imposterMaterials.size(), 3u);
    ASSERT_EQ(pine.materialColors.size(), 3u);
    ASSERT_EQ(pine.inverseAlphaCutoff.size(), 3u);
    // Cutoff 0.5 and no cutoff both give 1; a cutoff of 0 gives 1 too.
    EXPECT_EQ(pine.inverseAlphaCutoff, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(pine.materialColors[0], ColorRGBAf(0.5f, 0.25f, 1, 1));
    // A shader without _Color counts as white.
    EXPECT_EQ(pine.materialColors[1], ColorRGBAf(1, 1, 1, 1));
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(pine.materials[i], nullptr);
        // The record holds copies and not the prefab's own materials, so changes made for drawing
        // trees do not reach the prefab. The hide flags checked below keep the copies from being
        // saved.
        EXPECT_NE(pine.materials[i], renderer->GetMaterial(int(i)).Get());
        EXPECT_EQ(pine.materials[i]->GetHideFlags(), kHideAndDontSave);
        EXPECT_EQ(pine.materials[i]->GetShader(), renderer->GetMaterial(int(i)).Get()->GetShader());
    }
    EXPECT_EQ(pine.imposterMaterials[0]->GetShader(), billboard);
    EXPECT_EQ(pine.imposterMaterials[1]->GetShader(), billboard);
    // Half divided by the cutoff: 0.5 / 0.5 = 1, where one over the cutoff would be 2.
    EXPECT_EQ(pine.imposterMaterials[0]->GetFloat(FastPropertyName("_HalfOverCutoff").index), 1.0f);
    // Without a billboard shader the copy keeps its own.
    EXPECT_EQ(pine.imposterMaterials[2]->GetShader(), lone);
    EXPECT_EQ(pine.imposterMaterials[0]->GetColor(FastPropertyName("_Color").index), ColorRGBAf(0.5f, 0.25f, 1, 1));
    // Twice the half height 2 of the mesh bounds.
    EXPECT_EQ(pine.treeHeight, 4.0f);
    EXPECT_EQ(pine.treeVisibleHeight, 4.0f);
    EXPECT_FLOAT_EQ(pine.treeWidth, 1.9f);
    // Width over height: 1.9 / 4 = 0.475.
    EXPECT_FLOAT_EQ(pine.treeAspectRatio, 0.475f);
    EXPECT_EQ(pine.bendFactor, 0.25f);
    EXPECT_EQ(pine.mesh, PPtr<Mesh>(mesh));
    // The prefab without a mesh and the missing prefab keep the defaults.
    for (size_t i : {size_t(1), size_t(2)})
    {
        EXPECT_TRUE(trees.GetPrototypes()[i].materials.empty());
        EXPECT_EQ(trees.GetPrototypes()[i].treeHeight, 1.0f);
        EXPECT_EQ(trees.GetPrototypes()[i].treeAspectRatio, 1.0f);
    }
    // One message per prototype, in list order. The first is just a warning, as Pine was prepared
    // in full; the other two say why their records stayed at the defaults.
    EXPECT_EQ(log.Messages(),
        (std::vector<std::string>{"The tree Pine must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
            "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer",
            "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Slope asset in a scene and make it "
            "reference only tree prefabs that exist."}));

    // A flat mesh has no aspect to divide out; refreshing again replaces
    // the copies, which go with the records.
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)));
    // Taken before the refresh, because the reference pine points into records that the refresh
    // replaces. The records are fetched anew after it.
    const int oldCopy = pine.materials[0]->GetInstanceID();
    // A copy destroyed elsewhere is not destroyed again.
    DestroyObjectChecked(pine.imposterMaterials[1], true);
    trees.RefreshPrototypes();
    EXPECT_EQ(Object::FindObjectByInstanceID(oldCopy), nullptr);
    // The mesh is now 0 high, so the ratio stays at 1 instead of being divided by 0.
    EXPECT_EQ(trees.GetPrototypes()[0].treeAspectRatio, 1.0f);
    // A missing material stops before any copy is made.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(PPtr<Material>(), 1);
    LogCapture second;
    trees.RefreshPrototypes();
    // Slot 0 still has a good material, yet no copy of it is kept: the record gets all its
    // materials or none.
    EXPECT_TRUE(trees.GetPrototypes()[0].materials.empty());
    // Only the first message matters here, since Bare and the missing prefab are reported again
    // after it.
    EXPECT_EQ(second.Messages().front(), "The tree Pine couldn't be instanced because one of the materials is missing");
}

TEST_F(TreeDatabaseTest, ATreeHandsItsRendererTheLocalWind)
{
    auto windOf = [](MeshRenderer& renderer) {
        // Starts at -1, a value that calm air does not give, so a property that was not set cannot
        // pass for no wind.
        ColorRGBAf wind(-1, -1, -1, -1);
        const ShaderPropertyBlock* block = renderer.GetCustomProperties();
        EXPECT_TRUE(block != nullptr && block->GetColor(FastPropertyName("_Wind").index, wind));
        return wind;
    };
    GameObject& bare = CreateGameObject("Bare", "Transform", "Tree", nullptr);
    m_Objects.push_back(bare.GetInstanceID());
    MessageData none;
    // Without a mesh renderer there is nothing to feed.
    bare.SendMessageToComponents(kOnWillRenderObject, none);

    GameObject& oak = CreateGameObject("Oak", "Transform", "MeshRenderer", "Tree", nullptr);
    m_Objects.push_back(oak.GetInstanceID());
    auto& renderer = *static_cast<MeshRenderer*>(oak.QueryComponentExactType(MeshRenderer::kClassID));
    // The game object's mask is made up from its components, so the bit shows that Tree has asked
    // for the render message.
    EXPECT_NE(oak.GetSupportedMessages() & Tree::kWillRenderMessageMask, 0);
    // Another property in the block is dropped.
    const float other[4] = {5, 5, 5, 5};
    renderer.GetOrCreatePropertyBlock().AddPropertyVector(FastPropertyName("_Other").index, other);
    oak.SendMessageToComponents(kOnWillRenderObject, none);
    // There is no wind zone yet, so the property is set to zero and not left out.
    EXPECT_EQ(windOf(renderer), ColorRGBAf(0, 0, 0, 0));
    ColorRGBAf unused;
    EXPECT_FALSE(renderer.GetCustomProperties()->GetColor(FastPropertyName("_Other").index, unused));

    // A directional zone blowing along +z, felt by a tree turned a quarter
    // about y: along its own -x.
    GameObject& zoneObject = CreateGameObject("Wind", "Transform", "WindZone", nullptr);
    m_Objects.push_back(zoneObject.GetInstanceID());
    auto& zone = *static_cast<WindZone*>(zoneObject.QueryComponentExactType(WindZone::kClassID));
    // Without pulses the wind is steady, so the value computed below can be compared with the one
    // the tree computes when it gets the message.
    zone.m_WindPulseMagnitude = 0;
    zone.m_WindMain = 2;
    // The list of zones is global. A second zone would add its wind and spoil the comparison.
    ASSERT_EQ(GetWindZoneList().size(), 1u);
    oak.QueryTransform()->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2));
    const Vector4f world = ComputeTotalWindAt(GetWindZoneList(), renderer.GetWorldAABB());
    // If the wind were zero, the sign and axis checks below would hold for any rotation.
    ASSERT_GT(world.z, 0.0f);
    oak.SendMessageToComponents(kOnWillRenderObject, none);
    const ColorRGBAf local = windOf(renderer);
    // The inverse of the tree's quarter turn takes world +z to local -x, so the red channel holds
    // the negated strength and blue is near 0.
    EXPECT_NEAR(local.r, -world.z, 1e-5f);
    EXPECT_NEAR(local.g, world.y, 1e-5f);
    EXPECT_NEAR(local.b, 0.0f, 1e-5f);
    // The fourth component is not part of the direction, so it is passed on without being rotated
    // and must match exactly.
    EXPECT_EQ(local.a, world.w);
}
