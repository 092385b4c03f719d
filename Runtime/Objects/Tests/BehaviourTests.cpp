#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include <gtest/gtest.h>

namespace
{
class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        ProbeEvents().clear();
    }
    void TearDown() override
    {
        for (auto& [go, id] : m_Objects)
            if (Object::FindObjectByInstanceID(id) == go)
                DestroyObjectChecked(go, false);
        ProbeEvents().clear();
    }
    ProbeBehaviour& Make(const char* name, int queueIndex, bool activate = true)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, false, 0, "Transform", "ProbeBehaviour", nullptr);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        ProbeBehaviour& b = *static_cast<ProbeBehaviour*>(go.QueryComponentExactType(kProbeBehaviourClassID));
        b.queueIndex = queueIndex;
        if (activate)
            go.Activate();
        return b;
    }
    std::vector<std::string> RunUpdate()
    {
        ProbeEvents().clear();
        GetBehaviourManager().Update();
        return ProbeEvents();
    }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};
}

TEST_F(BehaviourTest, PassesRunInQueueOrderWhateverTheRegistrationOrder)
{
    Make("late", 10);
    Make("early", -5);
    Make("force", -1);
    Make("zero", 0);
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"early:Update", "force:Update", "zero:Update", "late:Update"}));
    ProbeEvents().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"early:FixedUpdate", "force:FixedUpdate", "zero:FixedUpdate", "late:FixedUpdate",
                                 "early:LateUpdate", "force:LateUpdate", "zero:LateUpdate", "late:LateUpdate"}));
    // The order stays the same from pass to pass.
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"early:Update", "force:Update", "zero:Update", "late:Update"}));
}

TEST_F(BehaviourTest, ChangesDuringThePassTakeEffectSafely)
{
    ProbeBehaviour& a = Make("a", 0);
    ProbeBehaviour& b = Make("b", 0);
    ProbeBehaviour& c = Make("c", 0);
    ProbeBehaviour& d = Make("d", 0);
    Make("e", 0);
    ProbeBehaviour& late = Make("late", 5, false);
    late.GetGameObject().Activate();
    ProbeBehaviour& fresh = Make("fresh", 0, false);
    // First pass settles the pending lists.
    RunUpdate();

    a.onUpdate = [&] {
        b.SetEnabled(false);                                     // not yet run: skipped
        fresh.GetGameObject().Activate();                        // added: waits for the next pass
        DestroyObjectChecked(&d.GetGameObject(), false);         // destroyed before its turn
        c.SetEnabled(false);                                     // removed and added again:
        c.SetEnabled(true);                                      // not called again in this pass
        late.SetEnabled(false);
        late.SetEnabled(true);
    };
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"a:Update", "e:Update"}));
    a.onUpdate = nullptr;
    // Next pass: the re-added and new ones run after those already in their queue.
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"a:Update", "e:Update", "fresh:Update", "c:Update", "late:Update"}));
}

TEST_F(BehaviourTest, MovesBetweenQueuesAndDestroyingItselfDuringThePassTakeEffectNextPass)
{
    ProbeBehaviour& a = Make("a", 0);
    ProbeBehaviour& b = Make("b", 0);
    ProbeBehaviour& c = Make("c", 0);
    ProbeBehaviour& x = Make("x", 5);
    ProbeBehaviour& y = Make("y", 5);
    ProbeBehaviour& fresh = Make("fresh", 9, false);
    // Two passes, so that each pass walks behind one that ran the same queues.
    RunUpdate();
    RunUpdate();

    auto moveTo = [](ProbeBehaviour& behaviour, int queueIndex) {
        behaviour.queueIndex = queueIndex;
        behaviour.SetEnabled(false);
        behaviour.SetEnabled(true);
    };
    a.onUpdate = [&] {
        moveTo(c, 5);                                             // later in this queue: waits, then runs in its new one
        moveTo(x, -3);                                            // into a queue before this one, made now
        fresh.GetGameObject().Activate();                         // into a queue after this one, made now
    };
    b.onUpdate = [&] { DestroyObjectChecked(&b.GetGameObject(), false); };
    y.onUpdate = [&] { a.SetEnabled(false); };                   // already run in this pass
    EXPECT_EQ(RunUpdate(), (std::vector<std::string>{"a:Update", "b:Update", "y:Update"}));
    y.onUpdate = nullptr;
    a.onUpdate = nullptr;
    const std::vector<std::string> next{"x:Update", "y:Update", "c:Update", "fresh:Update"};
    EXPECT_EQ(RunUpdate(), next);
    EXPECT_EQ(RunUpdate(), next);
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActiveState)
{
    ProbeBehaviour& b = Make("idle", 0, false);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_FALSE(b.IsAddedToManager());
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_FALSE(b.IsAddedToManager());
    b.GetGameObject().Activate();
    EXPECT_TRUE(b.IsAddedToManager());
    EXPECT_EQ(RunUpdate(), std::vector<std::string>{"idle:Update"});

    // The same value again does nothing.
    b.SetEnabled(true);
    EXPECT_TRUE(b.IsAddedToManager());
    b.GetGameObject().SetActive(false);
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_TRUE(RunUpdate().empty());
}

// The enabled flag is stored after the component's fields: one byte, meta
// flags 0x101 (hidden as a field, shown as the check box), aligned after;
// a disabled behaviour reads back disabled.
TEST_F(BehaviourTest, EnabledFlagIsStoredAfterTheComponentFields)
{
    ProbeBehaviour& b = Make("stored", 0, false);
    TypeTree tree;
    TypeTreeTransfer typeTree(0, tree, &b, sizeof(ProbeBehaviour));
    typeTree.BeginField("Base", "ProbeBehaviour", &b, 0);
    b.Transfer(typeTree);
    typeTree.EndField();
    ASSERT_FALSE(tree.m_Children.empty());
    const TypeTree& enabled = tree.m_Children.back();
    EXPECT_EQ(enabled.m_Name, "m_Enabled");
    EXPECT_EQ(enabled.m_Type, "UInt8");
    EXPECT_EQ(enabled.m_ByteSize, 1);
    EXPECT_EQ(enabled.m_MetaFlag, 0x101u | kAlignBytesFlag);

    for (bool value : {false, true})
    {
        b.SetEnabledFlag(value);
        ByteVector bytes;
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        b.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
        ASSERT_EQ(bytes.size() % 4, 0u);
        EXPECT_EQ(bytes[bytes.size() - 4], value ? 1 : 0);

        b.SetEnabledFlag(!value);
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, bytes.size());
        b.Transfer(read);
        EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size());
        EXPECT_EQ(b.GetEnabled(), value);
    }
}
