/*
 * Starts the engine once for the test binary and gives each case a fresh 2D world plus helpers to
 * build, step and destroy objects in it. Contact messages sent to a probe component go through
 * Record into one shared list and then to an optional handler. Both are globals that outlive a
 * case, so the scene fixture clears them.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"

#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
// A class with a stand-in component of no behaviour of its own serves as the probe.
constexpr int kProbeClassID = 102;

// Writes the name of the other collider's object only if the message carries a Collider2D;
// otherwise the entry ends in a dash.
void Record(Object* receiver, int messageIndex, MessageData& data)
{
    const Component* probe = static_cast<Component*>(receiver);
    std::string entry = std::string(probe->GetGameObject().GetName()) + ":" + GetMessageDispatcher().MessageIDToName(messageIndex) + ":";
    if (data.type == Collider2D::kClassID)
        entry += reinterpret_cast<Collider2D*>(reinterpret_cast<Object*>(data.data))->GetGameObject().GetName();
    else
        entry += "-";
    Probe2DMessages().push_back(entry);
    // The entry is already in the list when the handler runs. An empty std::function throws when
    // called, hence the test.
    if (Probe2DHandler())
        Probe2DHandler()(entry);
}

class Physics2DEngineEnvironment : public testing::Environment
{
public:
    void SetUp() override { EnsurePhysics2DEngine(); }
};

// Registered during static initialisation, so SetUp runs before the first test. GoogleTest owns
// the object and deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new Physics2DEngineEnvironment);
}

std::vector<std::string>& Probe2DMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

std::function<void(const std::string&)>& Probe2DHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

void EnsurePhysics2DEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work begins, so a nested call returns at once.
    s_Done = true;
    InstallPhysics2DModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    // Textures and sprites, which polygon paths are traced from.
    RegisterTextureClasses();
    // Renderers, whose bounds and sprites colliders added from code fit.
    InstallRendererModule();
    InitializeEngineWithoutGraphics();
    MessageDispatcher& dispatcher = GetMessageDispatcher();
    // A message not listed here is never recorded. Callbacks are registered before the dispatcher
    // is initialised.
    const MessageDescriptor* messages[] = {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D,
        &kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D};
    for (const MessageDescriptor* message : messages)
        dispatcher.RegisterMessageCallback(kProbeClassID, *message, &Record, message->parameterClassID);
    dispatcher.Initialize();
}

void Physics2DSceneTest::SetUp()
{
    InitializePhysics2D();
    Probe2DMessages().clear();
}

void Physics2DSceneTest::TearDown()
{
    // Goes backwards so that children made after their parent are destroyed first. The lookup by
    // ID skips objects already gone, whether a case destroyed them or they went with a parent.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    Probe2DMessages().clear();
    // A handler may refer to locals of the case that has just ended.
    Probe2DHandler() = nullptr;
    // The next case starts from a fresh world: a world that outlived its
    // bodies keeps their broad-phase proxies' free list, and a later case
    // would step its contacts in another order.
    CleanupPhysics2D();
}

GameObject& Physics2DSceneTest::Make(const char* name, const Vector3f& position, GameObject* parent)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent->QueryTransform());
    // Set after the parent, so the position given is the final world position whatever the
    // parent's place.
    go.QueryTransform()->SetPosition(position);
    return go;
}

Component* Physics2DSceneTest::AddComponent(GameObject& go, const char* className)
{
    std::string error;
    Component* component = AddComponentFromName(go, className, &error);
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(error.empty()) << error;
    return component;
}

void Physics2DSceneTest::AddProbe(GameObject& go)
{
    // This name must stand for the class of kProbeClassID, as the callbacks are registered for
    // that ID.
    ASSERT_NE(AddComponent(go, "TextMesh"), nullptr);
}

void Physics2DSceneTest::Step(int count, float dt)
{
    // Each pass advances the simulation by dt directly, with no clock involved, so 100 steps of
    // 0.02 make 2 s.
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedUpdateWith(dt);
}

void Physics2DSceneTest::Destroy(GameObject& go)
{
    // The ID stays in m_Objects; TearDown finds no object for it and moves on.
    DestroyObjectChecked(&go, true);
}
