/*
 * Checks how a terrain data is stored, loaded, validated and shared. The Stored structs write the
 * same stream as the asset but accept any values, so a test can start from ValidTerrain, damage
 * one field and pass the bytes to Load. Load reads, checks and awakes in that order, and the tests
 * then compare the asset, the captured log or the bytes it writes back. An asset that breaks a
 * rule of the loader is expected to turn into the empty terrain described by ExpectEmptyTerrain,
 * whereas bad trees are removed or corrected one at a time.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The stored form of a terrain data field by field, free to hold what no
// loader would accept.
struct StoredHeightmap
{
    // A valid heightmap of n levels has 16 * 2^n + 1 samples a side and 1 + 4 + ... + 4^n patches,
    // with one error and two bounds per patch. Nothing in this struct enforces that, so the
    // vectors and the numbers below can be set apart from each other.
    std::vector<int16_t> heights;
    std::vector<float> errors;
    std::vector<float> ranges;
    PPtr<PhysicMaterial> material;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
    Vector3f scale = Vector3f(1, 1, 1);

    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(heights, "m_Heights");
        // The samples take two bytes each, so an odd number of them ends off a four-byte boundary.
        // Without the padding everything after them would be read two bytes early.
        transfer.Align();
        transfer.Transfer(errors, "m_PrecomputedError");
        transfer.Transfer(ranges, "m_MinMaxPatchHeights");
        transfer.Transfer(material, "m_DefaultPhysicMaterial");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(levels, "m_Levels");
        transfer.Transfer(scale, "m_Scale");
    }
};

// Trees and grass settings sit here beside the detail patches because they follow one another in
// the stream. The order of the calls in Transfer is the layout, so a field moved there shifts all
// that come after it.
struct StoredDetails
{
    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    // Counted along one side: a valid asset has patchCount * patchCount patches, and each of them
    // holds patchSamples * patchSamples counts for every layer it lists.
    int32_t patchCount = 0;
    int32_t patchSamples = 8;
    std::vector<Vector3f> rotations;
    ColorRGBAf tint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float strength = 0.5f, amount = 0.5f, speed = 0.5f;
    std::vector<TreeInstance> trees;
    std::vector<TreePrototype> treePrototypes;
    std::vector<PPtr<Texture2D>> atlas;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(patches, "m_Patches");
        transfer.Transfer(prototypes, "m_DetailPrototypes");
        transfer.Transfer(patchCount, "m_PatchCount");
        transfer.Transfer(patchSamples, "m_PatchSamples");
        transfer.Transfer(rotations, "m_RandomRotations");
        transfer.Transfer(tint, "WavingGrassTint");
        transfer.Transfer(strength, "m_WavingGrassStrength");
        transfer.Transfer(amount, "m_WavingGrassAmount");
        transfer.Transfer(speed, "m_WavingGrassSpeed");
        transfer.Transfer(trees, "m_TreeInstances");
        transfer.Transfer(treePrototypes, "m_TreePrototypes");
        transfer.Transfer(atlas, "m_PreloadTextureAtlasData");
    }
};

struct StoredTerrain
{
    std::string name = "Hills";
    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int32_t alphamapResolution = 512;
    int32_t baseMapResolution = 512;
    StoredDetails details;
    StoredHeightmap heightmap;

    // The order has to match the one in which the asset reads. The fields of the details and the
    // heightmap go straight into the stream; the asset groups them in databases of its own, but
    // the grouping adds no bytes, as the round trip shows.
    ByteVector Write()
    {
        ByteVector bytes;
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        write.Transfer(name, "m_Name");
        write.Transfer(splats, "m_Splats");
        write.Transfer(alphaTextures, "m_AlphaTextures");
        write.Transfer(alphamapResolution, "m_AlphamapResolution");
        write.Transfer(baseMapResolution, "m_BaseMapResolution");
        details.Transfer(write);
        heightmap.Transfer(write);
        // Completes the cached writer before the bytes are handed out, since what it still holds
        // back would otherwise be missing from them.
        write.GetCachedWriter().CompleteWriting();
        return bytes;
    }
};

// A consistent terrain of one level (33 × 33 samples): two splats, a 2 × 2
// detail grid of 4 × 4 cells with two prototypes, and two trees of two kinds.
StoredTerrain ValidTerrain()
{
    StoredTerrain t;
    t.splats.resize(2);
    t.splats[1].tileSize = Vector2f(4, 5);
    t.alphaTextures.resize(1);
    t.details.prototypes.resize(2);
    t.details.patchCount = 2;
    t.details.patchSamples = 4;
    t.details.patches.resize(4);
    // Patch 0 has two layers of 4 × 4 cells and so 32 counts, patch 3 has one layer and 16.
    // Patches 1 and 2 stay without layers and counts, which is valid too.
    t.details.patches[0].layerIndices = {0, 1};
    t.details.patches[0].numberOfObjects.assign(32, 3);
    t.details.patches[3].layerIndices = {1};
    t.details.patches[3].numberOfObjects.assign(16, 1);
    t.details.treePrototypes.resize(2);
    t.details.trees.resize(2);
    // Positions lie within 0 to 1 and the indices 0 and 1 name existing prototypes, so validation
    // has nothing to change. The round trip relies on this when it compares bytes.
    t.details.trees[0].position = Vector3f(0.25f, 0.5f, 0.75f);
    t.details.trees[0].color = ColorRGBA32(1, 2, 3, 4);
    t.details.trees[1].index = 1;
    StoredHeightmap& h = t.heightmap;
    h.levels = 1;
    h.width = h.height = 33;
    h.heights.resize(33 * 33);
    // Below 1000 a sample's value is its index, which lets a test see at once whether the samples
    // were read from the right place.
    for (size_t i = 0; i < h.heights.size(); ++i)
        h.heights[i] = int16_t(i % 1000);
    // One level means one patch above four, so 5 errors and 5 pairs of bounds.
    h.errors.assign(5, 0.5f);
    h.ranges.assign(10, 0.25f);
    h.scale = Vector3f(2, 100, 3);
    return t;
}

class TerrainDataTest : public TerrainTest
{
protected:
    // Reads `bytes` into a new terrain data and awakes it as a load does.
    TerrainData& Load(const ByteVector& bytes)
    {
        TerrainData& data = MakeEmptyTerrain("");
        ReadTerrain(data, bytes);
        // The check comes before the awake, so that the awake works on data that has already been
        // accepted or replaced.
        data.CheckConsistency();
        data.AwakeFromLoad(kDidLoadFromDisk);
        return data;
    }
};

// Zero levels still leave one patch of 17 × 17 samples, hence the single error and the two bounds.
// Both Validate calls must find nothing to complain about, so the replacement itself keeps the
// loader's rules.
void ExpectEmptyTerrain(TerrainData& data)
{
    const Heightmap& h = data.GetHeightmap();
    EXPECT_EQ(h.GetWidth(), 17);
    EXPECT_EQ(h.GetLength(), 17);
    EXPECT_EQ(h.GetLevels(), 0);
    EXPECT_EQ(h.GetSamples(), std::vector<int16_t>(17 * 17, 0));
    EXPECT_EQ(h.GetPrecomputedErrors().size(), 1u);
    EXPECT_EQ(h.GetMinMaxPatchHeights().size(), 2u);
    EXPECT_TRUE(h.Validate().empty());
    EXPECT_TRUE(data.GetDetailDatabase().Validate().empty());
    EXPECT_TRUE(data.GetTreeDatabase().GetInstances().empty());
    EXPECT_TRUE(data.GetTreeDatabase().GetTreePrototypes().empty());
    EXPECT_TRUE(data.GetDetailDatabase().GetPatches().empty());
    EXPECT_TRUE(data.GetDetailDatabase().GetDetailPrototypes().empty());
    EXPECT_TRUE(data.GetSplatDatabase().GetSplatPrototypes().empty());
    EXPECT_EQ(h.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
}
} // namespace

// The engine's module list holds the terrain module by its own pair.
TEST_F(TerrainDataTest, TheEngineListsTheTerrainModule)
{
    // Compared by the address of the registering function, which belongs to this module alone, and
    // not by a name or a position in the list.
    bool found = false;
    for (int i = 0; i < GetRegisteredModuleCount(); ++i)
        found = found || GetRegisteredModule(i).registerClasses == &RegisterModuleClasses_Terrain;
    EXPECT_TRUE(found);
}

TEST_F(TerrainDataTest, StoredFormRoundTripsThroughTheAsset)
{
    StoredTerrain stored = ValidTerrain();
    const ByteVector bytes = stored.Write();
    // Created before the load so that it catches what loading reports.
    LogCapture log;
    TerrainData& data = Load(bytes);
    // Its tree prototypes name no prefab: one error each, and no other.
    const size_t prototypes = data.GetTreeDatabase().GetTreePrototypes().size();
    EXPECT_EQ(log.Count(), prototypes) << log.AllText();
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this text. The tests below pick out messages in the same way.
    for (const std::string& message : log.Messages())
        EXPECT_EQ(message.rfind("A tree couldn't be loaded because the prefab is missing.", 0), 0u) << message;
    EXPECT_STREQ(data.GetName(), "Hills");
    EXPECT_TRUE(data.GetLoadError().empty());
    EXPECT_EQ(data.GetHeightmap().GetWidth(), 33);
    EXPECT_EQ(data.GetHeightmap().GetSamples()[40], 40);
    EXPECT_FLOAT_EQ(data.GetHeightmap().GetScale().y, 100.0f);
    EXPECT_EQ(data.GetSplatDatabase().GetSplatPrototypes()[1].tileSize.y, 5.0f);
    EXPECT_EQ(data.GetDetailDatabase().GetPatches()[3].layerIndices, std::vector<uint8_t>{1});
    ASSERT_EQ(data.GetTreeDatabase().GetInstances().size(), 2u);
    EXPECT_EQ(data.GetTreeDatabase().GetInstances()[0].color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(data.GetTreeDatabase().GetInstances()[1].index, 1);
    // The asset writes back exactly what it read.
    EXPECT_EQ(WriteTerrain(data), bytes);
}

// Record sizes on disk, the padding after an odd sample count and the patch
// array sizes of five levels.
TEST_F(TerrainDataTest, LayoutSizes)
{
    StoredTerrain base;
    // Two samples fill four bytes without padding, which makes the baseline aligned. The third
    // sample then costs its own two bytes and two of padding, and a third and fourth together also
    // cost four.
    base.heightmap.heights.resize(2);
    const size_t empty = base.Write().size();
    struct Case
    {
        const char* what;
        std::function<void(StoredTerrain&)> add;
        size_t bytes;
    } cases[] = {
        {"splat prototype", [](StoredTerrain& t) { t.splats.resize(1); }, 32},
        {"detail prototype", [](StoredTerrain& t) { t.details.prototypes.resize(1); }, 84},
        {"tree instance", [](StoredTerrain& t) { t.details.trees.resize(1); }, 32},
        {"tree prototype", [](StoredTerrain& t) { t.details.treePrototypes.resize(1); }, 12},
        // One sample more: two bytes and two of padding.
        {"odd sample", [](StoredTerrain& t) { t.heightmap.heights.resize(3); }, 4},
        {"even sample", [](StoredTerrain& t) { t.heightmap.heights.resize(4); }, 4},
    };
    for (const Case& c : cases)
    {
        // Each case adds to a fresh copy, so the differences in size do not build up from one row
        // to the next.
        StoredTerrain t = base;
        c.add(t);
        EXPECT_EQ(t.Write().size() - empty, c.bytes) << c.what;
    }

    // Five levels give 16 * 32 + 1 = 513 samples a side and 1 + 4 + 16 + 64 + 256 + 1024 = 1365
    // patches, with twice as many bounds.
    TerrainData& data = MakeTerrain("Big", 5, Vector3f(1, 1, 1), [](int x, int z) { return x + z; });
    const ByteVector bytes = WriteTerrain(data);
    const Heightmap& h = data.GetHeightmap();
    EXPECT_EQ(h.GetSamples().size(), 513u * 513u);
    EXPECT_EQ(h.GetPrecomputedErrors().size(), 1365u);
    EXPECT_EQ(h.GetMinMaxPatchHeights().size(), 2730u);
    // 513² samples are an odd number of pairs of bytes: two bytes of padding.
    const size_t heightmapBytes = 4 + 513 * 513 * 2 + 2 + 4 + 1365 * 4 + 4 + 2730 * 4 + 8 + 12 + 12;
    // Everything but the heightmap is measured on a stored terrain with the same name, since the
    // length of the name counts towards the size.
    StoredTerrain named;
    named.name = "Big";
    named.heightmap = StoredHeightmap();
    // Takes away what an empty heightmap occupies, which is three element counts of 4 bytes, the
    // material reference of 8, three integers and the scale, 44 bytes in all, and puts the
    // computed size in its place.
    EXPECT_EQ(bytes.size(), named.Write().size() - (4 + 4 + 4 + 8 + 12 + 12) + heightmapBytes);
}

TEST_F(TerrainDataTest, TypeTreeNamesEveryField)
{
    TerrainData& data = MakeEmptyTerrain("T");
    TypeTree tree;
    // The tree is filled by the asset's own transfer code, so it shows the nested databases that
    // the flat stored form above leaves out.
    TypeTreeTransfer transfer(0, tree, &data, sizeof(data));
    transfer.TransferRoot(data, "TerrainData");
    EXPECT_EQ(tree.m_Type, "TerrainData");
    EXPECT_EQ(tree.m_Name, "Base");
    struct Case
    {
        const char* path;
        const char* type;
    } cases[] = {
        {"m_Name", "string"},
        {"m_SplatDatabase", "SplatDatabase"},
        {"m_SplatDatabase.m_Splats", "vector"},
        {"m_SplatDatabase.m_BaseMapResolution", "int"},
        {"m_DetailDatabase", "DetailDatabase"},
        {"m_DetailDatabase.WavingGrassTint", "ColorRGBA"},
        {"m_DetailDatabase.m_WavingGrassSpeed", "float"},
        {"m_DetailDatabase.m_TreeInstances", "vector"},
        {"m_DetailDatabase.m_PreloadTextureAtlasData", "vector"},
        {"m_Heightmap", "Heightmap"},
        {"m_Heightmap.m_Heights", "vector"},
        {"m_Heightmap.m_Levels", "int"},
        {"m_Heightmap.m_Scale", "Vector3f"},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->m_Type, c.type) << c.path;
    }
    // The tint is stored without the prefix that its neighbours carry. Looking for the prefixed
    // name guards against someone making the names uniform, which would change the type tree.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_DetailDatabase.m_WavingGrassTint"), nullptr);
    // The result is used without a null check because the loop above has already stopped the test
    // if this path is missing.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_SplatDatabase")->m_MetaFlag & 1u, 1u);
}

// One row per rule of the loader: each is refused with its reason and
// loads as the empty terrain.
TEST_F(TerrainDataTest, InvalidAssetsLoadAsTheEmptyTerrain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* reason;
        // A null function marks the row that shortens the bytes instead of changing a field.
        std::function<void(StoredTerrain&)> damage;
    } cases[] = {
        {"levels, not 0 to 8", [](StoredTerrain& t) { t.heightmap.levels = 9; }},
        {"levels, not 0 to 8", [](StoredTerrain& t) { t.heightmap.levels = -1; }},
        {"but 1 levels need 33 x 33", [](StoredTerrain& t) { t.heightmap.width = 32; }},
        {"but 1 levels need 33 x 33", [](StoredTerrain& t) { t.heightmap.height = 65; }},
        {"but 2 levels need 65 x 65", [](StoredTerrain& t) { t.heightmap.levels = 2; }},
        {"holds 1088 samples for 33 x 33", [](StoredTerrain& t) { t.heightmap.heights.resize(1088); }},
        {"holds 4 patch errors for 5 patches", [](StoredTerrain& t) { t.heightmap.errors.resize(4); }},
        {"holds 11 patch height bounds for 5 patches", [](StoredTerrain& t) { t.heightmap.ranges.resize(11); }},
        {"scale is not finite", [nan](StoredTerrain& t) { t.heightmap.scale.y = nan; }},
        {"scale is not finite", [](StoredTerrain& t) { t.heightmap.scale.x = INFINITY; }},
        {"scale is not positive along x and z", [](StoredTerrain& t) { t.heightmap.scale.x = 0; }},
        {"scale is not positive along x and z", [](StoredTerrain& t) { t.heightmap.scale.z = -1; }},
        {"detail patch count 4097 is not 0 to 4096", [](StoredTerrain& t) { t.details.patchCount = 4097; }},
        {"detail patch count -2 is not 0 to 4096", [](StoredTerrain& t) { t.details.patchCount = -2; }},
        {"there are 4 detail patches for 3 x 3", [](StoredTerrain& t) { t.details.patchCount = 3; }},
        {"detail patch resolution -1 is not 0 to 4096", [](StoredTerrain& t) { t.details.patchSamples = -1; }},
        {"detail patch 0 holds 32 counts for 2 layers of 5 x 5", [](StoredTerrain& t) { t.details.patchSamples = 5; }},
        {"detail patch 3 holds 15 counts for 1 layers of 4 x 4", [](StoredTerrain& t) { t.details.patches[3].numberOfObjects.resize(15); }},
        {"detail patch 3 names prototype 2 of 2", [](StoredTerrain& t) { t.details.patches[3].layerIndices[0] = 2; }},
        {"the data ends before the asset does", nullptr},
    };
    // Every row damages a new copy of the valid terrain, so one rule is broken at a time and the
    // reason in the log belongs to it. With 5 samples a side, for example, patch 0 needs 2 * 25 =
    // 50 counts and still holds 32.
    for (const Case& c : cases)
    {
        StoredTerrain t = ValidTerrain();
        if (c.damage)
            c.damage(t);
        ByteVector bytes = t.Write();
        // The scale comes last in the stream with 12 bytes, so the cut falls inside its y. The
        // name has long been read by then, and the message can still say 'Hills'.
        if (!c.damage)
            bytes.resize(bytes.size() - 6);
        LogCapture log;
        TerrainData& data = Load(bytes);
        // The reader itself reports a stream that ends early.
        std::vector<std::string> ours;
        for (const std::string& message : log.Messages())
            if (message.rfind("Terrain data ", 0) == 0)
                ours.push_back(message);
        // Exactly one message, even where a value breaks several rules: a patch count of 4097 also
        // disagrees with the 4 patches, but the range is what gets reported.
        ASSERT_EQ(ours.size(), 1u) << c.reason << ": " << log.AllText();
        EXPECT_EQ(ours[0].rfind("Terrain data 'Hills' is invalid: ", 0), 0u) << ours[0];
        EXPECT_NE(ours[0].find(c.reason), std::string::npos) << ours[0];
        // No part of the damaged asset may survive, not even the splats, trees and details that
        // were valid by themselves.
        ExpectEmptyTerrain(data);
        // A second awake reports nothing more.
        const size_t count = log.Count();
        data.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.Count(), count);
    }
}

// Trees whose prototype index is out of range go with one error per distinct
// index; positions are clamped onto the terrain, non-numbers first become 0.
TEST_F(TerrainDataTest, ValidationOfTrees)
{
    StoredTerrain t = ValidTerrain();
    // With five prototypes the valid indices are 0 to 4. Index 4 tests the upper limit, while the
    // trees with 7 and 9 have to go.
    t.details.treePrototypes.resize(5);
    t.details.trees.clear();
    for (int i = 0; i < 10; ++i)
        t.details.trees.push_back(TreeInstance{Vector3f(0.1f, 0, 0.1f), 1, 1, {}, {}, 7});
    t.details.trees.push_back(TreeInstance{Vector3f(1.2f, 0.5f, -0.1f), 1, 1, {}, {}, 4});
    t.details.trees.push_back(TreeInstance{Vector3f(0, 0, 0), 1, 1, {}, {}, 9});
    t.details.trees.push_back(TreeInstance{Vector3f(0, 0, 0), 1, 1, {}, {}, 9});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The infinite y tells the two steps apart: clamped directly it would become 1, but as a
    // non-number it turns into 0 first and stays there.
    t.details.trees.push_back(TreeInstance{Vector3f(nan, INFINITY, 0.5f), nan, -INFINITY, {}, {}, 0});
    LogCapture log;
    TerrainData& data = Load(t.Write());
    // The prototypes have no prefabs, which their refresh reports apart.
    std::vector<std::string> removals;
    for (const std::string& message : log.Messages())
        if (message.rfind("Tree removed", 0) == 0)
            removals.push_back(message);
    // Twelve trees are removed but only two messages appear, one for the ten trees with index 7
    // and one for the two with index 9.
    EXPECT_EQ(removals, (std::vector<std::string>{"Tree removed: invalid prototype index 7", "Tree removed: invalid prototype index 9"}));
    const std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
    // The two trees left keep their order, so the one with index 4 comes first. Its x of 1.2 is
    // clamped to 1 and its z of -0.1 to 0.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].position.x, 1.0f);
    EXPECT_EQ(trees[0].position.y, 0.5f);
    EXPECT_EQ(trees[0].position.z, 0.0f);
    EXPECT_EQ(trees[1].position.x, 0.0f);
    EXPECT_EQ(trees[1].position.y, 0.0f);
    EXPECT_EQ(trees[1].widthScale, 0.0f);
    EXPECT_EQ(trees[1].heightScale, 0.0f);
}

TEST_F(TerrainDataTest, UsersAreASetOfInstanceIDs)
{
    TerrainData& data = MakeEmptyTerrain("Shared");
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    data.AddUser(&b);
    data.AddUser(&a);
    data.AddUser(&a);
    // A null user is stored as ID 0 and counts as an entry like the others, so HasUser(nullptr) is
    // still true at the end.
    data.AddUser(nullptr);
    EXPECT_EQ(data.GetUsers(), (std::set<int>{0, std::min(a.GetInstanceID(), b.GetInstanceID()), std::max(a.GetInstanceID(), b.GetInstanceID())}));
    EXPECT_TRUE(data.HasUser(&a));
    // RemoveUser returns how many entries went. The second call gives 0 although the object was
    // added twice, because the set held it once.
    EXPECT_EQ(data.RemoveUser(&a), 1);
    EXPECT_EQ(data.RemoveUser(&a), 0);
    EXPECT_FALSE(data.HasUser(&a));
    EXPECT_TRUE(data.HasUser(nullptr));
    // A user that is gone is skipped and stays in the set.
    const int gone = b.GetInstanceID();
    DestroyObjectChecked(&b, true);
    // Neither of the two IDs left in the set, 0 and that of the destroyed object, leads to a live
    // object, so the notification has to get past both.
    data.NotifyUsers(kTerrainTreeInstances);
    EXPECT_EQ(data.GetUsers().count(gone), 1u);
}
