// The UI library's components ("TevloEngine.UI.dll") loaded from fuzzed
// field bytes through the engine's script-field transfer, as a scene file's
// would be: images, raw images, texts, effects, masks, layout groups and
// elements, the fitters and the canvas scaler on a screen-space canvas. Then
// one canvas update and one batch on the null device. Nothing may crash, and
// no vertex that is not finite may reach a canvas renderer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/UI/CanvasScaler.h"
#include "Libraries/UI/GridAndFitters.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/Masking.h"
#include "Libraries/UI/RawImage.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/UI/VertexEffects.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptShutdown.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace
{
namespace TE = TevloEngine;

void Require(bool ok)
{
    if (!ok)
        abort();
}

// The fuzzed input, handed out as one field block per component: a length
// byte, then that many bytes (fewer at the end).
struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    void Fields(ScriptObject* instance)
    {
        const size_t wanted = Byte();
        const size_t length = std::min(wanted, size - at);
        MemoryCacheReader storage(data + at, length);
        at += length;
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(storage, 0, length);
        TransferScriptFields(transfer, instance, instance->klass, nullptr);
        transfer.GetCachedReader().EndRead();
    }
};

GameObject& MakeUI(const char* name, GameObject* parent)
{
    GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent->QueryTransform());
    return go;
}

// A script component of class T with its fields read from the input.
template<class T>
T* Add(GameObject& go, Input& input)
{
    std::string error;
    Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ScriptClassSlot<T>::klass, &error);
    Require(c != nullptr);
    T* managed = reinterpret_cast<T*>(ObjectToScriptingObject(c));
    input.Fields(managed);
    return managed;
}

// A graphic's object with a size and place from the input.
GameObject& Graphic(const char* name, GameObject& parent, Input& input)
{
    GameObject& go = MakeUI(name, &parent);
    UI::RectTransform* rect = UI::AsRectTransform(go.QueryTransform());
    rect->SetSizeDelta(Vector2f(float(input.Byte()) * 2.0f, float(input.Byte()) * 2.0f));
    rect->SetAnchoredPosition(Vector2f(float(int(input.Byte()) - 128), float(int(input.Byte()) - 128)));
    std::string error;
    Require(AddComponentFromName(go, "CanvasRenderer", &error) != nullptr);
    return go;
}

void AddGraphic(GameObject& go, Input& input)
{
    switch (input.Byte() % 3)
    {
    case 0: Add<TE::UI::Image>(go, input); break;
    case 1: Add<TE::UI::RawImage>(go, input); break;
    default: Add<TE::UI::Text>(go, input); break;
    }
    const uint8_t effects = input.Byte();
    if (effects & 1)
        Add<TE::UI::Shadow>(go, input);
    if (effects & 2)
        Add<TE::UI::Outline>(go, input);
    if (effects & 4)
        Add<TE::UI::PositionAsUV1>(go, input);
    if (effects & 8)
        Add<TE::UI::LayoutElement>(go, input);
}

void Build(GameObject& canvas, Input& input)
{
    const uint8_t shape = input.Byte();
    if (shape & 1)
        Add<TE::UI::CanvasScaler>(canvas, input);
    GameObject& holder = Graphic("holder", canvas, input);
    Add<TE::UI::Image>(holder, input);
    switch ((shape >> 1) % 5)
    {
    case 0: Add<TE::UI::Mask>(holder, input); break;
    case 1: Add<TE::UI::VerticalLayoutGroup>(holder, input); break;
    case 2: Add<TE::UI::HorizontalLayoutGroup>(holder, input); break;
    case 3: Add<TE::UI::GridLayoutGroup>(holder, input); break;
    default: break;
    }
    if (shape & 16)
        Add<TE::UI::ContentSizeFitter>(holder, input);
    if (shape & 32)
        Add<TE::UI::AspectRatioFitter>(holder, input);
    const int children = 1 + (shape >> 6);
    for (int i = 0; i < children; ++i)
        AddGraphic(Graphic("child", holder, input), input);
}

// Every vertex that any renderer under `go` holds is finite.
void RequireFinite(Transform& t)
{
    if (auto* r = t.GetGameObject().QueryComponentOfType<UI::CanvasRenderer>())
        for (int i = 0; i < r->GetVertexCount(); ++i)
        {
            const UI::UIVertex& v = r->GetVertices()[i];
            const float values[] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                v.uv0.x, v.uv0.y, v.uv1.x, v.uv1.y, v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w};
            for (float f : values)
                Require(std::isfinite(f));
        }
    for (Transform* child : t.GetChildrenInternal())
        RequireFinite(*child);
}

// The managed objects of one input, and the native values their finalizers
// free, live on until a later collection, so nearly every input ends with
// blocks not yet freed; the fuzzer's leak check stays off unless the command
// line turns it on (a later flag wins).
char* g_Arguments[256];

void TurnOffLeakCheck(int* argc, char*** argv)
{
    static char flag[] = "-detect_leaks=0";
    const int count = *argc;
    if (count < 1 || size_t(count) + 1 > sizeof g_Arguments / sizeof g_Arguments[0])
        return;
    g_Arguments[0] = (*argv)[0];
    g_Arguments[1] = flag;
    for (int i = 1; i < count; ++i)
        g_Arguments[i + 1] = (*argv)[i];
    *argc = count + 1;
    *argv = g_Arguments;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    TurnOffLeakCheck(argc, argv);
    StartRuntimeForFuzzing();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallTextModule();
    InstallUIModule();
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
    RtString reason;
    Require(ScriptRegisterAssembly(kUIAssembly, &RegisterUILibraryClasses, &reason) != nullptr);
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    Require(manager != nullptr);
    manager->GetAssemblyNames() = {"TevloEngine.dll", kUIAssembly};
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    if (GetScreenManagerPtr() == nullptr)
        InitializeScreenManager();
    GetScreenManager().SetSize(320.0f, 240.0f);
    // What the last inputs left for the finalizers is freed before the
    // sanitizer's check at exit, including objects a stale word in static
    // data (the fuzzer's own tables of recent comparisons) still reaches.
    std::atexit([] { ScriptRunAllFinalizersAtExit(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    if (size < 1)
        return 0;
    Input input{data, size};
    GameObject& canvas = MakeUI("canvas", nullptr);
    std::string error;
    auto* c = dynamic_cast<UI::Canvas*>(AddComponentFromName(canvas, "Canvas", &error));
    Require(c != nullptr);
    c->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    Build(canvas, input);

    TE::Canvas::SendWillRenderCanvases();
    RequireFinite(*canvas.QueryTransform());
    UI::CanvasManager::UpdateCanvasRects();
    UI::CanvasManager::RenderOverlays();

    DestroyObjectChecked(&canvas, true);
    // The managed objects of destroyed components live until a collection.
    if (++runs % 256 == 0)
    {
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
    }
    return 0;
}
