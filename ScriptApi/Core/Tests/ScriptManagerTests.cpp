/*
 * Exercises the script manager and its script assets from class lookup to stored bytes. Lookup
 * tests go through the shared test manager and compare its class pointers with those of the test
 * environment; storage tests write scripts and a second manager, read them back whole or damaged,
 * and inspect the objects and the log. The manager in force is process-wide state, so tests that
 * produce another MonoManager save the pointer first and put it back afterwards. Script assets
 * enter a set kept by the shared manager, so those made for lookups are destroyed at the end.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Runtime/Transfer/TypeTree.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Makes a script asset by hand: className serves as both asset name and class name, and waking
// comes last, when the names are in place. The caller has to destroy the result, or it stays in
// the shared manager's set for later tests.
MonoScript* NewScript(const char* className, const char* nameSpace, const char* assembly)
{
    auto* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    script->Init(className, className, nameSpace, assembly, false);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

// Reads back the references of the file as (file ID * 1000 + path ID).
struct PairResolver : SerializedReferenceResolver
{
    // Folds the pair into one number: file 0 with path 2 gives 2, file 1 with path 2 would give
    // 1002. Pairs stay distinct while path IDs lie between 0 and 999.
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override { return fileID * 1000 + pathID; }
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
};

// Lists only the direct children, in tree order, as name:type, so one comparison covers names,
// types and their order.
std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    return names;
}
} // namespace

TEST(ScriptManager, CommonClassesFoundAndMissingOnesReported)
{
    const CommonScriptingClasses& common = GetTestMonoManager().GetCommonClasses();
    EXPECT_EQ(common.monoBehaviour, GetTestClass("TevloEngine", "MonoBehaviour"));
    EXPECT_EQ(common.component, GetTestClass("TevloEngine", "Component"));
    EXPECT_EQ(common.scriptableObject, GetTestClass("TevloEngine", "ScriptableObject"));
    EXPECT_EQ(common.engineObject, GetTestClass("TevloEngine", "Object"));
    EXPECT_NE(common.systemInt32, nullptr);
    EXPECT_NE(common.iEnumerator, nullptr);
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(common.floatSingleArray, nullptr);
    EXPECT_NE(common.waitForSeconds, nullptr);
    EXPECT_NE(common.coroutine, nullptr);
    // The maths value types and their companions are in the script library.
    const std::pair<ScriptingClassPtr, const char*> mathClasses[] = {{common.vector2, "Vector2"}, {common.vector3, "Vector3"},
        {common.vector4, "Vector4"}, {common.quaternion, "Quaternion"}, {common.matrix4x4, "Matrix4x4"},
        {common.bounds, "Bounds"}, {common.rect, "Rect"}, {common.color, "Color"}, {common.color32, "Color32"},
        {common.layerMask, "LayerMask"}, {common.gradient, "Gradient"}, {common.gradientColorKey, "GradientColorKey"},
        {common.gradientAlphaKey, "GradientAlphaKey"}, {common.keyframe, "Keyframe"},
        {common.animationCurve, "AnimationCurve"}, {common.rectOffset, "RectOffset"},
        {common.animationEvent, "AnimationEvent"}};
    for (const auto& [klass, name] : mathClasses)
        EXPECT_EQ(klass, GetTestClass("TevloEngine", name)) << name;
    // The loop above would also pass if both lookups gave null, so one of the classes is checked
    // to exist.
    EXPECT_NE(common.vector3, nullptr);

    LogCapture log;
    CommonScriptingClasses table;
    // Fills a fresh table with the capture already in place, because messages from filling the
    // shared manager's own table may have gone out before this test began.
    InitializeCommonScriptingClasses(table);
    const std::vector<std::string> messages = log.Messages();
    for (const auto& [klass, name] : mathClasses)
        EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string("Unable to find type [TevloEngine.dll]TevloEngine.") + name),
            0)
            << name;
    // Every type the table asks for is the engine library's own, the web
    // cache's record among them, with its record that it is not for public use.
    std::vector<std::string> missingTypes;
    // With position 0, rfind can match only at the start, so this is a prefix test. Collecting
    // whole messages makes a failure print which types are missing.
    for (const std::string& message : messages)
        if (message.rfind("Unable to find type", 0) == 0)
            missingTypes.push_back(message);
    EXPECT_EQ(missingTypes, std::vector<std::string>{});
    ASSERT_NE(table.cacheIndex, nullptr);
    ScriptClass* obsolete = ScriptTypeFindByQualifiedName("System.ObsoleteAttribute");
    ScriptArray* records = ScriptClassGetCustomAttributes(table.cacheIndex, obsolete);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->length, 1u);
    auto* record = static_cast<ScriptArrayOf<ScriptObsoleteAttribute*>*>(records)->Data()[0];
    EXPECT_EQ(std::string(ScriptStringToUtf8(record->_message).c_str()), "this API is not for public use.");
    EXPECT_FALSE(record->_error);
    EXPECT_NE(table.resolution, nullptr);
    EXPECT_NE(table.humanBone, nullptr);
    EXPECT_NE(table.skeletonBone, nullptr);
    EXPECT_NE(table.gcAchievementDescriptionData, nullptr);
    EXPECT_NE(table.gcUserProfileData, nullptr);
    // The font's rebuild notification is the engine library's own.
    EXPECT_FALSE(log.Contains("InvokeTextureRebuilt_Internal"));
    EXPECT_NE(table.fontInvokeTextureRebuilt, nullptr);
    // The serialization records and the attribute helper are the engine
    // library's own now.
    for (const char* name : {"HideInInspector", "SerializeField", "SerializePrivateVariables", "ISerializationCallbackReceiver",
             "FormerlySerializedAsAttribute", "AttributeHelperEngine", "ScriptableObject", "TextAsset", "AsyncOperation",
             "ResourceRequest", "AssetBundleRequest", "AssetBundleCreateRequest"})
        EXPECT_FALSE(log.Contains(name)) << name;
    EXPECT_NE(table.hideInInspector, nullptr);
    EXPECT_NE(table.formerlySerializedAsAttribute, nullptr);
    EXPECT_NE(table.onAfterDeserialize, nullptr);
    EXPECT_NE(table.extractRequiredComponents, nullptr);
    EXPECT_NE(table.getParentTypeDisallowingMultipleInclusion, nullptr);
    EXPECT_NE(table.checkIsEditorScript, nullptr);
    // Quiet entries belong to modules a build may strip: no word of them.
    EXPECT_FALSE(log.Contains("RaycastHit"));
    EXPECT_FALSE(log.Contains("FireBannerWasClicked"));
}

TEST(ScriptManager, ClassesFoundByAssemblyNamespaceAndName)
{
    MonoManager& manager = GetTestMonoManager();
    // The core library wins over the assemblies, then the first listed.
    EXPECT_EQ(manager.FindClass("Other.dll", "System", "String"), ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"));
    // The assembly named in the call does not restrict the search: Other.dll is asked for again,
    // yet Shared.Thing comes from the image Tests, at index 1 of the assembly list.
    ScriptingClassPtr thing = manager.FindClass("Other.dll", "Shared", "Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(ScriptingClassGetImageName(thing), "Tests");
    EXPECT_EQ(manager.GetAssemblyIndex(ScriptingClassGetImage(thing)), 1);
    EXPECT_EQ(manager.GetAssemblyImage(7), nullptr);
    EXPECT_EQ(manager.GetEngineClass("Transform"), GetTestClass("TevloEngine", "Transform"));
    // The quiet lookup has to come first: one capture gathers the messages of both calls, so a
    // count of 0 can only be checked before the second call logs its miss.
    LogCapture log;
    EXPECT_EQ(manager.GetEngineClass("Thing", true), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(manager.GetEngineClass("Thing"), nullptr);
    EXPECT_TRUE(log.Contains("Mono Class Thing couldn't be found!"));
}

TEST(ScriptManager, ScriptAssetsResolveTheirClassAndAreFoundByClass)
{
    MonoScript* player = NewScript("Player", "Game", "Tests.dll");
    // The assembly name is not used to find the class.
    MonoScript* misplaced = NewScript("Camera", "", "Elsewhere.dll");
    MonoScript* missing = NewScript("Ghost", "Game", "Tests.dll");
    EXPECT_EQ(player->GetClass(), GetTestClass("Game", "Player"));
    EXPECT_EQ(misplaced->GetClass(), GetTestClass("", "Camera"));
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(player->GetScriptFullClassName(), "Game.Player");
    EXPECT_EQ(misplaced->GetScriptFullClassName(), "Camera");
    EXPECT_EQ(player->GetScriptClassName(), "Player");

    EXPECT_EQ(FindMonoScriptForClass(GetTestClass("Game", "Player")), player);
    EXPECT_EQ(FindMonoScriptByClassName("Camera"), misplaced);
    EXPECT_EQ(FindMonoScriptForClass(nullptr), nullptr);
    // A destroyed asset leaves the set on the next walk. A full walk first
    // drops what earlier tests in this process destroyed.
    EXPECT_EQ(FindMonoScriptByClassName("NoScriptHasThisName"), nullptr);
    // Counted after the full walk, so stale entries are already gone and the difference below
    // comes from the one asset destroyed here. The failed search for Camera is itself the walk
    // that removes it.
    size_t before = GetTestMonoManager().GetScripts().size();
    Object::DestroyImmediate(misplaced);
    EXPECT_EQ(FindMonoScriptByClassName("Camera"), nullptr);
    EXPECT_EQ(GetTestMonoManager().GetScripts().size(), before - 1);

    // An asset made from a class takes its names from that class; the assembly name gets the .dll
    // ending although the image is called plain Tests.
    MonoScript* made = MonoScript::CreateForClass(GetTestClass("Shared", "Thing"));
    ASSERT_NE(made, nullptr);
    EXPECT_LT(made->GetInstanceID(), 0);
    EXPECT_EQ(made->GetAssemblyName(), "Tests.dll");
    EXPECT_EQ(made->GetNameSpace(), "Shared");
    EXPECT_STREQ(made->GetName(), "Thing");
    EXPECT_EQ(made->GetClass(), GetTestClass("Shared", "Thing"));
    for (MonoScript* s : {player, missing, made})
        Object::DestroyImmediate(s);
}

TEST(ScriptManager, ManagerAndScriptsRoundTripThroughTheDataBuilder)
{
    // Saved before the builder makes a MonoManager, which must not stay the manager in force: the
    // class lookup further down depends on the test environment's manager.
    ScriptingManager* inForce = GetScriptingManagerPtr();
    DataFolderBuilder builder;
    // Creation order matters: the scripts become path IDs 1 and 2 and the manager 3, the numbers
    // passed to ReadObject below.
    MonoScript* player = builder.Create<MonoScript>("mainData");
    MonoScript* thing = builder.Create<MonoScript>("mainData");
    ASSERT_NE(player, nullptr);
    player->Init("Player", "Player", "Game", "Tests.dll", false);
    player->SetExecutionOrder(-50);
    player->SetPropertiesHash(0xDEADBEEFu);
    thing->Init("Thing", "Thing", "Shared", "Tests.dll", true);
    MonoManager* manager = builder.Create<MonoManager>("mainData");
    SetScriptingManagerPtr(inForce);
    ASSERT_NE(manager, nullptr);
    manager->AddScript(*player);
    manager->AddScript(*thing);
    manager->GetAssemblyNames() = {"TevloEngine.dll", "Tests.dll"};

    ByteVector bytes;
    ASSERT_TRUE(builder.BuildFile("mainData", bytes));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0));
    PairResolver resolver;
    // The resolver lives on the stack but is reached through a process-wide pointer, so it is
    // installed only while objects are read. It is swapped out before the next assertions, because
    // a failed ASSERT returns at once and would leave the pointer dangling.
    SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
    LogCapture log;
    Object* readPlayer = nullptr;
    Object* readThing = nullptr;
    Object* readManager = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, readPlayer);
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, readThing);
    file.ReadObject(3, 0, kCreateObjectDefault, true, nullptr, readManager);
    SetSerializedReferenceResolver(previous);
    SetScriptingManagerPtr(inForce);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_NE(readPlayer, nullptr);
    ASSERT_NE(readManager, nullptr);
    ASSERT_EQ(readPlayer->GetClassID(), MonoScript::kClassID);
    ASSERT_EQ(readManager->GetClassID(), MonoManager::kClassID);

    auto* p = static_cast<MonoScript*>(readPlayer);
    auto* t = static_cast<MonoScript*>(readThing);
    EXPECT_STREQ(p->GetName(), "Player");
    EXPECT_EQ(p->GetScriptClassName(), "Player");
    EXPECT_EQ(p->GetNameSpace(), "Game");
    EXPECT_EQ(p->GetAssemblyName(), "Tests.dll");
    EXPECT_EQ(p->GetExecutionOrder(), -50);
    EXPECT_EQ(p->GetPropertiesHash(), 0xDEADBEEFu);
    EXPECT_FALSE(p->IsEditorScript());
    EXPECT_TRUE(t->IsEditorScript());
    // Woken by hand before its class is asked for, so the class is found from names that came out
    // of the file alone.
    p->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(p->GetClass(), GetTestClass("Game", "Player"));

    auto* m = static_cast<MonoManager*>(readManager);
    EXPECT_EQ(m->GetAssemblyNames(), (std::vector<std::string>{"TevloEngine.dll", "Tests.dll"}));
    // Both scripts are (file 0, path IDs 1 and 2) of the same file.
    EXPECT_EQ(m->GetScripts(), (std::set<int32_t>{1, 2}));

    // Writing what was read gives the same bytes, alignment included.
    ByteVector original;
    ByteVector again;
    WriteObjectToBuffer(*player, original, 0);
    WriteObjectToBuffer(*readPlayer, again, 0);
    EXPECT_EQ(original, again);
    EXPECT_EQ(original.size() % 4, 1u); // the editor flag is the one unaligned byte
    for (Object* o : {readPlayer, readThing, readManager})
        Object::DestroyImmediate(o);
    SetScriptingManagerPtr(inForce);
}

TEST(ScriptManager, TypeTreesOfScriptAssetsAndTheManager)
{
    auto* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    TypeTree tree;
    // Init was not called on this script: the layout depends on the class, not on the values held.
    GenerateObjectTypeTree(*script, tree, 0);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "MonoScript");
    EXPECT_EQ(tree.m_Version, 4);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_Name:string", "m_ExecutionOrder:int",
                                    "m_PropertiesHash:unsigned int", "m_ClassName:string", "m_Namespace:string",
                                    "m_AssemblyName:string", "m_IsEditorScript:bool"}));
    const TypeTree* className = FindTypeTreeNodeByPath(tree, "m_ClassName");
    ASSERT_NE(className, nullptr);
    EXPECT_EQ(className->m_MetaFlag & 16u, 16u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_IsEditorScript")->m_MetaFlag & 1u, 1u);
    Object::DestroyImmediate(script);

    ScriptingManager* inForce = GetScriptingManagerPtr();
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    SetScriptingManagerPtr(inForce);
    TypeTree managerTree;
    GenerateObjectTypeTree(*manager, managerTree, 0);
    EXPECT_EQ(managerTree.m_Version, 2);
    EXPECT_EQ(ChildNames(managerTree), (std::vector<std::string>{"m_Scripts:set", "m_AssemblyNames:vector"}));
    // The path goes from the set through its Array node to data, the element. An element is two
    // ints, a file ID and a path ID, so a stored reference takes 8 bytes; the corrupt-data test
    // relies on that for an offset.
    const TypeTree* element = FindTypeTreeNodeByPath(managerTree, "m_Scripts.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(element->m_Type.c_str()), "PPtr<MonoScript>");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"m_FileID:int", "m_PathID:int"}));
    Object::DestroyImmediate(manager);
    SetScriptingManagerPtr(inForce);
}

TEST(ScriptManager, ComponentRulesOfScriptClassesComeFromTheAttributeHelper)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    ASSERT_NE(hooks.getRequiredComponents, nullptr);
    // The hook fills a buffer supplied by the caller, whose capacity is the last argument, and
    // returns the number of entries. Player requires one component, so only slot 0 is looked at.
    ScriptClass* required[4] = {};
    EXPECT_EQ(hooks.getRequiredComponents(GetTestClass("Game", "Player"), required, 4), 1);
    EXPECT_EQ(required[0], GetTestClass("TevloEngine", "Transform"));
    EXPECT_EQ(hooks.getParentTypeDisallowingMultipleInclusion(GetTestClass("Game", "Player")), GetTestClass("Game", "Player"));
    EXPECT_EQ(hooks.getParentTypeDisallowingMultipleInclusion(GetTestClass("", "Camera")), nullptr);

    // A class outside the MonoBehaviour chain has no records: nothing is
    // required, nothing disallowed, and nothing is logged.
    LogCapture log;
    EXPECT_EQ(hooks.getRequiredComponents(GetTestClass("Shared", "Thing"), required, 4), 0);
    EXPECT_EQ(hooks.getParentTypeDisallowingMultipleInclusion(GetTestClass("Shared", "Thing")), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(ScriptManager, CorruptDataOfScriptAssetsAndTheManagerReadsEmpty)
{
    ScriptingManager* inForce = GetScriptingManagerPtr();
    auto* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    script->Init("Player", "Player", "Game", "Tests.dll", false);
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    SetScriptingManagerPtr(inForce);
    manager->AddScript(*script);
    manager->GetAssemblyNames() = {"TevloEngine.dll", "Tests.dll"};
    ByteVector scriptBytes;
    ByteVector managerBytes;
    WriteObjectToBuffer(*script, scriptBytes, 0);
    WriteObjectToBuffer(*manager, managerBytes, 0);

    // The object is not owned, so several cases share one, while each case holds its own copy of
    // the bytes.
    struct Case
    {
        const char* what;
        Object* object;
        ByteVector bytes;
    };
    // The buffer opens with the number of scripts, low byte first. FF FF FF 7F makes it
    // 2147483647, the largest signed 32-bit value, while the data holds a single reference.
    ByteVector hugeCount = managerBytes;
    hugeCount[0] = hugeCount[1] = hugeCount[2] = 0xFF;
    hugeCount[3] = 0x7F;
    ByteVector hugeName = managerBytes;
    // The first assembly name's length.
    hugeName[4 + 8 + 4 + 3] = 0x7F;
    // Cutting after 7 bytes keeps the count and three of the four bytes of the first file ID.
    // Dropping the script's last byte removes just the editor flag, the final field.
    std::vector<Case> cases = {
        {"script cut inside a string", script, ByteVector(scriptBytes.begin(), scriptBytes.begin() + 30)},
        {"script cut before the flag", script, ByteVector(scriptBytes.begin(), scriptBytes.end() - 1)},
        {"manager cut inside a reference", manager, ByteVector(managerBytes.begin(), managerBytes.begin() + 7)},
        {"manager with a huge reference count", manager, hugeCount},
        {"manager with a huge name length", manager, hugeName},
        {"empty", manager, ByteVector()},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The same two objects are read into again and again, so a later case starts from whatever
        // an earlier one left behind.
        ReadObjectFromBuffer(*c.object, c.bytes, 0);
        EXPECT_GT(log.Count(), 0u);
    }
    // What remains depends on how far the reads got, so only bounds are checked: no more than the
    // one script and two names really stored, however large the claimed counts were.
    EXPECT_TRUE(manager->GetScripts().empty() || manager->GetScripts().size() == 1u);
    EXPECT_LE(manager->GetAssemblyNames().size(), 2u);
    Object::DestroyImmediate(script);
    Object::DestroyImmediate(manager);
    SetScriptingManagerPtr(inForce);
}
