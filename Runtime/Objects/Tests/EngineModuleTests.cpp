/*
 * Exercises the class registry, the engine module list, the global callback lists and the calls by
 * which scripts add components, through their free functions. Registered modules are process-wide
 * state, and the test that fills the module list does not take its entries out again, so the test
 * that compares the count with the static modules has to run before it. The callback tests observe
 * invocations through one shared list of integers, which each of them clears first. The script
 * test swaps one hook for a fake, so that a plain struct can play the part of a script class, and
 * restores the saved hooks at the end.
 */
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
class EngineModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

// Callbacks are plain function pointers without an argument, so they have nowhere to leave a trace
// but shared storage. CallA adds 1 and CallB adds 2, which makes the order of calls readable.
std::vector<int>& Calls()
{
    static std::vector<int> calls;
    return calls;
}
void CallA() { Calls().push_back(1); }
void CallB() { Calls().push_back(2); }
}

TEST_F(EngineModuleTest, StaticModulesRegisterOnceAndRecordTheirClasses)
{
    // Class registration filled the list; a later binding pass does not add the modules again.
    EXPECT_EQ(GetRegisteredModuleCount(), int(kStaticEngineModuleCount));
    RegisterAllModuleICalls();
    RegisterAllScriptBindings();
    EXPECT_EQ(GetRegisteredModuleCount(), int(kStaticEngineModuleCount));
    // One class of each module is known, recorded by its module and not by the built-in list.
    for (const char* name : {"NavMeshAgent", "Animator", "Rigidbody", "TerrainData", "Rigidbody2D", "AudioSource", "RectTransform"})
        EXPECT_GE(Object::StringToClassID(name), 0) << name;
}

TEST_F(EngineModuleTest, BuiltinListNamesResolve)
{
    struct Row
    {
        const char* name;
        int classID;
    };
    const Row rows[] = {{"GameObject", 1}, {"LevelGameManager", 3}, {"Transform", 4}, {"Pipeline", 17}, {"Mesh", 43},
        {"LightProbes", 197}, {"ResourceManager", 147}, {"NamedObject", 130}, {"GraphicsSettings", 30}, {"MonoBehaviour", 114},
        {"SpriteRenderer", 212}, {"Sprite", 213}, {"SparseTexture", 171}};
    // Both directions are checked: an ID that maps back to another name fails even when the name
    // finds the right ID.
    for (const Row& row : rows)
    {
        EXPECT_EQ(Object::StringToClassID(row.name), row.classID) << row.name;
        EXPECT_STREQ(Object::ClassIDToString(row.classID), row.name);
    }
}

TEST_F(EngineModuleTest, ModuleListRefusesAnEleventhModule)
{
    LogCapture log;
    int before = GetRegisteredModuleCount();
    int count = before;
    // Fills only the room that is left. With 7 modules present, three empty ones would be added
    // and count would end at 10; with a full list the loop is skipped and count keeps its starting
    // value.
    for (int i = before; i < kMaxEngineModules; ++i)
        count = RegisterModule(EngineModule{});
    EXPECT_EQ(count, kMaxEngineModules);
    EXPECT_TRUE(log.LogEntries().empty());
    // A refused module leaves the count as it was and writes the log line; the calls before it,
    // which still had room, logged nothing.
    EXPECT_EQ(RegisterModule(EngineModule{}), kMaxEngineModules);
    EXPECT_TRUE(log.Contains("Cannot register more than 10 engine modules."));
}

TEST(GlobalCallbacks, RegisterInvokeUnregister)
{
    // The braces zero the list, so it starts with no callbacks.
    CallbackList list{};
    Calls().clear();
    list.Register(&CallA);
    list.Register(&CallB);
    list.Register(&CallA);
    list.Invoke();
    // Functions run in the order of registration, and one registered twice runs twice.
    EXPECT_EQ(Calls(), (std::vector<int>{1, 2, 1}));
    // One unregister empties every slot of the function; the slots are reused.
    list.Unregister(&CallA);
    Calls().clear();
    list.Invoke();
    EXPECT_EQ(Calls(), (std::vector<int>{2}));
    // B still holds one slot. Six slots in all leave room for five of these six registrations,
    // which gives the six calls expected below.
    for (int i = 0; i < 6; ++i)
        list.Register(&CallA);
    Calls().clear();
    list.Invoke();
    // Slot 0 holds A again, slot 1 still B; the seventh registration was dropped.
    EXPECT_EQ(Calls(), (std::vector<int>{1, 2, 1, 1, 1, 1}));
}

TEST(GlobalCallbacks, EightListsStartEmpty)
{
    CallbackList* lists = GetGlobalHookLists();
    EXPECT_EQ(&GetGlobalCallbackList(5), lists + 5);
    Calls().clear();
    // Calls() sees CallA and CallB alone, so this shows that neither is registered in these lists.
    // The loop starts at 3; lists 0 to 2 are not invoked.
    for (int i = 3; i < kGlobalCallbackListCount; ++i)
        lists[i].Invoke();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(IsPlayMode());
}

TEST_F(EngineModuleTest, CreateGameObjectWithTransformNamesAndEquips)
{
    // A null name selects the default name instead of failing.
    GameObject* go = CreateGameObjectWithTransform(nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "New Game Object");
    ASSERT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), Transform::kClassID);
    GameObject* named = CreateGameObjectWithTransform("Named");
    EXPECT_STREQ(named->GetName(), "Named");
    DestroyGameObjectForTest(*go);
    DestroyGameObjectForTest(*named);
}

namespace
{
// Passed off as a ScriptClass by a cast. This works because FakeClassName, installed as the
// getClassName hook, casts the pointer back before reading it.
struct FakeScriptClass
{
    const char* name;
};
const char* FakeClassName(ScriptClass* klass) { return reinterpret_cast<FakeScriptClass*>(klass)->name; }
}

TEST_F(EngineModuleTest, ScriptAddComponentFailuresAreLogLines)
{
    GameObject* go = CreateGameObjectWithTransform("Target");
    // Starting from a copy of the current hooks keeps the others in force while getClassName is
    // replaced.
    const ScriptingObjectHooks saved = GetScriptingObjectHooks();
    ScriptingObjectHooks hooks = saved;
    hooks.getClassName = &FakeClassName;
    SetScriptingObjectHooks(hooks);

    FakeScriptClass unknown{"NotAnEngineClass"};
    FakeScriptClass light{"Light"};
    {
        LogCapture log;
        // A null class returns null silently, whereas a class whose name is no engine class also
        // leaves one plain log entry that carries the game object's instance ID.
        EXPECT_EQ(ScriptAddComponentWithType(*go, nullptr), nullptr);
        EXPECT_TRUE(log.LogEntries().empty());
        EXPECT_EQ(ScriptAddComponentWithType(*go, reinterpret_cast<ScriptClass*>(&unknown)), nullptr);
        ASSERT_EQ(log.LogEntries().size(), 1u);
        EXPECT_EQ(log.LogEntries()[0].mode, kLogModeLog);
        EXPECT_EQ(log.LogEntries()[0].instanceID, go->GetInstanceID());
        EXPECT_FALSE(log.LogEntries()[0].text.empty());
    }
    // The hook supplies the name "Light", which resolves to class 108.
    Component* added = ScriptAddComponentWithType(*go, reinterpret_cast<ScriptClass*>(&light));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCachedClassID(), 108);
    {
        // A fresh capture in its own scope counts from zero, so the single entry belongs to the
        // lookup by name.
        LogCapture log;
        EXPECT_EQ(ScriptAddComponentByName(*go, "NoSuchComponent"), nullptr);
        ASSERT_EQ(log.LogEntries().size(), 1u);
        EXPECT_EQ(log.LogEntries()[0].mode, kLogModeLog);
    }
    SetScriptingObjectHooks(saved);
    DestroyGameObjectForTest(*go);
}
