/*
 * Starts the engine once per test process with the UI classes and a probe component, and gives
 * each UI test a scene it can fill and have emptied again. A test environment registered during
 * static initialisation calls EnsureUIEngine before the first test. From then on a UI message to a
 * probe's object goes from the dispatcher to Record, which adds it to the shared list and then
 * calls the shared handler if one is set. The fixture keeps instance ids of what it makes and
 * destroys those objects after the test. The byte helpers run an object's Transfer over a memory
 * buffer.
 */
#include "Runtime/UI/Tests/UITestScene.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/Tests/CanvasTestSupport.h"
#include <cstring>
#include <limits>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

namespace
{
// A class whose stand-in component has no behaviour of its own serves as the probe.
constexpr int kProbeClassID = 102;
// Has to name the class of kProbeClassID: the factory is registered by id, while MakeUIObject asks
// for the component by name.
const char* const kProbeClassName = "TextMesh";

// The cast holds because this callback is registered for the probe class alone, whose factory
// makes a component. The message is stored before the handler runs, so messages that the handler
// itself causes land after it in the list.
void Record(Object* receiver, int messageIndex, MessageData&)
{
    GameObject& go = static_cast<Component*>(receiver)->GetGameObject();
    const std::string message = GetMessageDispatcher().MessageIDToName(messageIndex);
    UIProbeMessages().push_back(std::string(go.GetName()) + ":" + message);
    if (UIProbeHandler())
        UIProbeHandler()(go, message);
}

class UIEngineEnvironment : public testing::Environment
{
public:
    void SetUp() override { EnsureUIEngine(); }
};

// The variable exists for its initialiser, which registers the environment before main runs.
// Google Test takes ownership of the object and deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new UIEngineEnvironment);
} // namespace

std::vector<std::string>& UIProbeMessages()
{
    // A local static is built on first use, so it does not depend on the order in which globals
    // are initialised.
    static std::vector<std::string> messages;
    return messages;
}

std::function<void(GameObject&, const std::string&)>& UIProbeHandler()
{
    static std::function<void(GameObject&, const std::string&)> handler;
    return handler;
}

namespace
{
// The class id is handed to the constructor because StandInComponent is not tied to one class. The
// same label serves the allocation and the object.
Object* ProduceProbe(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(StandInComponent), alignof(StandInComponent), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInComponent(label, mode, kProbeClassID);
}

// Runs with the class initialisers, while the dispatcher still takes handlers.
void RegisterProbeMessages()
{
    MessageDispatcher& dispatcher = GetMessageDispatcher();
    // One callback serves all four messages; Record tells them apart by the index it is given.
    for (const MessageDescriptor* message : {&kOnRectTransformDimensionsChange, &kOnRectTransformRemoved, &kOnCanvasGroupChanged,
             &kOnCanvasHierarchyChanged})
        dispatcher.RegisterMessageCallback(kProbeClassID, *message, &Record, message->parameterClassID);
}
} // namespace

void EnsureUIEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work starts, so a call made during the installation returns at once.
    s_Done = true;
    InstallUIModule();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallCameraModule();
    ClassImplementation probe;
    probe.classID = kProbeClassID;
    probe.factory = &ProduceProbe;
    probe.size = int(sizeof(StandInComponent));
    // Message callbacks are registered from the class initialiser and not here, because the
    // dispatcher takes them at that stage.
    probe.initialize = &RegisterProbeMessages;
    RegisterEngineClasses({probe});
    // The batcher's tests share the binary and the engine start.
    uitest::EnsureBatchingEngine();
}

// The managers are created only when missing and then stay for later tests. Their size is set
// every time, so a test that changes it does not affect the next one.
void UISceneTest::SetUp()
{
    if (GetScreenManagerPtr() == nullptr)
        InitializeScreenManager();
    GetScreenManager().SetSize(640.0f, 960.0f);
    if (GetRenderManagerPtr() == nullptr)
        InitializeRenderManager();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 960.0f));
    UIProbeMessages().clear();
    UIProbeHandler() = nullptr;
}

// The handler goes first, since it may refer to locals of the finished test and destroying objects
// can send messages. Objects are destroyed newest first, and an id that no longer resolves, such
// as that of an object the test destroyed itself, is skipped. The list is cleared last to drop
// what the destruction recorded.
void UISceneTest::TearDown()
{
    UIProbeHandler() = nullptr;
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    UIProbeMessages().clear();
}

// The object is created as a root and parented afterwards with 0 instead of kWorldPositionStays,
// so a child sits at its anchor point with the default anchored position. Creating and parenting
// can already send messages, so tests clear the list before the step they check.
GameObject& UISceneTest::MakeUIObject(const char* name, Transform* parent, bool probe)
{
    GameObject& go = probe ? CreateGameObjectWithComponentList(name, true, 0, "RectTransform", kProbeClassName, nullptr)
                           : CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
    Track(go);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent, 0);
    return go;
}

GameObject& UISceneTest::MakePlainObject(const char* name, Transform* parent)
{
    GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "Transform", nullptr);
    Track(go);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent, 0);
    return go;
}

// Requires an object whose transform is a rect transform, as MakeUIObject makes it; one from
// MakePlainObject does not qualify.
UI::RectTransform& UISceneTest::Rect(GameObject& go)
{
    UI::RectTransform* rect = UI::AsRectTransform(go.QueryTransform());
    EXPECT_NE(rect, nullptr);
    return *rect;
}

ByteVector WriteObjectBytes(Object& object)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    object.Transfer(write);
    // Writing is completed before the bytes are returned, since the writer caches what it is
    // given.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Only the fields are transferred. No awake or consistency check follows, so a test that needs one
// calls it itself.
void ReadObjectBytes(Object& object, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    object.Transfer(read);
    read.GetCachedReader().EndRead();
}

// Writing starts offsetFromEnd bytes before the end, so 40 bytes and 10 floats cover exactly the
// tail. offsetFromEnd must be at least count times 4 and no larger than the buffer. memcpy is used
// because the position need not be aligned for a float.
void PoisonTrailingFloats(ByteVector& bytes, size_t offsetFromEnd, size_t count)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < count; ++i)
        std::memcpy(bytes.data() + bytes.size() - offsetFromEnd + i * sizeof(float), &nan, sizeof(float));
}

// Only the game object is tracked; the canvas is a component of it and goes with it.
UI::Canvas& UISceneTest::MakeCanvas(const char* name, int renderMode, Transform* parent)
{
    GameObject& go = MakeUIObject(name, parent);
    std::string error;
    auto* canvas = static_cast<UI::Canvas*>(AddComponentFromName(go, "Canvas", &error));
    EXPECT_NE(canvas, nullptr) << error;
    canvas->SetRenderMode(renderMode);
    return *canvas;
}

UI::CanvasRenderer& UISceneTest::AddRenderer(GameObject& go)
{
    std::string error;
    auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponentFromName(go, "CanvasRenderer", &error));
    EXPECT_NE(renderer, nullptr) << error;
    return *renderer;
}

UI::CanvasGroup& UISceneTest::AddGroup(GameObject& go)
{
    std::string error;
    auto* group = static_cast<UI::CanvasGroup*>(AddComponentFromName(go, "CanvasGroup", &error));
    EXPECT_NE(group, nullptr) << error;
    return *group;
}

std::vector<UI::UIVertex> QuadVertices(const Rectf& r, ColorRGBA32 color)
{
    std::vector<UI::UIVertex> v(4);
    // For a rect at (10, 20) of size 30 by 40 the corners are (10, 20), (10, 60), (40, 60) and
    // (40, 20).
    const float xs[4] = {r.x, r.x, r.x + r.width, r.x + r.width};
    const float ys[4] = {r.y, r.y + r.height, r.y + r.height, r.y};
    for (int i = 0; i < 4; ++i)
    {
        v[size_t(i)].position = Vector3f(xs[i], ys[i], 0.0f);
        v[size_t(i)].normal = Vector3f(0.0f, 0.0f, -1.0f);
        v[size_t(i)].color = color;
        // Vertices 2 and 3 lie on the right edge and get u = 1; vertices 1 and 2 lie on the top
        // edge and get v = 1.
        v[size_t(i)].uv0 = Vector2f(i >= 2 ? 1.0f : 0.0f, (i == 1 || i == 2) ? 1.0f : 0.0f);
    }
    return v;
}
