// The game-object, behaviour, resources and attribute classes as scripts
// reach them, and the bindings behind them.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/Host/DeviceInfo.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Mono/Bindings/ResourcesBindings.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "ScriptApi/Core/AssetBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Services/PlatformServicesApi.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

// Class chains for the attribute helper.
struct RequiresOne : TE::MonoBehaviour
{
};
// Carries two requirement records, which the lookup has to merge into one list.
struct RequiresTwice : TE::MonoBehaviour
{
};
// Base of a pair in which each class has one requirement record, used to test the order along the
// class chain.
struct RequiringBase : TE::MonoBehaviour
{
};
struct RequiringDerived : RequiringBase
{
};
// The plain script class: it has no records, so it serves as the negative case for attributes and
// as an ordinary component elsewhere.
struct WithoutRecords : TE::MonoBehaviour
{
};
// A ScriptableObject that is no GUISkin, used to show that a skin is not handed out for an
// unrelated class.
struct NotASkin : TE::ScriptableObject
{
};
// Top of a chain of three. The base has no record, the middle class forbids a second component and
// runs in edit mode, and the leaf repeats only the first of these.
struct SingleBase : TE::MonoBehaviour
{
};
struct SingleDerived : SingleBase
{
};
struct SingleLeaf : SingleDerived
{
};
// A pointer-holding object for the Event calls, as the GUI's Event class is.
struct EventHolder : ScriptObject
{
    // Registered under this name as a script field, through which the Event bindings reach the
    // native event. Init fills it, and after Cleanup the calls that need it raise an exception.
    void* m_Ptr;
};

ScriptClass* Of(const char* name) { return GetTestClass("CoreTests", name); }
ScriptTypeObject* TypeOfClass(ScriptClass* klass) { return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass)); }
// A null text stays a null reference and does not become an empty string, so tests can pass null
// arguments in the same way.
ScriptString* S(const char* text) { return text != nullptr ? ScriptStringNew(text) : nullptr; }

std::vector<std::string> Names(ScriptArrayOf<ScriptTypeObject*>* types)
{
    std::vector<std::string> names;
    // A null array is walked as an empty one: the classes without requirement records reach this
    // loop with null and are expected to give no names.
    for (uintptr_t i = 0; i < ScriptArrayLength(types); ++i)
    {
        ScriptClass* klass = ScriptTypeObjectGetClass(types->Data()[i]);
        // Empty slots are written out as "null", so an expected list can state where the gaps are.
        names.push_back(klass != nullptr ? klass->name.c_str() : "null");
    }
    return names;
}

// Allocates without running any constructor, so the caller has to follow up with one of the
// Construct methods where the class needs it. The class comes from the slot of T, which must be
// filled by then.
template<class T>
T* New()
{
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

// Keeps the instance IDs of the game objects to be destroyed after each test, and gives access to
// the engine object behind a script object.
class ScriptApiObjectsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Each ID is looked up again, so an ID that no longer names a game object is passed over
        // and no stale pointer is touched.
        for (int id : m_Made)
            if (GameObject* go = InstanceIDToObjectOfClass<GameObject>(id))
                DestroyGameObjectHierarchy(*go);
    }
    TE::GameObject* Made(TE::GameObject* go)
    {
        m_Made.push_back(go->GetInstanceID());
        return go;
    }
    static GameObject* Native(TE::GameObject* go) { return static_cast<GameObject*>(GetCachedPtrFromScriptingObject(go)); }
    std::vector<int> m_Made;
};
} // namespace

// Registers the script classes of these tests. It stands outside the anonymous namespace so that
// it can be called from another source file.
void RegisterScriptApiCoreTestScripts(ScriptImage* image)
{
    // The engine's class slots are read here as parent classes, so they have to be filled before
    // this function runs.
    ScriptClass* monoBehaviour = ScriptClassSlot<TE::MonoBehaviour>::klass;
    const char* ns = "CoreTests";
    ScriptClassBuilder<RequiresOne>(image, ns, "RequiresOne", monoBehaviour).Record(RequireComponentRecord(&ScriptClassOf<TE::Transform>));
    // The second record leaves its middle slot empty: Behaviour, null, Component. Together with
    // the first record's Transform this gives four steps to merge, and the expected result is the
    // three classes without the gap.
    ScriptClassBuilder<RequiresTwice>(image, ns, "RequiresTwice", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<TE::Transform>))
        .Record(RequireComponentRecord(&ScriptClassOf<TE::Behaviour>, nullptr, &ScriptClassOf<TE::Component>));
    // The base has to be registered first, because the class it returns is the parent handed to
    // RequiringDerived.
    ScriptClass* requiringBase = ScriptClassBuilder<RequiringBase>(image, ns, "RequiringBase", monoBehaviour)
        .Record(RequireComponentRecord(&ScriptClassOf<TE::Behaviour>));
    ScriptClassBuilder<RequiringDerived>(image, ns, "RequiringDerived", requiringBase)
        .Record(RequireComponentRecord(&ScriptClassOf<TE::Transform>));
    ScriptClassBuilder<WithoutRecords>(image, ns, "WithoutRecords", monoBehaviour);
    ScriptClassBuilder<NotASkin>(image, ns, "NotASkin", ScriptClassSlot<TE::ScriptableObject>::klass);
    ScriptClass* singleBase = ScriptClassBuilder<SingleBase>(image, ns, "SingleBase", monoBehaviour);
    ScriptClass* singleDerived = ScriptClassBuilder<SingleDerived>(image, ns, "SingleDerived", singleBase)
        .Record(DisallowMultipleComponentRecord())
        .Record(ExecuteInEditModeRecord());
    // The leaf gets the record although its parent has it too. This is what lets a test tell the
    // nearest record from the topmost one.
    ScriptClassBuilder<SingleLeaf>(image, ns, "SingleLeaf", singleDerived).Record(DisallowMultipleComponentRecord());
    ScriptClassBuilder<EventHolder>(image, ns, "EventHolder", nullptr).Field("m_Ptr", &EventHolder::m_Ptr, kScriptFieldPrivate);
}

TEST(AttributeRecords, RequiredComponentsFollowTheClassChain)
{
    // The null flag is needed because Names gives an empty list for a null array as well as for an
    // empty one; the names alone could not tell the two apart.
    struct Case
    {
        const char* className;
        bool null;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // The one record of a direct MonoBehaviour keeps its empty slots.
        {"RequiresOne", false, {"Transform", "null", "null"}},
        {"RequiresTwice", false, {"Transform", "Behaviour", "Component"}},
        // A record further up comes after the class's own.
        {"RequiringDerived", false, {"Transform", "Behaviour"}},
        {"WithoutRecords", true, {}},
        {"SingleLeaf", true, {}},
    };
    for (const Case& c : cases)
    {
        // Adds the class name to a failure message, since the same checks run for each row of the
        // table.
        SCOPED_TRACE(c.className);
        ScriptArrayOf<ScriptTypeObject*>* types = TE::AttributeHelperEngine::GetRequiredComponents(TypeOfClass(Of(c.className)));
        EXPECT_EQ(types == nullptr, c.null);
        EXPECT_EQ(Names(types), c.names);
    }
    // A null type is answered with null and not with an exception.
    EXPECT_EQ(TE::AttributeHelperEngine::GetRequiredComponents(nullptr), nullptr);
}

TEST(AttributeRecords, DisallowingParentAndEditorScriptsComeFromTheTopOfTheChain)
{
    ScriptClass* derived = Of("SingleDerived");
    // Both the leaf and its base carry the record: the one nearest to
    // MonoBehaviour answers.
    EXPECT_EQ(TE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass(Of("SingleLeaf"))), TypeOfClass(derived));
    // The base stands above the class with the record, so the search from it finds nothing:
    // records count for derived classes, not for parents.
    EXPECT_EQ(TE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass(Of("SingleBase"))), nullptr);
    EXPECT_EQ(TE::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOfClass(Of("WithoutRecords"))), nullptr);
    // The edit mode record is on SingleDerived alone, so the leaf has it only through its parent.
    EXPECT_TRUE(TE::AttributeHelperEngine::CheckIsEditorScript(TypeOfClass(Of("SingleLeaf"))));
    EXPECT_FALSE(TE::AttributeHelperEngine::CheckIsEditorScript(TypeOfClass(Of("SingleBase"))));

    // A record's object is built once and read with its own class only.
    ScriptArray* first = ScriptClassGetCustomAttributes(derived, nullptr);
    ScriptArray* again = ScriptClassGetCustomAttributes(derived, ScriptClassSlot<TE::DisallowMultipleComponent>::klass);
    ASSERT_EQ(ScriptArrayLength(first), 2u);
    ASSERT_EQ(ScriptArrayLength(again), 1u);
    EXPECT_EQ(reinterpret_cast<ScriptObject**>(ScriptArrayData(first))[0], reinterpret_cast<ScriptObject**>(ScriptArrayData(again))[0]);
}

TEST(AttributeRecords, DefaultValuesCompareByTextAndRulesPrintTheirNames)
{
    using TE::Internal::DefaultValueAttribute;
    // Each call gives a separate object, so two attributes that compare equal do so by their value
    // and not by being the same object.
    auto make = [](const char* text)
    {
        auto* a = New<DefaultValueAttribute>();
        a->Construct(S(text));
        return a;
    };
    DefaultValueAttribute* null1 = make(nullptr);
    DefaultValueAttribute* null2 = make(nullptr);
    DefaultValueAttribute* zero1 = make("0");
    DefaultValueAttribute* zero2 = make("0");
    EXPECT_TRUE(null1->Equals(null2));
    EXPECT_FALSE(zero1->Equals(null1));
    // Asked from both sides, because the null value may be on the object that is called or on the
    // one it is compared with.
    EXPECT_FALSE(null1->Equals(zero1));
    EXPECT_TRUE(zero1->Equals(zero2));
    // A string with the same text is still not an attribute, so the class has to match before the
    // values count.
    EXPECT_FALSE(zero1->Equals(S("0")));
    // Objects that are equal must give the same hash code, or they could not be found again in a
    // hashed collection.
    EXPECT_EQ(zero1->GetHashCode(), zero2->GetHashCode());

    auto* rule = New<TevloEngineInternal::TypeInferenceRuleAttribute>();
    rule->Construct(TevloEngineInternal::TypeInferenceRules::TypeOfFirstArgument);
    EXPECT_EQ(ScriptStringToUtf8(rule->ToString()), "TypeOfFirstArgument");

    // Records on members: the defaults of the full overload's parameters.
    ScriptClass* go = ScriptClassSlot<TE::GameObject>::klass;
    const ScriptMethod* send = ScriptClassFindMethod(go, "SendMessage", 3, 0);
    // The 2 is the index of the last of the three parameters, counted from zero.
    ScriptArray* options = ScriptMethodGetCustomAttributes(send, ScriptClassSlot<DefaultValueAttribute>::klass, 2);
    ASSERT_EQ(ScriptArrayLength(options), 1u);
    auto* recorded = reinterpret_cast<DefaultValueAttribute**>(ScriptArrayData(options))[0];
    // The default is kept as the text a script author would write, not as an enum value, which is
    // why it is read as a string.
    EXPECT_EQ(ScriptStringToUtf8(static_cast<ScriptString*>(recorded->get_Value())), "SendMessageOptions.RequireReceiver");
}

TEST_F(ScriptApiObjectsTest, GameObjectsAreMadeWithTheirComponentsInOrder)
{
    TE::GameObject* plain = Made(New<TE::GameObject>());
    plain->Construct();
    EXPECT_EQ(ScriptStringToUtf8(plain->get_name()), "New Game Object");
    // The one component is the Transform that a game object gets even when none is asked for.
    EXPECT_EQ(Native(plain)->GetComponentCount(), 1);

    auto* types = static_cast<ScriptArrayOf<ScriptTypeObject*>*>(ScriptArrayNew(ScriptGetCorlib().typeClass, 2));
    ScriptArraySetReference(types, 0, TypeOfClass(Of("WithoutRecords")));
    ScriptArraySetReference(types, 1, TypeOfClass(Of("SingleLeaf")));
    TE::GameObject* listed = Made(New<TE::GameObject>());
    listed->ConstructWithComponents(S("Listed"), types);
    // The Transform plus the two listed scripts. The assertion is fatal because the checks below
    // rely on both having been added.
    ASSERT_EQ(Native(listed)->GetComponentCount(), 3);
    EXPECT_NE(listed->GetComponent<WithoutRecords>(), nullptr);
    // The search by base class finds both scripts and leaves out the Transform, which is no
    // MonoBehaviour.
    EXPECT_EQ(ScriptArrayLength(listed->GetComponents<TE::MonoBehaviour>()), 2u);
    EXPECT_EQ(listed->GetComponent<RequiresOne>(), nullptr);
    // The disallowing base refuses a second one of its family.
    LogCapture log;
    // SingleDerived and SingleLeaf share the rule that begins at SingleDerived, so the leaf
    // already on the object blocks its own parent class.
    EXPECT_EQ(listed->AddComponent<SingleDerived>(), nullptr);
    EXPECT_TRUE(log.Contains("because a 'SingleLeaf' is already added to the game object!")) << log.Messages().size();

    // A null list of types raises once the object exists.
    TE::GameObject* partial = New<TE::GameObject>();
    EXPECT_EQ(RaisedBy([&] { partial->ConstructWithComponents(S("PartlyMade"), nullptr); }), "System.NullReferenceException: ");
    // The engine object was made before the exception, so it has to be listed for cleanup even
    // though its constructor did not finish.
    Made(partial);
    EXPECT_EQ(TE::GameObject::Find(S("PartlyMade")), partial);

    EXPECT_EQ(RaisedBy([&] { listed->GetComponent(nullptr); }), "System.ArgumentException: Type cannot be null.");
    // The cast picks the overload that fills a list; a bare nullptr would not say which kind of
    // list is meant.
    EXPECT_EQ(RaisedBy([&] { listed->GetComponents<TE::Component>(static_cast<ScriptListOf<TE::Component*>*>(nullptr)); }),
        "System.ArgumentException: The results list cannot be null");
}

TEST_F(ScriptApiObjectsTest, BehavioursSwitchAndRefuseTooFastRepeats)
{
    TE::GameObject* go = Made(New<TE::GameObject>());
    go->ConstructWithName(S("Switching"));
    auto* behaviour = static_cast<TE::MonoBehaviour*>(go->AddComponent(TypeOfClass(Of("WithoutRecords"))));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->get_enabled());
    EXPECT_TRUE(behaviour->get_isActiveAndEnabled());
    behaviour->set_enabled(false);
    // The game object is still active, so the false comes from the behaviour's own switch.
    EXPECT_FALSE(behaviour->get_isActiveAndEnabled());
    // 0.000001 is above zero but below the limit of 0.00001 and is refused. The rate of exactly 0
    // in the next check lies under the limit as well but is let through.
    EXPECT_EQ(RaisedBy([&] { behaviour->InvokeRepeating(S("Nothing"), 0.0f, 0.000001f); }),
        "TevloEngine.TevloException: Invoke repeat rate has to be larger than 0.00001F)");
    EXPECT_EQ(RaisedBy([&] { behaviour->InvokeRepeating(S("Nothing"), 0.0f, 0.0f); }), "");
    EXPECT_EQ(RaisedBy([&] { behaviour->StartCoroutine_Auto(nullptr); }), "System.NullReferenceException: (null)");
}

TEST(ScriptApiResources, PathsAndTypesPickTheAsset)
{
    // The manager in use is remembered and put back at the end, so other tests do not see the
    // assets added here.
    Object* inForce = GetManagerTable().GetManagerIfExists(kResourceManagerSlot);
    auto* resources = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID, 0, kMemResource, kCreateObjectDefault));
    GetManagerTable().SetManager(kResourceManagerSlot, resources);
    auto* text = static_cast<TextAsset*>(Object::Produce(TextAsset::kClassID, 0, kMemResource, kCreateObjectDefault));
    text->SetScript("");
    GameObject& prefab = CreateGameObject("Prefab", "Transform", nullptr);
    // The two keys differ only in case and so name the same path, which now has two assets. The
    // requested type then decides which one is answered.
    resources->AddAsset("Shared/Path", text);
    resources->AddAsset("shared/path", &prefab);
    // Keys that look like climbing, rooted or drive paths are keys like any
    // other.
    for (const char* key : {"../outside", "/rooted", "c:drive", "a/../b", "level..1", "\\back"})
        resources->AddAsset(key, text);

    // The binding is fetched by the name under which scripts call it, so the test covers the
    // registration as well as the function.
    auto load = DeclaredCall<&TE::Resources_CUSTOM_Load>("TevloEngine.Resources::Load");
    auto type = [](ScriptingClassPtr klass) { return ScriptingClassToSystemType(klass); };
    const CommonScriptingClasses& common = GetTestMonoManager().GetCommonClasses();
    ScriptingObjectPtr textWrapper = ObjectToScriptingObject(text);
    // Both assets are engine objects, so the type does not choose between them; the text asset,
    // which was added first, is answered.
    EXPECT_EQ(load(S("SHARED/path"), type(common.engineObject)), textWrapper);
    EXPECT_EQ(load(S("shared/path"), type(GetTestClass("TevloEngine", "TextAsset"))), textWrapper);
    // A component type at a game object's path answers its component.
    EXPECT_EQ(load(S("shared/path"), type(GetTestClass("TevloEngine", "Transform"))), ObjectToScriptingObject(prefab.QueryTransform()));
    // Neither the text asset nor a component of the prefab is a MonoBehaviour, so a path that
    // exists can still give null.
    EXPECT_EQ(load(S("shared/path"), type(common.monoBehaviour)), nullptr);
    // A key has to match as a whole; the beginning of one is not enough.
    EXPECT_EQ(load(S("shared/pat"), type(common.engineObject)), nullptr);
    for (const char* path : {"../outside", "/rooted", "C:drive", "a/../b", "LEVEL..1", "\\back"})
        EXPECT_EQ(load(S(path), type(common.engineObject)), textWrapper) << path;
    // Looks like one of the added keys but was never added, which shows that the matches above
    // come from the table and not from the form of the path.
    EXPECT_EQ(load(S("../elsewhere"), type(common.engineObject)), nullptr);
    EXPECT_EQ(RaisedBy([&] { load(S("shared/path"), nullptr); }), "System.NullReferenceException: (null)");

    // The empty text asset has no bytes.
    auto* bytes = static_cast<ScriptArrayOf<uint8_t>*>(static_cast<TE::TextAsset*>(textWrapper)->get_bytes());
    EXPECT_EQ(ScriptArrayLength(bytes), 0u);

    // The old manager goes back into its slot before the test's own one is destroyed, so the table
    // never points to a destroyed object.
    GetManagerTable().SetManager(kResourceManagerSlot, inForce);
    DestroyGameObjectHierarchy(prefab);
    Object::DestroyImmediate(text);
    Object::DestroyImmediate(resources);
}

// The default skin is a MonoBehaviour on the engine side, as is every script
// object: only its script class tells it from another script's object.
TEST(ScriptApiResources, BuiltinResourcesAnswerOnlyForTheirOwnScriptClass)
{
    // The folder is made under TEVLO_TEST_TMP, or under /tmp when that is not set. The process ID
    // in its name keeps test runs at the same time apart, and a folder left under the same name is
    // deleted first.
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = std::string(root != nullptr ? root : "/tmp") + "/core-builtins-" + std::to_string(::getpid());
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    {
        DataFolderBuilder builder;
        ASSERT_NE(AddDefaultSkinData(builder), nullptr);
        ASSERT_TRUE(builder.WriteFolder(folder + "/Library"));
    }
    // Later tests find the table as it was: rows naming this test's objects
    // would report each lookup once the objects are gone.
    const BuiltinResourceManager saved = GetBuiltinResourceManager();
    // The data was written to "Library" below this folder, so the base directory has to be set
    // before the resources are initialized and looked up by relative path.
    SetBaseDirectoryForRelativePaths(folder);
    CreatePersistentManager();
    GetBuiltinResourceManager().InitializeResources();

    // Invoked as a script method with two parameters, a type and a path, so the type check is
    // tested as scripts meet it.
    const ScriptMethod* get = ScriptClassFindMethod(GetTestClass("TevloEngine", "Resources"), "GetBuiltinResource", 2, 0);
    ASSERT_NE(get, nullptr);
    auto call = [&](ScriptClass* type) {
        void* args[] = {ScriptClassGetTypeObject(type), S("GameSkin/GameSkin.guiskin")};
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(get, nullptr, args, &exception);
        EXPECT_EQ(exception, nullptr);
        return result;
    };
    ScriptClass* skinClass = GetTestClass("TevloEngine", "GUISkin");
    ScriptObject* skin = call(skinClass);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(ScriptObjectGetClass(skin), skinClass);
    // A base class is enough for a match, and the answer is the same script object as before, not
    // a second one for the same skin.
    EXPECT_EQ(call(GetTestClass("TevloEngine", "ScriptableObject")), skin) << "a base class of the skin's";
    EXPECT_EQ(call(Of("NotASkin")), nullptr) << "another script object class";
    EXPECT_EQ(call(Of("WithoutRecords")), nullptr) << "a script behaviour class";

    // The IDs are gathered first and the objects destroyed afterwards, so the set of objects does
    // not change while it is being searched. Each ID is looked up again because an earlier destroy
    // may have removed its object.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(0, &ids, false);
    for (int id : ids)
        if (Object* o = Object::FindObjectByInstanceID(id); o != nullptr && o->IsPersistent())
            Object::DestroyImmediate(o);
    // Comes after the loaded objects are destroyed and before the folder is deleted, so nothing
    // still refers to the files when they go.
    DestroyPersistentManager();
    GetBuiltinResourceManager() = saved;
    ResetBaseDirectoryForRelativePaths();
    DeleteFileOrDirectory(folder);
}

namespace
{
// An operation that is finished from the start; the test uses it for its reference count alone.
struct CountedOperation : AsyncOperation
{
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};
} // namespace

TEST(ScriptApiRequests, DestroyingAnOperationReleasesItsReferenceOnce)
{
    auto* operation = new CountedOperation();
    // The second reference is the one the wrapper will give up. The first stays with the test, so
    // the object is still there to be asked for its count.
    operation->Retain();
    auto* wrapper = New<TE::AsyncOperation>();
    wrapper->m_Ptr = operation;
    wrapper->InternalDestroy();
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // Clearing the pointer is what keeps the release from happening twice: a second
    // InternalDestroy raises, and Finalize finds nothing to release. The count stays at 1 through
    // both.
    EXPECT_EQ(wrapper->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { wrapper->InternalDestroy(); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { wrapper->Finalize(); }), "");
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // Gives back the reference that came with new, which was the last one.
    operation->Release();
}

TEST(ScriptApiRequests, EventsReadTheInputQueue)
{
    auto* holder = New<EventHolder>();
    auto init = DeclaredCall<&TE::Event_CUSTOM_Init>("TevloEngine.Event::Init");
    auto pop = DeclaredCall<&TE::Event_CUSTOM_PopEvent>("TevloEngine.Event::PopEvent");
    auto rawType = DeclaredCall<&TE::Event_CUSTOM_get_rawType>("TevloEngine.Event::get_rawType");
    auto command = DeclaredCall<&TE::Event_CUSTOM_get_commandName>("TevloEngine.Event::get_commandName");
    auto cleanup = DeclaredCall<&TE::Event_CUSTOM_Cleanup>("TevloEngine.Event::Cleanup");
    init(holder);
    // A new event has the type kIgnore until something is read into it.
    EXPECT_EQ(int(rawType(holder)), int(InputEvent::kIgnore));
    EXPECT_EQ(ScriptingStringToCoreString(command(holder)), "");

    // There may be no queue in this run. The block is then skipped, and the pop after it still has
    // to answer false.
    if (InputEventQueue* queue = GetInputEventQueue())
    {
        // Removes events left by earlier tests, so that the pop below gets the one added here.
        queue->Clear();
        InputEvent event;
        event.type = InputEvent::kMouseDown;
        event.mousePosition = Vector2f(3, 4);
        event.keyCode = 13;
        event.character = 'x';
        event.SetCommandName("Copy");
        queue->Add(event);
        // Popping copies the event into the holder, so its type, position, key, character and
        // command can be read from there afterwards.
        EXPECT_TRUE(pop(holder));
        EXPECT_EQ(int(rawType(holder)), int(InputEvent::kMouseDown));
        // The GUI state filters the type: no clip holds the mouse outside
        // OnGUI, so the press reads as ignored while the raw type keeps it.
        auto type = DeclaredCall<&TE::Event_CUSTOM_get_type>("TevloEngine.Event::get_type");
        EXPECT_EQ(int(type(holder)), int(InputEvent::kIgnore));
        auto setNative = DeclaredCall<&TE::Event_CUSTOM_Internal_SetNativeEvent>("TevloEngine.Event::Internal_SetNativeEvent");
        LogCapture quiet;
        setNative(GetScriptingPointerField(holder));
        // Takes the holder's event out of use again before Cleanup releases it further down.
        setNative(nullptr);
        EXPECT_EQ(quiet.Count(), 0u);
        Vector2f position;
        DeclaredCall<&TE::Event_CUSTOM_Internal_GetMousePosition>("TevloEngine.Event::Internal_GetMousePosition")(holder, &position);
        EXPECT_EQ(position.x, 3.0f);
        EXPECT_EQ(int(DeclaredCall<&TE::Event_CUSTOM_get_keyCode>("TevloEngine.Event::get_keyCode")(holder)), 13);
        // Both sides are brought to 16 bits, so the character types of the script side and of the
        // test can be compared.
        EXPECT_EQ(uint16_t(DeclaredCall<&TE::Event_CUSTOM_get_character>("TevloEngine.Event::get_character")(holder)), uint16_t('x'));
        EXPECT_EQ(ScriptingStringToCoreString(command(holder)), "Copy");
    }
    // The single event has been taken, or there was no queue at all, so there is nothing left to
    // read.
    EXPECT_FALSE(pop(holder));
    cleanup(holder);
    // A second Cleanup has to pass without an exception, unlike the reading calls after it, which
    // raise because the native event is gone.
    cleanup(holder);
    EXPECT_EQ(RaisedBy([&] { rawType(holder); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { DeclaredCall<&TE::Event_CUSTOM_get_type>("TevloEngine.Event::get_type")(holder); }),
        "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { pop(holder); }), "System.NullReferenceException: GetRef");
}

TEST(ScriptApiRegistration, ResourceBundleAndSystemCallsAreBound)
{
    // The functions are fetched but not called: this block tests that each name is registered.
    DeclaredCall<&TE::Resources_CUSTOM_Load>("TevloEngine.Resources::Load");
    DeclaredCall<&TE::Resources_CUSTOM_GetBuiltinResource>("TevloEngine.Resources::GetBuiltinResource");
    DeclaredCall<&TE::SystemInfo_CUSTOM_get_operatingSystem>("TevloEngine.SystemInfo::get_operatingSystem");
    DeclaredCall<&TE::AssetBundle_CUSTOM_Load>("TevloEngine.AssetBundle::Load");
    DeclaredCall<&TE::QualitySettings_CUSTOM_get_vSyncCount>("TevloEngine.QualitySettings::get_vSyncCount");
    DeclaredCall<&TE::AsyncOperation_CUSTOM_InternalDestroy>("TevloEngine.AsyncOperation::InternalDestroy");
    DeclaredCall<&TE::Event_CUSTOM_get_modifiers>("TevloEngine.Event::get_modifiers");
    // Registered by the bridge's binding files before this work.
    for (const char* name : {"TevloEngine.Coroutine::ReleaseCoroutine", "TevloEngine.ScriptableObject::Internal_CreateScriptableObject",
             "TevloEngine.ScriptableObject::CreateInstance", "TevloEngine.ScriptableObject::CreateInstanceFromType",
             "TevloEngine.LayerMask::LayerToName", "TevloEngine.LayerMask::NameToLayer"})
        EXPECT_NE(ScriptLookupInternalCall(name), nullptr) << name;
    // The type is a valid one, so the exception is about the path alone.
    EXPECT_EQ(RaisedBy([] { DeclaredCall<&TE::Resources_CUSTOM_GetBuiltinResource>("TevloEngine.Resources::GetBuiltinResource")(
                  ScriptingClassToSystemType(GetTestClass("TevloEngine", "TextAsset")), ScriptingStringNew("")); }),
        "System.ArgumentException: Invalid path");
    // The device's system name and version, the text the hardware report
    // sends too.
    EXPECT_EQ(ScriptingStringToCoreString(TE::SystemInfo_CUSTOM_get_operatingSystem()), GetDeviceSystemName() + " " + GetDeviceSystemVersion());
    // As a script reads it, through the class's slot.
    EXPECT_EQ(ScriptingStringToCoreString(TE::SystemInfo::get_operatingSystem()),
        ScriptingStringToCoreString(TE::SystemInfo_CUSTOM_get_operatingSystem()));
}
