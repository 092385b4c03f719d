// The sample scripts ("SampleScripts.dll") loaded from fuzzed field bytes
// through the engine's script-field transfer, as a scene file's would be:
// one to three of the assembly's components on a character (with its
// controller, a body and an image, which the scripts reach for) beside a
// floor and a main camera, woken, then ten frames of the player loop with
// fuzzed touches, keys, mouse and tilt. Nothing may crash, and every
// transform of the scene must stay finite. References in the bytes name no
// object; the scripts' null-reference errors are caught at the engine's
// boundary, as in a game.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Samples/SampleScripts.h"
#include "ScriptApi/Player/PlayerBindings.h"

namespace
{
void Require(bool ok)
{
    if (!ok)
        abort();
}

// The sample components a character may carry.
const char* const kClasses[] = {"CharacterMotor", "FPSInputController", "PlatformInputController", "MouseLook",
    "ThirdPersonController", "ThirdPersonCamera", "MouseOrbit", "SmoothFollow", "SmoothLookAt", "SmoothFollow2D", "FollowTransform",
    "ZoomCamera", "ObliqueNear", "RotationConstraint", "ActivateTrigger", "TimedObjectDestructor", "DragRigidbody", "FireParticles4",
    "RotateTornado", "JSCall", "LeaderboardMessages", "Joystick", "CameraRelativeControl", "FirstPersonControl",
    "PlayerRelativeControl", "SidescrollControl", "RollABall", "tapcontrol", "GameObjectSpawner"};
constexpr int kSampleClassCount = int(sizeof kClasses / sizeof kClasses[0]);

// A clock that moves 1/60 s per frame.
class FrameClock : public HostClock
{
public:
    uint64_t GetTicks() const override { return m_Frame * 1000000000ull / 60ull; }
    void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override
    {
        numerator = 1;
        denominator = 1;
    }
    uint64_t m_Frame = 0;
};
FrameClock g_Clock;

// The frame's touches, from the input.
class FuzzTouches : public HostInput
{
public:
    int GetTouchCount() const override { return int(touches.size()); }
    bool GetTouch(int index, HostTouch& touch) const override
    {
        if (index < 0 || index >= int(touches.size()))
            return false;
        touch = touches[size_t(index)];
        return true;
    }
    std::vector<HostTouch> touches;
};
FuzzTouches g_Touches;
Vector3f g_Tilt;
Vector3f FuzzTilt() { return g_Tilt; }

// The fuzzed input: field blocks (a length byte, then that many bytes,
// fewer at the end) and single bytes for the frames.
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    float Signed(float scale) { return (float(Byte()) - 128.0f) * scale; }
    void Fields(ScriptObject* instance)
    {
        const size_t wanted = size_t(Byte()) * 2;
        const size_t length = std::min(wanted, size - at);
        MemoryCacheReader storage(data + at, length);
        at += length;
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(storage, 0, length);
        TransferScriptFields(transfer, instance, instance->klass, nullptr);
        transfer.GetCachedReader().EndRead();
    }
};

void EnsureManagers()
{
    struct Slot
    {
        int slot;
        int classID;
    };
    const Slot slots[] = {{kTimeManagerSlot, TimeManager::kClassID}, {kDelayedCallManagerSlot, DelayedCallManager::kClassID},
        {kTagManagerSlot, TagManager::kClassID}, {kInputManagerSlot, InputManager::kClassID},
        {kPhysicsManagerSlot, PhysicsManager::kClassID}};
    for (const Slot& s : slots)
    {
        if (GetManagerTable().GetManagerIfExists(s.slot) != nullptr)
            continue;
        ::Object* manager = ::Object::Produce(s.classID, 0, kMemBaseObject, kCreateObjectDefault);
        Require(manager != nullptr);
        GetManagerTable().SetManager(s.slot, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    std::vector<std::string> layers(32);
    layers[0] = "Default";
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    static_cast<TagManager&>(GetManagerTable().GetManager(kTagManagerSlot)).ReadTagsLayersAndSortingLayers({}, layers, {defaultLayer});
}

InputManager& Keys() { return static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot)); }

GameObject& Make(const char* name, const char* components, bool active = true)
{
    return CreateGameObjectWithComponentList(name, active, 0, components, nullptr);
}

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every transform of every game object is finite.
void RequireFiniteTransforms()
{
    std::vector<::Object*> objects;
    ::Object::FindObjectsOfType(Transform::kClassID, &objects, false);
    for (::Object* object : objects)
    {
        auto* t = static_cast<Transform*>(object);
        const Quaternionf q = t->GetRotation();
        Require(Finite(t->GetPosition()) && Finite(t->GetLocalScale()) && std::isfinite(q.x) && std::isfinite(q.y) &&
                std::isfinite(q.z) && std::isfinite(q.w));
    }
}

void DestroyEverything()
{
    std::vector<::Object*> objects;
    ::Object::FindObjectsOfType(GameObject::kClassID, &objects, false);
    for (::Object* object : objects)
        if (!object->IsPersistent())
            if (auto* go = static_cast<GameObject*>(object); go->QueryTransform() != nullptr && go->QueryTransform()->GetParent() == nullptr)
                DestroyObjectChecked(go, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartRuntimeForFuzzing();
    InstallRendererModule();
    InstallCameraModule();
    InstallAnimationModule();
    InstallParticleModule();
    InstallPhysicsModule();
    InstallIMGUIModule();
    InstallTextModule();
    // The script bridge as the player starts it, over the samples' assembly.
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    InstallScriptingBridge();
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallPlayerInternalCalls();
    GetMessageDispatcher().Initialize();
    InitializeScriptingRuntime();
    Require(RegisterTevloEngineAssembly() != nullptr);
    Require(RegisterSampleScriptsAssembly() != nullptr);
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    Require(manager != nullptr);
    manager->GetAssemblyNames() = {"TevloEngine.dll", kSampleScriptsAssembly};
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EnsureManagers();
    SetHostClock(&g_Clock);
    SetHostInput(&g_Touches);
    SetInputAccelerationSource(&FuzzTilt);
    GetTimeManager().ResetTime();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 240));
    std::atexit([] {
        DestroyEverything();
        PlayerLoop(true, false, nullptr);
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
        // The materials the inputs had made for the process (the shared GUI
        // texture material of a GUITexture among them) are registered only
        // by ID: the map goes at shutdown, and they would go unreachable.
        std::vector<::Object*> materials;
        ::Object::FindObjectsOfType(Material::kClassID, &materials, false);
        for (::Object* material : materials)
            if (!material->IsPersistent())
                ::Object::DestroyImmediate(material);
        SetHostInput(nullptr);
        SetHostClock(nullptr);
        SetInputAccelerationSource(nullptr);
    });
    (void)argc;
    (void)argv;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Input input{data, size};
    ScriptImage* image = ScriptImageFind(kSampleScriptsAssembly);
    Require(image != nullptr);

    GameObject& floor = Make("floor", "Transform");
    std::string error;
    auto* box = dynamic_cast<BoxCollider*>(AddComponentFromName(floor, "BoxCollider", &error));
    Require(box != nullptr);
    box->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    floor.QueryTransform()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    GameObject& camera = Make("Main Camera", "Transform");
    Require(AddComponentFromName(camera, "Camera", &error) != nullptr);
    camera.SetTag(StringToTag("MainCamera"));
    camera.QueryTransform()->SetPosition(Vector3f(0.0f, 5.0f, -10.0f));

    // The character, inactive while its components take their fields.
    GameObject& character = Make("character", "Transform", false);
    character.QueryTransform()->SetPosition(Vector3f(input.Signed(0.05f), 1.2f, input.Signed(0.05f)));
    for (const char* engine : {"CharacterController", "Rigidbody", "GUITexture"})
        if (input.Byte() & 1)
            AddComponentFromName(character, engine, &error);
    const int count = 1 + input.Byte() % 3;
    for (int i = 0; i < count; ++i)
    {
        ScriptClass* klass = ScriptClassFromName(image, "", kClasses[input.Byte() % kSampleClassCount]);
        Require(klass != nullptr);
        Component* component = AddComponentOfClassOrScript(character, ::MonoBehaviour::kClassID, klass, &error);
        if (component == nullptr)
            continue;
        input.Fields(static_cast<ScriptObject*>(ObjectToScriptingObject(component)));
    }
    character.SetActive(true);

    InputManager& keys = Keys();
    const int codes[] = {StringToKeyCode("up"), StringToKeyCode("down"), StringToKeyCode("left"), StringToKeyCode("right"),
        StringToKeyCode("space"), StringToKeyCode("left shift"), StringToKeyCode("left alt"), StringToKeyCode("b"), kMouseButtonKeyCode};
    for (int frame = 0; frame < 10; ++frame)
    {
        const uint8_t pressed = input.Byte();
        const uint8_t more = input.Byte();
        for (size_t k = 0; k < sizeof codes / sizeof codes[0]; ++k)
            keys.SetKeyState(codes[k], ((k < 8 ? pressed >> k : more) & 1) != 0);
        keys.SetMouseDelta(Vector2f(input.Signed(0.5f), input.Signed(0.5f)));
        g_Tilt = Vector3f(input.Signed(1.0f / 64.0f), input.Signed(1.0f / 64.0f), input.Signed(1.0f / 64.0f));
        g_Touches.touches.clear();
        const int fingers = (more >> 1) % 3;
        for (int f = 0; f < fingers; ++f)
        {
            HostTouch touch;
            touch.fingerId = f;
            touch.position = Vector2f(float(input.Byte()) * 1.25f, float(input.Byte()));
            touch.rawPosition = touch.position;
            touch.deltaPosition = Vector2f(input.Signed(0.25f), input.Signed(0.25f));
            touch.tapCount = 1 + input.Byte() % 3;
            touch.phase = input.Byte() % 5;
            g_Touches.touches.push_back(touch);
        }
        ++g_Clock.m_Frame;
        PlayerLoop(true, false, nullptr);
        RequireFiniteTransforms();
    }
    g_Touches.touches.clear();
    for (int code : codes)
        keys.SetKeyState(code, false);
    keys.ResetInputAxes();
    g_Tilt = Vector3f(0, 0, 0);

    DestroyEverything();
    // The frame that lets destroyed objects go and runs what scripts queued.
    ++g_Clock.m_Frame;
    PlayerLoop(true, false, nullptr);
    DestroyEverything();
    // The natives the input's managed objects hold (curves, styles) are
    // freed by their finalizers: they run before the leak check that follows
    // every input.
    for (int pass = 0; pass < 2; ++pass)
    {
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
    }
    return 0;
}
