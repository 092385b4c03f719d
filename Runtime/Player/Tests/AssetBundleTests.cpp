/*
 * Tests AssetBundle's lookup, its serialized form and its handling of damaged or missing data. The
 * fixture creates a temporary folder, a persistent manager and fake script classes; BuildBundle
 * writes a bundle file and returns local IDs, ID turns these into instance IDs, and LoadBundle
 * reads just the bundle object, leaving its assets to be brought in by Load. SetUp and TearDown
 * change process-wide state (base directory, persistent manager, scripting hooks, living objects),
 * so TearDown has to put it back or later tests would see the leftovers.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Stand-ins for the script runtime's class records: one per engine class
// asked about, plus a script class derived from MonoBehaviour.
struct FakeClass
{
    int classID;
    bool isScript;
};
// Indexed by class ID. The addresses serve as ScriptClass pointers, so the records need static
// lifetime and a fixed place.
FakeClass g_EngineClasses[256];
FakeClass g_PlayerScript{114, true};

ScriptClass* AsScriptClass(FakeClass& klass)
{
    return reinterpret_cast<ScriptClass*>(&klass);
}
// Fills the record on each request, so no table has to be prepared; the ID is not checked here and
// must lie in 0 to 255.
ScriptClass* EngineClass(int classID)
{
    g_EngineClasses[classID] = {classID, false};
    return AsScriptClass(g_EngineClasses[classID]);
}
// The form given to the hooks, which checks the range first: an ID outside the table, such as 300
// or -1, answers null.
ScriptClass* ClassIDToScriptClass(int classID)
{
    return classID >= 0 && classID < 256 ? EngineClass(classID) : nullptr;
}
// A script class counts as a parent only of itself, compared by address. With an engine class as
// parent the class IDs decide, so g_PlayerScript, with ID 114, also fits whatever class 114
// derives from.
bool ClassIsSubclassOf(ScriptClass* klass, ScriptClass* parent)
{
    const FakeClass& k = *reinterpret_cast<FakeClass*>(klass);
    const FakeClass& p = *reinterpret_cast<FakeClass*>(parent);
    if (p.isScript)
        return &k == &p;
    return IsDerivedFrom(k.classID, p.classID);
}
ScriptClass* ComponentScriptClass(Component* component)
{
    return component->GetClassID() == 114 ? AsScriptClass(g_PlayerScript) : nullptr;
}

// IDs of the objects inside the bundle file, not instance IDs; ID needs the file name as well to
// convert them.
struct BundleLayout
{
    int32_t bundle = 0, texture = 0, hero = 0, behaviour = 0, preloadA = 0, preloadB = 0, capitals = 0;
};

class AssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test environment built the class tables with the player's classes.
        ASSERT_EQ(Object::GetClassRecord(AssetBundle::kClassID)->size, int(sizeof(AssetBundle)));

        char pattern[] = "/tmp/tevlo-assetbundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        SetBaseDirectoryForRelativePaths(m_Folder);
        std::vector<int> ids;
        // Notes the objects that live before the test, so TearDown can destroy just the ones added
        // since. Class 0 is the root class, so objects of derived classes are listed too.
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        m_ExistingIDs.insert(ids.begin(), ids.end());
        m_Manager = CreatePersistentManager();

        m_SavedHooks = GetScriptingObjectHooks();
        ScriptingObjectHooks hooks = m_SavedHooks;
        hooks.classIDToScriptingClass = &ClassIDToScriptClass;
        hooks.classIsSubclassOf = &ClassIsSubclassOf;
        hooks.getComponentScriptClass = &ComponentScriptClass;
        SetScriptingObjectHooks(hooks);
    }

    void TearDown() override
    {
        // Works from a list of IDs and looks each one up just before destroying it, so no object
        // pointer is held across an earlier destruction.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (int id : ids)
            if (m_ExistingIDs.count(id) == 0)
                Object::DestroyImmediate(Object::FindObjectByInstanceID(id));
        DestroyPersistentManager();
        SetScriptingObjectHooks(m_SavedHooks);
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }

    static int32_t LocalID(DataFolderBuilder& builder, Object* object)
    {
        std::string file;
        int32_t local = 0;
        // EXPECT rather than ASSERT, because googletest's fatal assertions return without a value
        // and so work only in void functions.
        EXPECT_TRUE(builder.GetLocation(object->GetInstanceID(), file, local));
        return local;
    }

    // "hero" twice (a plain asset, then a game object with a script
    // component and two preloads), "icon", a capitalised key, and "broken"
    // whose preload range runs past the table.
    BundleLayout BuildBundle(const std::string& file)
    {
        DataFolderBuilder builder;
        BundleLayout layout;
        AssetBundle* bundle = builder.Create<AssetBundle>(file);
        Object* texture = builder.CreateObject(file, 18);
        Transform* heroTransform = AddSceneGameObject(builder, file, "Hero", nullptr);
        GameObject* hero = heroTransform->GetGameObjectPtr();
        Component* behaviour = static_cast<Component*>(builder.CreateObject(file, 114));
        hero->AppendComponentNoNotify(*behaviour);
        Object* preloadA = builder.CreateObject(file, 18);
        Object* preloadB = builder.CreateObject(file, 18);
        Object* capitals = builder.CreateObject(file, 18);

        bundle->SetName("test");
        // Entries address this table by index and size: index 0 with size 2 covers preloadA and
        // preloadB, and size 0 covers nothing.
        bundle->m_PreloadTable = {PPtr<Object>(preloadA), PPtr<Object>(preloadB)};
        auto add = [&](const char* key, Object* asset, int index, int size) {
            AssetInfo info;
            info.preloadIndex = index;
            info.preloadSize = size;
            info.asset = PPtr<Object>(asset);
            bundle->m_Container.emplace(key, info);
        };
        // The order of these calls matters: equal keys keep their order of insertion, so the
        // texture is the first "hero" and the game object the second.
        add("hero", texture, 0, 0);
        add("hero", hero, 0, 2);
        add("icon", texture, 0, 0);
        add("Caps", capitals, 0, 0);
        // Index 1 is inside the table of two, but 1 + 1000000 is far past its end, so preloadB is
        // the one preload the range really reaches.
        add("broken", hero, 1, 1000000);
        bundle->m_MainAsset.asset = PPtr<Object>(hero);
        bundle->m_MainAsset.preloadSize = 2;
        bundle->m_ScriptCompatibility.push_back({"PlayerScript", "Game", "GameScripts.dll", 77u});
        bundle->m_ClassCompatibility.push_back({114, 5u});
        bundle->m_RuntimeCompatibility = 3;

        layout.bundle = LocalID(builder, bundle);
        layout.texture = LocalID(builder, texture);
        layout.hero = LocalID(builder, hero);
        layout.behaviour = LocalID(builder, behaviour);
        layout.preloadA = LocalID(builder, preloadA);
        layout.preloadB = LocalID(builder, preloadB);
        layout.capitals = LocalID(builder, capitals);
        EXPECT_TRUE(builder.WriteFolder(m_Folder));
        return layout;
    }

    int32_t ID(const std::string& file, int32_t local) { return m_Manager->GetInstanceIDFromPathAndFileID(file, local); }

    // InstanceIDToObject reads the object from its file if needed, whereas
    // Object::FindObjectByInstanceID, as the tests use it, finds just what is already in memory.
    // The result is null if the ID leads to no AssetBundle.
    AssetBundle* LoadBundle(const std::string& file, int32_t local)
    {
        return dynamic_cast<AssetBundle*>(InstanceIDToObject(ID(file, local)));
    }

    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;
    ScriptingObjectHooks m_SavedHooks;
    std::set<int> m_ExistingIDs;
    // Backs the blocks of the scene stream, which are raw pointers into it. As a member it
    // outlives the manager destroyed in TearDown; a vector local to the test would be gone by
    // then.
    std::vector<uint8_t> m_SceneBytes;
};

TEST_F(AssetBundleTest, ANewBundleIsNotSavedAndAnswersItsClass)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_EQ(bundle->GetClassID(), 142);
    EXPECT_TRUE(bundle->IsCollectorLeaf());
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(Object::ClassIDToString(142), std::string("AssetBundle"));
    // The container is empty, so even class 0, which every object fits, finds nothing.
    EXPECT_EQ(bundle->Load("anything", EngineClass(0)), nullptr);
    Object::DestroyImmediate(bundle);
}

TEST_F(AssetBundleTest, FieldsKeepTheirSerializedOrder)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    GenerateObjectTypeTree(*bundle, tree, 0);
    std::vector<std::string> names, types;
    // The children stand in the order in which the fields are serialized, so reordering, renaming
    // or adding a field fails the comparison below.
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(std::string(child.m_Name.c_str()));
        types.push_back(std::string(child.m_Type.c_str()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_PreloadTable", "m_Container", "m_MainAsset", "m_ScriptCompatibility",
                         "m_ClassCompatibility", "m_RuntimeCompatibility"}));
    EXPECT_STREQ(tree.m_Type.c_str(), "AssetBundle");
    EXPECT_EQ(tree.m_Version, 3);
    ASSERT_EQ(types.size(), 7u);
    EXPECT_EQ(types[2], "map");
    EXPECT_EQ(types[3], "AssetInfo");
    Object::DestroyImmediate(bundle);
}

TEST_F(AssetBundleTest, ReadsItsTableOfContentsBack)
{
    BundleLayout layout = BuildBundle("test.bundle");
    AssetBundle* bundle = LoadBundle("test.bundle", layout.bundle);
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->GetName(), "test");
    ASSERT_EQ(bundle->m_PreloadTable.size(), 2u);
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), ID("test.bundle", layout.preloadA));
    // The two "hero" entries count separately, beside "icon", "Caps" and "broken".
    ASSERT_EQ(bundle->m_Container.size(), 5u);
    AssetBundle::Range heroes = bundle->GetPathRange("hero");
    ASSERT_EQ(std::distance(heroes.first, heroes.second), 2);
    EXPECT_EQ(heroes.first->second.asset.GetInstanceID(), ID("test.bundle", layout.texture));
    EXPECT_EQ(std::next(heroes.first)->second.asset.GetInstanceID(), ID("test.bundle", layout.hero));
    EXPECT_EQ(std::next(heroes.first)->second.preloadSize, 2);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), ID("test.bundle", layout.hero));
    ASSERT_EQ(bundle->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(bundle->m_ScriptCompatibility[0].assemblyName, "GameScripts.dll");
    EXPECT_EQ(bundle->m_ScriptCompatibility[0].hash, 77u);
    ASSERT_EQ(bundle->m_ClassCompatibility.size(), 1u);
    EXPECT_EQ(bundle->m_ClassCompatibility[0].first, 114);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 3u);
    // Only the table of contents was read.
    EXPECT_EQ(Object::FindObjectByInstanceID(ID("test.bundle", layout.hero)), nullptr);
    // An entry with an empty preload range brings nothing else along.
    ASSERT_NE(bundle->Load("icon", EngineClass(18)), nullptr);
    // preloadA belongs to the range of the second "hero", and the game object to other keys, so
    // loading "icon" must leave both in the file.
    EXPECT_EQ(Object::FindObjectByInstanceID(ID("test.bundle", layout.preloadA)), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(ID("test.bundle", layout.hero)), nullptr);
}

// Letter case is ignored in the requested name but not in the stored keys: "HeRo" finds "hero",
// while "Caps" misses its own entry. Among equal keys the search goes on until an entry fits the
// type, either by the asset itself or by a component on its game object.
TEST_F(AssetBundleTest, LoadPicksTheFirstEntryOfAFittingTypeWithItsPreloads)
{
    BundleLayout layout = BuildBundle("test.bundle");
    AssetBundle* bundle = LoadBundle("test.bundle", layout.bundle);
    ASSERT_NE(bundle, nullptr);
    int32_t preloadA = ID("test.bundle", layout.preloadA);
    int32_t preloadB = ID("test.bundle", layout.preloadB);

    // A script type: the component on the second "hero", found through its game object.
    Object* script = bundle->Load("HeRo", AsScriptClass(g_PlayerScript));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetInstanceID(), ID("test.bundle", layout.behaviour));
    // The second "hero" has index 0 and size 2, so both preloads must have come along.
    EXPECT_NE(Object::FindObjectByInstanceID(preloadA), nullptr);
    EXPECT_NE(Object::FindObjectByInstanceID(preloadB), nullptr);

    struct Case
    {
        const char* name;
        int classID;
        int32_t expectLocal; // 0: null
    } cases[] = {
        {"hero", GameObject::kClassID, layout.hero},  // the game object itself, not a component
        {"hero", 18, layout.texture},                 // first fitting entry wins
        {"icon", 18, layout.texture},
        {"icon", GameObject::kClassID, 0},
        {"caps", 18, 0},                              // keys with capitals are never found
        {"Caps", 18, 0},
        {"unknown", 18, 0},
        {"broken", GameObject::kClassID, layout.hero}, // a preload range past the table loads what exists
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.classID));
        Object* result = bundle->Load(c.name, EngineClass(c.classID));
        // 0 marks the cases expected to answer null. In the other cases a null result is read as
        // ID 0, so it fails the comparison instead of crashing the test.
        if (c.expectLocal == 0)
            EXPECT_EQ(result, nullptr);
        else
            EXPECT_EQ(result != nullptr ? result->GetInstanceID() : 0, ID("test.bundle", c.expectLocal));
    }
    // An engine component type is found on the game object in the same way.
    Object* transform = bundle->Load("HERO", EngineClass(4));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetClassID(), 4);
    EXPECT_EQ(bundle->Load("hero", nullptr), nullptr);
}

// Every word of a serialized table of contents replaced by a huge or a
// negative count, and every truncation: reading stays inside the bytes and
// lookups on what was read stay inside the preload table.
TEST_F(AssetBundleTest, CorruptTablesOfContentsReadSafely)
{
    BundleLayout layout = BuildBundle("test.bundle");
    AssetBundle* source = LoadBundle("test.bundle", layout.bundle);
    ASSERT_NE(source, nullptr);
    ByteVector good;
    WriteObjectToBuffer(*source, good, 0);
    ASSERT_GT(good.size(), 64u);

    std::vector<ByteVector> corrupt;
    // Read as signed numbers the words are 2147483647, -1 and -2147483648. Stepping by 4 puts them
    // over each aligned word, whether it holds a count, an index or text; a tail shorter than 4
    // bytes stays as it is.
    for (size_t offset = 0; offset + 4 <= good.size(); offset += 4)
        for (uint32_t word : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u})
        {
            ByteVector bytes = good;
            std::memcpy(bytes.data() + offset, &word, 4);
            corrupt.push_back(bytes);
        }
    // Lengths 0, 3, 6 and so on, so cuts fall inside words as well as between them, and the first
    // buffer is empty.
    for (size_t length = 0; length < good.size(); length += 3)
        corrupt.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(length));

    for (const ByteVector& bytes : corrupt)
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromBuffer(*bundle, bytes, 0);
        // Each table entry takes up at least one byte, so more entries than bytes would mean that
        // a damaged count was believed. For the empty buffer all four tables must be empty.
        EXPECT_LE(bundle->m_PreloadTable.size(), bytes.size());
        EXPECT_LE(bundle->m_Container.size(), bytes.size());
        EXPECT_LE(bundle->m_ScriptCompatibility.size(), bytes.size());
        EXPECT_LE(bundle->m_ClassCompatibility.size(), bytes.size());
        // Class 0 accepts any object, so the type alone never rules out an entry whose preload
        // range is damaged.
        for (const auto& entry : bundle->m_Container)
            bundle->Load(entry.first, EngineClass(0));
        Object::DestroyImmediate(bundle);
    }
}

TEST_F(AssetBundleTest, EntriesWhoseAssetIsMissingAreSkipped)
{
    BundleLayout layout = BuildBundle("test.bundle");
    AssetBundle* bundle = LoadBundle("test.bundle", layout.bundle);
    ASSERT_NE(bundle, nullptr);
    AssetInfo dangling;
    // Makes an instance ID for local ID 5 of a file that the test never writes, so the reference
    // is set but cannot be loaded.
    dangling.asset.SetInstanceID(ID("missing.bundle", 5));
    // "icon" now has the texture first and the dangling entry second and must still answer the
    // texture; "ghost" has just the dangling one and must answer null.
    bundle->m_Container.emplace("icon", dangling);
    bundle->m_Container.emplace("ghost", dangling);
    EXPECT_EQ(bundle->Load("ghost", EngineClass(18)), nullptr);
    Object* icon = bundle->Load("icon", EngineClass(18));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetInstanceID(), ID("test.bundle", layout.texture));
}

TEST_F(AssetBundleTest, ScenesInsideALoadedBundleUseTheBuildPlayerStreams)
{
    EXPECT_EQ(GetAssetBundleLevelPath("Game"), "BuildPlayer-Game");
    EXPECT_EQ(GetAssetBundleLevelAssetPath("Game"), "BuildPlayer-Game.sharedAssets");
    EXPECT_FALSE(m_Manager->IsFileLoaded(GetAssetBundleLevelPath("Game")));

    DataFolderBuilder builder;
    AddSceneGameObject(builder, "BuildPlayer-Game", "Root", nullptr);
    ByteVector bytes;
    ASSERT_TRUE(builder.BuildFile("BuildPlayer-Game", bytes));
    m_SceneBytes.assign(bytes.begin(), bytes.end());
    // Cuts the buffer into pointers kMemoryBlockStreamBlockSize apart. The last block may be
    // shorter, which is why the total length is passed along.
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < m_SceneBytes.size(); offset += kMemoryBlockStreamBlockSize)
        blocks.push_back(m_SceneBytes.data() + offset);
    ASSERT_TRUE(m_Manager->LoadMemoryBlockStream("BuildPlayer-Game", blocks.data(), 0, m_SceneBytes.size()));
    EXPECT_TRUE(m_Manager->IsFileLoaded(GetAssetBundleLevelPath("Game")));
    // A longer name with the same beginning must count as a different file.
    EXPECT_FALSE(m_Manager->IsFileLoaded(GetAssetBundleLevelPath("Game2")));
    // The scene's objects are read from the stream under that name.
    GameObject* root = dynamic_cast<GameObject*>(InstanceIDToObject(ID(GetAssetBundleLevelPath("Game"), 1)));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Root");
}
} // namespace
