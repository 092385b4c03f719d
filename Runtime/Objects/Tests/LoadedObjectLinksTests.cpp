/*
 * Checks the repair of links between freshly loaded game objects, components and transforms. Each
 * test builds objects by hand, puts them in an awake queue, runs the repair on that queue and
 * compares the links and the log with what it expects. The table test feeds one kind of damage per
 * case and then also wakes and destroys the objects, while the other two tests make sure that
 * sound links are left alone and nothing is logged. Since a repair may destroy objects, anything
 * that might be gone is looked up by instance ID and not through its pointer.
 */
#include "Runtime/Objects/LoadedObjectLinks.h"
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
// Objects as a damaged file leaves them after reading: linked by hand, not
// awoken, all in the awake queue.
struct Loaded
{
    // Raw pointers in creation order, used to fill the queue. After the repair some may point to
    // destroyed objects, so they must not be followed from then on.
    std::vector<Object*> objects;

    // The class ID decides what is created and T only types the pointer, so the two must agree; T
    // may be a base class, as in MakeRecorder.
    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        objects.push_back(object);
        return object;
    }
    GameObject* MakeGameObject() { return Make<GameObject>(GameObject::kClassID); }
    // A null owner gives a transform that no game object lists, which is the starting point for
    // the stray component cases.
    Transform* MakeTransform(GameObject* owner)
    {
        Transform* t = Make<Transform>(Transform::kClassID);
        if (owner != nullptr)
            owner->AppendComponentNoNotify(*t);
        return t;
    }
    Component* MakeRecorder(GameObject* owner)
    {
        Component* c = Make<Component>(kTestRecorderClassID);
        if (owner != nullptr)
            owner->AppendComponentNoNotify(*c);
        return c;
    }
};

// Sets both ends of the link and checks nothing, which is what lets a case build a loop. Cases
// that need a one-sided link write to the child list or the parent reference directly.
void Link(Transform* parent, Transform* child)
{
    child->GetParentRef() = parent;
    parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
}

// One row of the table. Calling make builds the damage and returns the check, which holds copies
// of the pointers and IDs it needs because the locals of make are gone by then.
struct LinkCase
{
    const char* name;
    // Makes the broken objects; the check runs after the repair.
    std::function<std::function<void()>(Loaded&)> make;
    // Text that must appear in the captured log; it may be just a part of the line.
    const char* logged;
};

// Each repair rule: the broken objects, the line the repair logs, and the
// state it leaves. Every case then wakes the queue and destroys what is left
// the way an unload does, which must find every link whole.
TEST(LoadedObjectLinks, EachRepairLeavesAWholeSceneThatWakesAndDestroys)
{
    // Must come before any object is produced, as the classes used here have to be registered
    // first.
    EnsureObjectModelInitialized();
    const LinkCase cases[] = {
        {"a component whose game object does not list it is destroyed",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                l.MakeTransform(a);
                Component* unlisted = l.MakeRecorder(nullptr);
                // Sets only the component's side: it names the game object, but the game object's
                // list does not hold it.
                unlisted->SetGameObjectInternal(a);
                // Taken now because the component is expected to be gone when the check runs, and
                // its pointer could not be used then.
                const int id = unlisted->GetInstanceID();
                return [=] {
                    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
                    EXPECT_EQ(a->GetComponentCount(), 1);
                };
            },
            "A loaded component (TestRecorder) names a game object that does not list it; the component was destroyed"},
        {"a component without any game object is destroyed",
            [](Loaded& l) -> std::function<void()> {
                const int id = l.MakeRecorder(nullptr)->GetInstanceID();
                return [=] { EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr); };
            },
            "names a game object that does not list it; the component was destroyed"},
        {"a destroyed transform leaves its children as roots",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                GameObject* b = l.MakeGameObject();
                l.MakeTransform(a);
                Transform* tb = l.MakeTransform(b);
                Transform* stray = l.MakeTransform(nullptr);
                // The stray transform names a game object that does not list it, so it gets
                // destroyed while it is still the parent of tb. The check makes sure that tb is
                // not left with a link to it.
                stray->SetGameObjectInternal(a);
                Link(stray, tb);
                return [=] {
                    EXPECT_TRUE(tb->GetParentRef().IsNull());
                    EXPECT_EQ(a->GetComponentCount(), 1);
                };
            },
            "A loaded component (Transform) names a game object that does not list it"},
        {"entries naming another's component, nothing or no component are dropped",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                GameObject* b = l.MakeGameObject();
                Transform* ta = l.MakeTransform(a);
                l.MakeTransform(b);
                Component* theirs = l.MakeRecorder(b);
                // The recorder belongs to b and is listed there too, so a's entry must go without
                // harming b's.
                a->GetComponentContainerInternal().push_back({kTestRecorderClassID, ImmediatePtr<Component>(theirs)});
                ImmediatePtr<Component> nothing, notComponent;
                // An ID meant to match no object, so the entry leads nowhere.
                nothing.SetInstanceID(0x7ffffff0);
                // This ID does lead to an object, but to a game object, which cannot stand in a
                // component list.
                notComponent.SetInstanceID(b->GetInstanceID());
                a->GetComponentContainerInternal().push_back({kTestRecorderClassID, nothing});
                a->GetComponentContainerInternal().push_back({kTestRecorderClassID, notComponent});
                // A second entry for a's own transform. The list now has five entries: the real
                // transform, the recorder of b, the two bad IDs and this repeat; only the first
                // may stay.
                a->GetComponentContainerInternal().push_back({Transform::kClassID, ImmediatePtr<Component>(ta)});
                return [=] {
                    // A failed ASSERT leaves only this lambda, so the case still goes on to the
                    // waking and destroying steps.
                    ASSERT_EQ(a->GetComponentCount(), 1);
                    EXPECT_EQ(a->GetComponentPtrAtIndex(0), ta);
                    EXPECT_EQ(b->GetComponentCount(), 2);
                    EXPECT_EQ(theirs->GetGameObjectPtr(), b);
                };
            },
            "Failed to load component (TestRecorder)! Removing it!"},
        {"a component listed twice keeps its first entry",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                Transform* ta = l.MakeTransform(a);
                Component* c = l.MakeRecorder(a);
                // The list is now transform, recorder, recorder, and the check expects the first
                // two in that order.
                a->GetComponentContainerInternal().push_back({kTestRecorderClassID, ImmediatePtr<Component>(c)});
                return [=] {
                    ASSERT_EQ(a->GetComponentCount(), 2);
                    EXPECT_EQ(a->GetComponentPtrAtIndex(0), ta);
                    EXPECT_EQ(a->GetComponentPtrAtIndex(1), c);
                };
            },
            "Failed to load component (TestRecorder)! Removing it!"},
        {"a long child list keeps each child once, in its order",
            [](Loaded& l) -> std::function<void()> {
                Transform* parent = l.MakeTransform(l.MakeGameObject());
                std::vector<Transform*> children;
                // Forty proper children are followed by four repeats, 44 entries in all, with
                // child 3 present three times. The repeats cover an early, a middle and the last
                // child, and the check wants the first 40 entries back in creation order.
                for (int i = 0; i < 40; ++i)
                {
                    children.push_back(l.MakeTransform(l.MakeGameObject()));
                    Link(parent, children.back());
                }
                for (int again : {3, 30, 39, 3})
                    parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(children[size_t(again)]));
                return [=] {
                    ASSERT_EQ(parent->GetChildrenInternal().size(), children.size());
                    for (size_t i = 0; i < children.size(); ++i)
                        EXPECT_EQ(parent->GetChildrenInternal()[i].GetInstanceID(), children[i]->GetInstanceID()) << i;
                };
            },
            "A loaded transform lists a child that is not its own; the entry was removed"},
        {"a listed component without a game object is given this one",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                l.MakeTransform(a);
                Component* c = l.MakeRecorder(a);
                // Clears the back reference after the component was listed, so the list entry is
                // sound and only the component's side is broken. Here the component is kept,
                // unlike one that is not listed at all.
                c->SetGameObjectInternal(nullptr);
                return [=] { EXPECT_EQ(c->GetGameObjectPtr(), a); };
            },
            "Component (TestRecorder) has a broken GameObject reference. Fixing!"},
        {"a game object without a transform gets one, first",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                // The recorder starts at index 0. The added transform has to take that place and
                // push the recorder to index 1.
                Component* c = l.MakeRecorder(a);
                return [=] {
                    ASSERT_EQ(a->GetComponentCount(), 2);
                    EXPECT_NE(a->QueryTransform(), nullptr);
                    EXPECT_EQ(a->GetComponentPtrAtIndex(0), a->QueryTransform());
                    EXPECT_EQ(a->GetComponentPtrAtIndex(1), c);
                };
            },
            "Transform component could not be found on game object. Adding one!"},
        {"a parent loop loses one link and the lists follow the parents",
            [](Loaded& l) -> std::function<void()> {
                Transform* ta = l.MakeTransform(l.MakeGameObject());
                Transform* tb = l.MakeTransform(l.MakeGameObject());
                Link(ta, tb);
                // Each transform is now both parent and child of the other. Which link gets cut is
                // left open, so the check first finds out which one became the root and then tests
                // the pair from there.
                Link(tb, ta);
                return [=] {
                    const bool aIsRoot = ta->GetParentRef().IsNull();
                    Transform* root = aIsRoot ? ta : tb;
                    Transform* child = aIsRoot ? tb : ta;
                    EXPECT_EQ(child->GetParentRef().GetInstanceID(), root->GetInstanceID());
                    // The child list has to follow the cut: the root still lists its child, while
                    // the child no longer lists the root.
                    ASSERT_EQ(root->GetChildrenInternal().size(), 1u);
                    EXPECT_TRUE(child->GetChildrenInternal().empty());
                };
            },
            "A loaded transform is its own ancestor; its parent link was removed"},
        {"a child list keeps only children that name the parent",
            [](Loaded& l) -> std::function<void()> {
                Transform* parent = l.MakeTransform(l.MakeGameObject());
                Transform* other = l.MakeTransform(l.MakeGameObject());
                Transform* child = l.MakeTransform(l.MakeGameObject());
                // The child's parent is other, so the entry added to parent below contradicts the
                // child's own reference, and that reference decides.
                Link(other, child);
                parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
                // A transform listed as its own child; its parent reference is null, so it does
                // not name itself as parent.
                parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(parent));
                ImmediatePtr<Transform> notTransform;
                // The ID of a game object, so the entry finds an object of the wrong type.
                notTransform.SetInstanceID(parent->GetGameObjectPtr()->GetInstanceID());
                parent->GetChildrenInternal().push_back(notTransform);
                return [=] {
                    EXPECT_TRUE(parent->GetChildrenInternal().empty());
                    ASSERT_EQ(other->GetChildrenInternal().size(), 1u);
                    EXPECT_EQ(child->GetParent(), other);
                };
            },
            "A loaded transform lists a child that is not its own; the entry was removed"},
        {"a parent that is no transform is no parent",
            [](Loaded& l) -> std::function<void()> {
                GameObject* a = l.MakeGameObject();
                Transform* t = l.MakeTransform(a);
                // Only the parent reference is damaged: it holds the ID of the transform's own
                // game object, which exists but is not a transform.
                t->GetParentRef().SetInstanceID(a->GetInstanceID());
                return [=] { EXPECT_TRUE(t->GetParentRef().IsNull()); };
            },
            "A loaded transform names a parent that is not a loaded transform; its parent link was removed"},
    };
    // Every case gets its own objects, queue and log capture, so no damage carries over into the
    // next one.
    for (const LinkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        std::function<void()> check = c.make(loaded);
        LoadedObjectAwakeQueue queue(kMemTempAlloc);
        // By ID from here on: the repair destroys some of the objects.
        std::vector<int> ids;
        // All objects go into the queue, damaged or not, because the repair is given nothing but
        // the queue.
        for (Object* object : loaded.objects)
        {
            queue.Add(*object);
            ids.push_back(object->GetInstanceID());
        }
        // Starts after the objects are built, so that the text searched below comes from the
        // repair and not from the setup.
        LogCapture log;
        RepairLoadedObjectLinks(queue);
        EXPECT_TRUE(log.Contains(c.logged)) << log.AllText();
        // Runs before the wake-up, so it sees exactly what the repair left behind.
        check();
        queue.AwakeAll(kDidLoadFromDisk);

        // Destroys only game objects that have no transform or whose transform has no parent; the
        // rest are expected to go with their root. Components, and IDs whose object is already
        // gone, give a null cast and are skipped.
        for (size_t i = 0; i < ids.size(); ++i)
        {
            auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(ids[i]));
            if (go != nullptr && (go->QueryTransform() == nullptr || go->QueryTransform()->GetParent() == nullptr))
                DestroyGameObjectHierarchy(*go);
        }
        // Covers the objects the repair destroyed as well as those destroyed just now. An object
        // that survives points to a link that was still broken, since the hierarchy walk did not
        // reach it.
        for (int id : ids)
            EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr) << "left after the unload: " << id;
    }
}

// A scene without faults keeps every link and logs nothing.
TEST(LoadedObjectLinks, SoundLinksStayAsTheyAre)
{
    EnsureObjectModelInitialized();
    Loaded l;
    GameObject* a = l.MakeGameObject();
    GameObject* b = l.MakeGameObject();
    Transform* ta = l.MakeTransform(a);
    Transform* tb = l.MakeTransform(b);
    Component* recorder = l.MakeRecorder(b);
    // Parent and child name each other and each component is listed by its owner, so no repair
    // rule applies.
    Link(ta, tb);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : l.objects)
        queue.Add(*object);
    LogCapture log;
    RepairLoadedObjectLinks(queue);
    // An empty log shows that no rule fired; the checks after it show that nothing was changed
    // silently.
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    EXPECT_EQ(tb->GetParent(), ta);
    ASSERT_EQ(ta->GetChildrenInternal().size(), 1u);
    EXPECT_EQ(b->GetComponentCount(), 2);
    EXPECT_EQ(recorder->GetGameObjectPtr(), b);
    // Read before the destroy call, after which the recorder must not be used.
    const int recorderID = recorder->GetInstanceID();
    DestroyGameObjectHierarchy(*a);
    EXPECT_EQ(Object::FindObjectByInstanceID(recorderID), nullptr) << "the child's components go with the root";
}

// A loaded transform under a deep hierarchy that was already alive keeps its
// parent: the loop check walks the whole chain above it without finding one.
TEST(LoadedObjectLinks, DeepLiveParentChainIsNoLoop)
{
    EnsureObjectModelInitialized();
    // These objects are kept apart from l because they never enter the queue; they stand for a
    // hierarchy that was there before the load.
    Loaded live;
    Transform* root = live.MakeTransform(live.MakeGameObject());
    Transform* deepest = root;
    // Together with the root this makes 61 transforms above the loaded one, a chain far longer
    // than the set of loaded objects.
    for (int i = 0; i < 60; ++i)
    {
        Transform* next = live.MakeTransform(live.MakeGameObject());
        Link(deepest, next);
        deepest = next;
    }
    Loaded l;
    GameObject* a = l.MakeGameObject();
    Transform* ta = l.MakeTransform(a);
    // Joins the loaded transform to the live chain at both ends, so the only thing left to judge
    // is the length of the chain.
    Link(deepest, ta);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    // Only the loaded game object and its transform are queued, so the walk upwards leaves the
    // queued objects at its first step.
    for (Object* object : l.objects)
        queue.Add(*object);
    LogCapture log;
    RepairLoadedObjectLinks(queue);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    // The link must survive, and the far end of the chain must still be a root.
    EXPECT_EQ(ta->GetParent(), deepest);
    EXPECT_EQ(root->GetParent(), nullptr);
    const int id = a->GetInstanceID();
    // Destroying the live root has to reach through all the levels down to the loaded object,
    // which shows that the child lists are whole too.
    DestroyGameObjectHierarchy(*root->GetGameObjectPtr());
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
}
}
