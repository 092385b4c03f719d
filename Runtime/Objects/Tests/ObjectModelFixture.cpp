/*
 * Starts the object model for the test binary and gives tests recording handlers, a recording
 * component and helpers to build and destroy objects. Test files queue their own classes and
 * handlers during static initialisation, and the first EnsureObjectModelInitialized call runs them
 * at fixed points in the start-up sequence. Handlers and components append strings to process-wide
 * lists that are not emptied here, so a test clears a list before relying on its contents.
 */
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
void RecordLayers(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string(receiver->GetClassName()) + ":" + GetMessageDispatcher().MessageIDToName(index));
}

void RecordAdded(Object* receiver, int index, MessageData& data)
{
    // The message carries the added component as a plain integer-sized payload, so it has to be
    // cast back to an object pointer.
    Object* added = reinterpret_cast<Object*>(data.data);
    ReceivedMessages().push_back(std::string(receiver->GetClassName()) + ":" + GetMessageDispatcher().MessageIDToName(index) + ":" + added->GetClassName());
}

// The prefix names the handler and the class name the receiver, which shows inheritance at work: a
// MeshRenderer reached through this handler gives "Renderer@MeshRenderer:OnTransformChanged".
void RecordRendererTransformChanged(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string("Renderer@") + receiver->GetClassName() + ":" + GetMessageDispatcher().MessageIDToName(index));
}

void RecordSkinnedTransformChanged(Object* receiver, int index, MessageData&)
{
    ReceivedMessages().push_back(std::string("Skinned@") + receiver->GetClassName() + ":" + GetMessageDispatcher().MessageIDToName(index));
}

bool g_Initialized = false;

// A function-local static is built on first use, so static initialisers in other source files can
// add to it whatever order those files are initialised in.
std::vector<ObjectModelTestSetup>& ExtraSetups()
{
    static std::vector<ObjectModelTestSetup> setups;
    return setups;
}

class TestRecorder : public Component
{
public:
    static constexpr int kClassID = kTestRecorderClassID;
    TestRecorder(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AwakeFromLoad(int mode) override
    {
        Component::AwakeFromLoad(mode);
        GameObject* go = GetGameObjectPtr();
        // A component without a game object is recorded under "?", so the name is not read through
        // a null pointer.
        RecorderEvents().push_back(std::string(go != nullptr ? go->GetName() : "?") + ":Awake" + std::to_string(mode));
    }
    void Deactivate(int) override
    {
        GameObject* go = GetGameObjectPtr();
        RecorderEvents().push_back(std::string(go != nullptr ? go->GetName() : "?") + ":Deactivate");
    }
};

void RegisterTestRecorder()
{
    Object::RegisterClass(kTestRecorderClassID, 2, "TestRecorder", int(sizeof(TestRecorder)), &ProduceObjectOfClass<TestRecorder>, false);
}
}

std::vector<std::string>& RecorderEvents()
{
    static std::vector<std::string> events;
    return events;
}

GameObject& MakeRecordedObject(const char* name)
{
    // The trailing nullptr ends the list of component names and must stay last.
    GameObject& go = CreateGameObjectWithComponentList(name, false, 0, "Transform", "TestRecorder", nullptr);
    return go;
}

// Writes both ends of the link, so walking down from the parent and up from the child agree. An
// earlier parent's list is not touched, so the child should not have a parent yet.
void LinkChild(Transform& parent, Transform& child)
{
    parent.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&child));
    child.GetParentRef() = &parent;
}

void DestroyGameObjectForTest(GameObject& go)
{
    // Goes from the last component to the first and detaches each before destroying it, so the
    // game object does not list a destroyed component.
    while (go.GetComponentCount() > 0)
    {
        Component* c = go.GetComponentPtrAtIndex(go.GetComponentCount() - 1);
        go.RemoveComponentAtIndex(go.GetComponentCount() - 1);
        Object::DestroyImmediate(c);
    }
    Object::DestroyImmediate(&go);
}

std::vector<std::string>& ReceivedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Returns a value so that the call can initialise a namespace-scope variable. A setup added after
// initialisation has run is stored, but its functions are not called.
int AddObjectModelTestSetup(const ObjectModelTestSetup& setup)
{
    ExtraSetups().push_back(setup);
    return int(ExtraSetups().size());
}

// Sums what the setups declare about themselves. TestRecorder is not included, since the fixture
// records it directly.
int GetExtraTestClassCount()
{
    int count = 0;
    for (const ObjectModelTestSetup& setup : ExtraSetups())
        count += setup.classCount;
    return count;
}

void EnsureObjectModelInitialized()
{
    if (g_Initialized)
        return;
    // Set before the work starts, so a nested call from a setup returns at once.
    g_Initialized = true;
    RegisterAllClasses();
    ClassID(kTestRecorderClassID, RegisterTestRecorder, nullptr, nullptr, nullptr);
    for (const ObjectModelTestSetup& setup : ExtraSetups())
        if (setup.recordClasses != nullptr)
            setup.recordClasses();
    // Builds the tables from the classes recorded so far, so both the recorder and the extra
    // classes must come before it.
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    MessageDispatcher& d = GetMessageDispatcher();
    // MeshFilter (33) and Light (108) handle layer changes; renderers get a
    // transform handler through Renderer (25), which SkinnedMeshRenderer (137) overrides.
    d.RegisterMessageCallback(33, kOnLayersChanged, RecordLayers, 0);
    d.RegisterMessageCallback(108, kOnLayersChanged, RecordLayers, 0);
    // The last argument declares the payload type. Initialize drops a callback whose declared type
    // differs from the message's own, so it must match the descriptor.
    d.RegisterMessageCallback(108, kOnDidAddComponent, RecordAdded, Component::kClassID);
    d.RegisterMessageCallback(25, kOnTransformChanged, RecordRendererTransformChanged, kMessageParameterInt);
    d.RegisterMessageCallback(137, kOnTransformChanged, RecordSkinnedTransformChanged, kMessageParameterInt);
    for (const ObjectModelTestSetup& setup : ExtraSetups())
        if (setup.registerMessages != nullptr)
            setup.registerMessages(d);
    Object::PostInitializeAllClasses();
    d.Initialize();
}

