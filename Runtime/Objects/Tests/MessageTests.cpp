/*
 * Checks how the message dispatcher numbers descriptors, accepts or drops callbacks and answers
 * for a catch-all callback. Indexing writes the index into each descriptor's messageID, and the
 * k-prefixed descriptors are globals shared with the engine's dispatcher. A local dispatcher here
 * therefore indexes the full registered list, which yields the same numbers again, or the test
 * puts the changed number back at its end. Callbacks are registered after indexing and before
 * Initialize.
 */
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
class MessageTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

void Noop(Object*, int, MessageData&) {}
}

TEST_F(MessageTest, DescriptorsAreIndexedByName)
{
    const auto& all = GetRegisteredMessageDescriptors();
    ASSERT_EQ(all.size(), size_t(kBuiltinMessageCount));
    EXPECT_EQ(kBuiltinMessageCount, 61);
    MessageDispatcher& d = GetMessageDispatcher();
    // One less than the descriptor count, because kOnDestroyedComponent gets no index and stays at
    // -1: 61 descriptors give indices 0 to 59.
    EXPECT_EQ(d.GetMessageCount(), 60);
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kOnDestroyedComponent.messageID, -1);
    // Strictly ascending strcmp order also rules out two equal names, so a lookup by name has a
    // single answer.
    for (int i = 0; i + 1 < d.GetMessageCount(); ++i)
        EXPECT_LT(std::strcmp(d.MessageIDToName(i), d.MessageIDToName(i + 1)), 0);
    for (const MessageDescriptor* m : all)
    {
        if (m == &kOnDestroyedComponent)
            continue;
        ASSERT_GE(m->messageID, 0) << m->name;
        EXPECT_STREQ(d.MessageIDToName(m->messageID), m->name);
        EXPECT_EQ(d.MessageIDToParameter(m->messageID), m->parameterClassID);
        EXPECT_EQ(d.MessageNameToIndex(m->name), m->messageID);
    }
    EXPECT_EQ(kOnTransformChanged.parameterClassID, kMessageParameterInt);
    EXPECT_STREQ(kOnPlayerConnected.scriptParameterName, "NetworkPlayer");
    EXPECT_EQ(kOnWillRenderObject.options, 5);
}

TEST_F(MessageTest, DeclaredParameterMustMatchTheMessage)
{
    MessageDispatcher d;
    d.IndexMessageDescriptors(GetRegisteredMessageDescriptors());
    d.RegisterMessageCallback(33, kOnTransformChanged, Noop, 0);                     // nothing declared
    d.RegisterMessageCallback(108, kOnTransformChanged, Noop, kMessageParameterBool); // mismatch
    d.RegisterMessageCallback(25, kOnTransformChanged, Noop, kMessageParameterInt);
    // Created after the registrations, so the text it finds must come from Initialize, where the
    // declared type is compared. Declaring 0 is accepted, so class 33 keeps its callback while
    // class 108 loses its own.
    LogCapture log;
    d.Initialize();
    EXPECT_TRUE(d.HasMessageCallback(33, kOnTransformChanged.messageID));
    EXPECT_FALSE(d.HasMessageCallback(108, kOnTransformChanged.messageID));
    EXPECT_TRUE(d.HasMessageCallback(23, kOnTransformChanged.messageID)); // MeshRenderer through Renderer
    EXPECT_FALSE(d.HasMessageCallback(4, kOnTransformChanged.messageID));
    EXPECT_TRUE(log.Contains("The message: OnTransformChanged in the class with classID: 108 uses a parameter type that is different from the message's parameter type: 100001 != 100000."));
}

TEST_F(MessageTest, CatchAllConsultsItsTestForScriptMessagesOnly)
{
    MessageDispatcher d;
    d.IndexMessageDescriptors(GetRegisteredMessageDescriptors());
    // The test function accepts OnBecameVisible alone. HasMessageCallback does not depend on its
    // answer and reports OnLevelWasLoaded too; CanHandle does, and turns that message down.
    d.RegisterAllMessagesCallback(114, Noop, [](Object*, int index) { return index == kOnBecameVisible.messageID; });
    d.Initialize();
    EXPECT_TRUE(d.HasMessageCallback(114, kOnBecameVisible.messageID));
    EXPECT_TRUE(d.HasMessageCallback(114, kOnLevelWasLoaded.messageID));
    EXPECT_FALSE(d.HasMessageCallback(114, kOnLayersChanged.messageID)); // option 1 clear
    EXPECT_TRUE(d.CanHandle(nullptr, 114, kOnBecameVisible.messageID));
    EXPECT_FALSE(d.CanHandle(nullptr, 114, kOnLevelWasLoaded.messageID));
}

TEST_F(MessageTest, ConflictingDefinitionsKeepTheFirst)
{
    // Copies do not join the global list.
    MessageDescriptor first = kOnLevelWasLoaded;
    first.name = "TestConflict";
    MessageDescriptor second = first;
    second.options = 0;
    second.parameterClassID = kMessageParameterBool;
    // Both conflicting entries get one index and the earlier one decides its parameter, so Int
    // stays although second says Bool. Indexing this short list also sets
    // kOnLayersChanged.messageID to 0, since its name sorts before TestConflict.
    std::vector<MessageDescriptor*> list{&first, &second, &kOnLayersChanged};
    MessageDispatcher d;
    LogCapture log;
    d.IndexMessageDescriptors(list);
    EXPECT_EQ(d.GetMessageCount(), 2);
    EXPECT_EQ(first.messageID, second.messageID);
    EXPECT_EQ(d.MessageIDToParameter(first.messageID), kMessageParameterInt);
    EXPECT_TRUE(log.Contains("There are conflicting definitions of the message: TestConflict. The parameter of one message has to be the same across all definitions of that message."));
    EXPECT_TRUE(log.Contains("There are conflicting options of the message: TestConflict"));
    // The engine's indices are written back by the engine's dispatcher only.
    kOnLayersChanged.messageID = GetMessageDispatcher().MessageNameToIndex("OnLayersChanged");
}
