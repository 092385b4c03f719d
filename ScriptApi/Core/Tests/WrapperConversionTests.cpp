/*
 * Checks the link between script wrappers and engine objects in both directions. A wrapper holds
 * an instance ID and a cached native pointer: a cast uses the pointer if there is one and
 * otherwise looks the object up by ID, which may load it through the persistent object hooks.
 * Destroying the object clears the pointer but leaves the ID. The later tests cover class IDs,
 * tracked records, result lists filled in place and the thread table. Hooks and thread table are
 * shared by the whole process, so a test that changes them has to restore them.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
// RaisedBy joins type name, colon and message, so an empty message leaves the trailing space.
const char* const kNullReference = "System.NullReferenceException: ";

// Sets both fields by hand without telling the engine object, so a test can build pairs that
// normal binding would not give, such as a valid ID with no cached pointer.
ScriptingObjectPtr NewWrapper(ScriptingClassPtr klass, int instanceID, void* cachedPtr)
{
    ScriptingObjectPtr w = ScriptingObjectNew(klass);
    SetInstanceIDOnScriptingObject(w, instanceID);
    SetCachedPtrOnScriptingObject(w, cachedPtr);
    return w;
}

// Looks in the engine's namespace; script classes such as Game.Player go through GetTestClass
// directly.
ScriptingClassPtr ManagedClass(const char* name) { return GetTestClass("TevloEngine", name); }
} // namespace

TEST(WrapperConversion, SelfCastRefusesEveryUnusableWrapperWithAnEmptyNullReference)
{
    GameObject& go = CreateGameObject("Caster", "Transform", nullptr);
    Transform* transform = go.QueryTransform();
    GameObject& doomed = CreateGameObject("Doomed", "Transform", nullptr);
    // Read now because the reference is dead after the next call. The ID then stands for an object
    // that once existed.
    int doomedID = doomed.GetInstanceID();
    Object::DestroyImmediate(&doomed);

    ScriptingClassPtr objectClass = ManagedClass("Object");
    struct Case
    {
        const char* what;
        ScriptingObjectPtr wrapper;
        bool asTransformOK;
    };
    const Case cases[] = {
        {"null", nullptr, false},
        {"unbound", NewWrapper(objectClass, 0, nullptr), false},
        {"destroyed", NewWrapper(objectClass, doomedID, nullptr), false},
        // The cached pointer is a game object: asked for as a Transform it is
        // refused on the fast path, never handed out mistyped.
        {"wrong class, cached", NewWrapper(objectClass, go.GetInstanceID(), &go), false},
        {"wrong class, by ID", NewWrapper(objectClass, go.GetInstanceID(), nullptr), false},
        {"right class, cached", NewWrapper(objectClass, transform->GetInstanceID(), transform), true},
        {"right class, by ID", NewWrapper(objectClass, transform->GetInstanceID(), nullptr), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform* cast = nullptr;
        // When the cast raises, the assignment does not happen and cast stays null. The reference
        // form has to raise because it cannot express "no object"; the OrNull form returns null
        // for the same wrapper.
        std::string raised = RaisedBy([&] { cast = &ScriptingObjectToObject<Transform>(c.wrapper); });
        EXPECT_EQ(ScriptingObjectToObjectOrNull<Transform>(c.wrapper), c.asTransformOK ? transform : nullptr);
        if (c.asTransformOK)
        {
            EXPECT_EQ(raised, "");
            EXPECT_EQ(cast, transform);
        }
        else
            EXPECT_EQ(raised, kNullReference);
    }
    // Any engine object is accepted as an Object.
    EXPECT_EQ(ScriptingObjectToObjectOrNull<Object>(cases[3].wrapper), &go);
    Object::DestroyImmediate(transform);
    Object::DestroyImmediate(&go);
}

TEST(WrapperConversion, OneWrapperPerObjectAndDestructionClearsItsPointer)
{
    GameObject& go = CreateGameObject("Wrapped", "Transform", nullptr);
    ScriptingObjectPtr first = ObjectToScriptingObject(&go);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(first), ManagedClass("GameObject"));
    // The same wrapper must come back each time, or one object would appear to scripts as two
    // different references.
    EXPECT_EQ(ObjectToScriptingObject(&go), first);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(first), go.GetInstanceID());
    // A second wrapper offered later is dropped for the one the object holds.
    ScriptingObjectPtr late = ScriptingObjectNew(ManagedClass("GameObject"));
    // The caller has to go on with the returned wrapper: the late one stays unbound, as its null
    // pointer shows.
    EXPECT_EQ(ConnectScriptingWrapper(late, go), first);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(late), nullptr);

    // A Transform has its own managed class; an engine class without one
    // (ConstantForce) gets the class of its nearest base.
    ScriptingObjectPtr transformWrapper = ObjectToScriptingObject(go.QueryTransform());
    EXPECT_EQ(ScriptingObjectGetClass(transformWrapper), ManagedClass("Transform"));
    EXPECT_EQ(ClassIDToScriptingClass(75), ManagedClass("Behaviour"));
    EXPECT_EQ(ClassIDToScriptingClass(20), ManagedClass("Camera"));
    EXPECT_EQ(ClassIDToScriptingClass(114), ManagedClass("MonoBehaviour"));

    auto* managed = static_cast<TevloEngine::GameObject*>(first);
    // Kept for the check after destruction, when go can no longer be asked.
    int id = go.GetInstanceID();
    EXPECT_EQ(ScriptingStringToCoreString(managed->get_name()), "Wrapped");
    // The type part names the managed class: the namespace comes with it.
    EXPECT_EQ(ScriptingStringToCoreString(managed->ToString()), "Wrapped (TevloEngine.GameObject)");
    // A component has no name of its own here: it reports the name of its game object with its own
    // type.
    EXPECT_EQ(ScriptingStringToCoreString(static_cast<TevloEngine::Object*>(transformWrapper)->ToString()),
        "Wrapped (TevloEngine.Transform)");
    EXPECT_TRUE(TevloEngine::Object::op_Implicit(managed));

    // The transform goes first because it is reached through go, which the next call destroys.
    Object::DestroyImmediate(go.QueryTransform());
    Object::DestroyImmediate(&go);
    // The script object outlives the engine object. With its pointer cleared it acts as null in
    // comparisons and in the bool conversion, yet it still knows its ID.
    EXPECT_EQ(GetCachedPtrFromScriptingObject(first), nullptr);
    EXPECT_EQ(managed->GetInstanceID(), id);
    EXPECT_FALSE(TevloEngine::Object::op_Implicit(managed));
    EXPECT_TRUE(TevloEngine::Object::op_Equality(managed, nullptr));
    // The text is no engine object, so the outcome is the same as comparing the destroyed wrapper
    // with null.
    EXPECT_TRUE(managed->Equals(ScriptingStringNew("text")));
    // ToString is the lenient one and answers "null", while get_name needs the engine object and
    // raises.
    EXPECT_EQ(ScriptingStringToCoreString(managed->ToString()), "null");
    EXPECT_EQ(RaisedBy([&] { managed->get_name(); }), kNullReference);
    EXPECT_EQ(ObjectToScriptingObject(nullptr), nullptr);
    // ID 0 means no object, matching the unbound wrapper in the cast test.
    EXPECT_EQ(InstanceIDToScriptingObject(0), nullptr);
}

TEST(WrapperConversion, ScriptMadeGameObjectIsBoundByItsConstructor)
{
    auto* go = static_cast<TevloEngine::GameObject*>(ScriptingObjectNew(ManagedClass("GameObject")));
    // Until this call the wrapper has no engine object; the constructor makes one and binds the
    // two together.
    go->ConstructWithName(ScriptingStringNew("From script"));
    GameObject* native = ScriptingObjectToObjectOrNull<GameObject>(go);
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetName(), "From script");
    // The link must hold from the engine side as well: both the object and a lookup by ID lead
    // back to the wrapper the script already holds, not to a new one.
    EXPECT_EQ(native->GetManagedWrapper(), go);
    EXPECT_EQ(InstanceIDToScriptingObject(native->GetInstanceID()), go);
    // No Transform was asked for, yet a new game object has one, and its wrapper leads back to the
    // same game object wrapper.
    TevloEngine::Transform* transform = go->get_transform();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->get_gameObject(), go);
    EXPECT_EQ(transform->get_transform(), transform);

    auto* unnamed = static_cast<TevloEngine::GameObject*>(ScriptingObjectNew(ManagedClass("GameObject")));
    unnamed->Construct();
    EXPECT_EQ(ScriptingStringToCoreString(unnamed->get_name()), "New Game Object");
    unnamed->set_name(ScriptingStringNew("Renamed"));
    EXPECT_STREQ(ScriptingObjectToObject<GameObject>(unnamed).GetName(), "Renamed");
    EXPECT_FALSE(TevloEngine::Object::op_Equality(go, unnamed));

    for (TevloEngine::GameObject* g : {go, unnamed})
    {
        GameObject& n = ScriptingObjectToObject<GameObject>(g);
        Object::DestroyImmediate(n.QueryTransform());
        Object::DestroyImmediate(&n);
    }
    // Two destroyed objects compare equal, as two nulls do.
    EXPECT_TRUE(TevloEngine::Object::op_Equality(go, unnamed));
}

namespace
{
// A file object that is not in memory yet: the persistent manager loads it.
int g_FileObjectID = 0;
// Null until the hook has made the object; from then on it also stops a second load.
Object* g_FileObject = nullptr;
Object* ReadFileObject(int instanceID)
{
    // Answers for the one agreed ID and at most once, so a repeated load would show up as a failed
    // cast.
    if (instanceID != g_FileObjectID || g_FileObject != nullptr)
        return nullptr;
    // Made under the ID that was asked for, so the object matches the ID stored in the wrapper.
    g_FileObject = Object::Produce(Transform::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault);
    return g_FileObject;
}
} // namespace

TEST(WrapperConversion, SelfCastLoadsAFileObjectNotYetInMemory)
{
    // No live object may have this ID, or the cast would find that one and never reach the hook.
    g_FileObjectID = 2'000'002;
    PersistentObjectHooks hooks = GetPersistentObjectHooks();
    // A copy with a single entry replaced, so the other hooks keep working during the test.
    PersistentObjectHooks loading = hooks;
    loading.readObject = &ReadFileObject;
    SetPersistentObjectHooks(loading);
    ScriptingObjectPtr wrapper = NewWrapper(ManagedClass("Transform"), g_FileObjectID, nullptr);
    Transform* loaded = nullptr;
    EXPECT_EQ(RaisedBy([&] { loaded = &ScriptingObjectToObject<Transform>(wrapper); }), "");
    // Put back before the assertion below, which leaves the test on failure and would otherwise
    // keep the replaced hook in place for later tests.
    SetPersistentObjectHooks(hooks);
    ASSERT_NE(g_FileObject, nullptr);
    EXPECT_EQ(loaded, g_FileObject);
    Object::DestroyImmediate(g_FileObject);
}

TEST(WrapperConversion, ScriptComponentsMakeTheirOwnManagedInstance)
{
    Object* component = Object::Produce(114, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(component, nullptr);
    // For a game object this call makes a wrapper on demand. A script component gives null
    // instead, because its wrapper is the instance of the user's class and has to be connected
    // first.
    EXPECT_EQ(ObjectToScriptingObject(component), nullptr);
    ScriptingObjectPtr instance = ScriptingObjectNew(GetTestClass("Game", "Player"));
    EXPECT_EQ(ConnectScriptingWrapper(instance, *component), instance);
    EXPECT_EQ(ObjectToScriptingObject(component), instance);
    Object::DestroyImmediate(component);
}

TEST(WrapperConversion, ClassIDsOfScriptClasses)
{
    // This Camera has no namespace, so it is a script class that merely shares its name with the
    // engine's Camera. It must give 114 and not the engine's 20.
    EXPECT_EQ(GetClassIDForScriptingClass(GetTestClass("", "Camera")), 114);
    EXPECT_EQ(GetClassIDForScriptingClass(GetTestClass("Game", "Player")), 114);
    EXPECT_EQ(GetClassIDForScriptingClass(ManagedClass("ScriptableObject")), 114);
    EXPECT_EQ(GetClassIDForScriptingClass(ManagedClass("Transform")), 4);
    EXPECT_EQ(GetClassIDForScriptingClass(ManagedClass("Object")), 0);
    // A class unrelated to engine objects gives -1, which is distinct from 0, the valid ID of
    // Object.
    EXPECT_EQ(GetClassIDForScriptingClass(ScriptGetCorlib().stringClass), -1);
    // The manager's lookup is stricter: it knows the engine's own classes and gives -1 for a
    // script class, where the function above gives 114.
    EXPECT_EQ(GetTestMonoManager().ScriptingClassToClassID(ManagedClass("Transform")), 4);
    EXPECT_EQ(GetTestMonoManager().ScriptingClassToClassID(GetTestClass("", "Camera")), -1);
}

namespace
{
struct TrackedRecord : TrackedReferenceBase
{
    int value = 0;
};
} // namespace

TEST(WrapperConversion, TrackedReferenceGivesOneManagedObjectPerRecord)
{
    // The record lives on the stack, so it has to be released before the test ends, or the managed
    // object would keep a pointer to dead memory.
    TrackedRecord record;
    ScriptingClassPtr klass = ManagedClass("TrackedReference");
    EXPECT_EQ(TrackedReferenceToScriptingObject(nullptr, klass), nullptr);
    ScriptingObjectPtr first = TrackedReferenceToScriptingObject(&record, klass);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TrackedReferenceToScriptingObject(&record, klass), first);
    EXPECT_EQ(GetScriptingPointerField(first), &record);
    auto* tracked = static_cast<TevloEngine::TrackedReference*>(first);
    // Made by hand with no record behind it, so it differs from tracked until it is pointed at the
    // same one.
    auto* other = static_cast<TevloEngine::TrackedReference*>(ScriptingObjectNew(klass));
    EXPECT_FALSE(TevloEngine::TrackedReference::op_Equality(tracked, other));
    // Unlike a destroyed engine object, a tracked reference is not equal to an unrelated object.
    EXPECT_FALSE(tracked->Equals(ScriptingStringNew("text")));
    other->m_Ptr = &record;
    EXPECT_TRUE(tracked->Equals(other));
    // Equality follows the record and not the managed object, so the hash has to follow it too:
    // equal keys must have equal hashes.
    EXPECT_EQ(tracked->GetHashCode(), other->GetHashCode());
    ReleaseTrackedReference(&record);
    EXPECT_EQ(GetScriptingPointerField(first), nullptr);
    // A released handle equals null, as a null reference does.
    EXPECT_TRUE(TevloEngine::TrackedReference::op_Equality(tracked, nullptr));
    EXPECT_TRUE(TevloEngine::TrackedReference::op_Equality(nullptr, nullptr));
    // Without a text from the caller the message is GetRef; the next check passes its own text and
    // a null object.
    EXPECT_EQ(RaisedBy([&] { GetScriptingPointerFieldChecked(first); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { GetScriptingPointerFieldChecked(nullptr, "Animation Event is out of scope"); }),
        "System.NullReferenceException: Animation Event is out of scope");
}

namespace
{
// Gets the address of the slot to fill and its index, so slot 2 receives 20.
void CopyIndexTimesTen(void* element, int index, void*) { *static_cast<int32_t*>(element) = index * 10; }
} // namespace

TEST(WrapperConversion, ResultListsAreFilledInPlace)
{
    ScriptingClassPtr listClass = ScriptGetGenericListClass(ScriptGetCorlib().int32Class);
    auto* list = static_cast<ScriptListOf<int32_t>*>(ScriptingObjectNew(listClass));
    list->_items = ScriptArrayNew(ScriptGetCorlib().int32Class, 5);
    // The marker value shows later which slots the fill has written.
    for (int i = 0; i < 5; ++i)
        list->Items()->Data()[i] = -1;
    ScriptArray* reused = list->_items;
    // A fill must raise the version by one, here from 7 to 8, so that an enumeration already under
    // way can notice the change.
    list->_version = 7;
    // Three results fit into the five slots, so the array is kept and just the size shrinks to
    // match.
    FillScriptingList(list, 3, &CopyIndexTimesTen, nullptr);
    EXPECT_EQ(list->_items, reused);
    EXPECT_EQ(list->_size, 3);
    EXPECT_EQ(list->_version, 8);
    EXPECT_EQ(list->Items()->Data()[2], 20);
    EXPECT_EQ(list->Items()->Data()[3], -1); // beyond the count: kept

    // Eight results do not fit into five slots, so the list gets a new array of exactly eight.
    FillScriptingList(list, 8, &CopyIndexTimesTen, nullptr);
    EXPECT_NE(list->_items, reused);
    EXPECT_EQ(ScriptArrayLength(list->_items), 8u);
    EXPECT_EQ(list->Items()->Data()[7], 70);
    EXPECT_EQ(RaisedBy([] { FillScriptingList(nullptr, 1, &CopyIndexTimesTen, nullptr); }),
        "System.ArgumentException: The results list cannot be null");
}

TEST(WrapperConversion, ThreadAttachmentTableHoldsFourThreads)
{
    // The main thread counts as one of the four while it holds an entry.
    ASSERT_NE(AttachScriptingThread(), nullptr);
    // Attaching twice on one thread needs two detaches, and the third finds nothing to undo. The
    // main thread then holds no entry, which leaves all four places to the threads below.
    ASSERT_NE(AttachScriptingThread(), nullptr);
    EXPECT_TRUE(DetachScriptingThread());
    EXPECT_TRUE(DetachScriptingThread());
    EXPECT_FALSE(DetachScriptingThread());

    // One byte per thread: the threads detach at the same time, and the bits
    // of a std::vector<bool> share words, so their writes would race.
    std::vector<char> attached(5, 0);
    std::vector<char> detached(5, 0);
    std::vector<std::thread> threads;
    // Threads attach one after another and stay attached until all tried.
    std::atomic<int> turn{0};
    // Holds the attached threads back until all five have tried; a thread that left early would
    // free a place and let the fifth one in.
    std::atomic<bool> release{false};
    for (int i = 0; i < 5; ++i)
        threads.emplace_back([&, i] {
            // Waiting for its number fixes the order, so thread 4 is the one that is refused.
            // Without this the refused index would change from run to run.
            while (turn.load() != i)
                std::this_thread::yield();
            attached[size_t(i)] = AttachScriptingThread() != nullptr;
            // Passed on after the attach, so two threads do not attach at the same time.
            turn.store(i + 1);
            while (!release.load())
                std::this_thread::yield();
            // Detaching has to happen on the thread that attached. Thread 4 got no entry, so its
            // detach reports false.
            detached[size_t(i)] = DetachScriptingThread();
        });
    // The count reaches 5 once the last thread has made its attempt, whether or not it succeeded.
    while (turn.load() != 5)
        std::this_thread::yield();
    release.store(true);
    for (std::thread& t : threads)
        t.join();
    // Read after the joins, so every write by the threads is complete and visible here.
    EXPECT_EQ(attached, (std::vector<char>{1, 1, 1, 1, 0}));
    EXPECT_EQ(detached, (std::vector<char>{1, 1, 1, 1, 0}));
}

// A component of a class whose own code is not in the process is a stand-in
// of that class: a call made on its wrapper as that class finds no object
// (and raises the empty null reference), where it would take the stand-in for
// the class's code; as a plain component it is found.
TEST(WrapperConversion, AStandInIsNeverTakenForItsClassesCode)
{
    int standIn = -1;
    // Takes the first fitting class, since the condition on standIn ends the loop. It must derive
    // from class 2, the component class, but not from class 4, Transform, which the game object
    // already has, and it must not be abstract, or it could not be added.
    for (int id = 0; id < kClassCount && standIn < 0; ++id)
        if (IsStandInClass(id) && IsDerivedFrom(id, 2) && !IsDerivedFrom(id, 4) && !Object::IsClassAbstract(id))
            standIn = id;
    if (standIn < 0)
        GTEST_SKIP() << "every component class has its code in this process";
    GameObject& go = CreateGameObject("HoldsAStandIn", "Transform", nullptr);
    Component* component = AddComponentOfClassOrScript(go, standIn, nullptr, nullptr);
    ASSERT_NE(component, nullptr) << Object::ClassIDToString(standIn);
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(component);
    ASSERT_NE(wrapper, nullptr);
    // Both calls use the same wrapper and differ only in the class asked for, so the null comes
    // from that class and not from a broken link.
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, standIn), nullptr) << Object::ClassIDToString(standIn);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, 2), component);
    Object::DestroyImmediate(component);
    Object::DestroyImmediate(go.QueryTransform());
    Object::DestroyImmediate(&go);
}
