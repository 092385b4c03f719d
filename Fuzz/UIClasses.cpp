// Fuzzed bytes as the serialized fields of one of the canvas layer's classes
// (byte 0 picks the rect transform, the canvas, the canvas group or the
// canvas renderer) read into a live object of a small overlay canvas: a root
// with a canvas, a masked child with a renderer and a group, and a
// grandchild renderer. The links the object model owns (the game object,
// the transform's parent and children) are put back after the read, as the
// loader resolves them itself. Then the canvas is checked, awoken, updated,
// prepared and drawn on the null device, and the scene destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"

namespace
{
void Start()
{
    StartRuntimeForFuzzing();
    InstallUIModule();
    InstallRendererModule();
    InstallTextureModule();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallCameraModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    if (GetScreenManagerPtr() == nullptr)
        InitializeScreenManager();
    GetScreenManager().SetSize(64.0f, 48.0f);
}

Component* Add(GameObject& go, const char* name)
{
    std::string error;
    return AddComponentFromName(go, name, &error);
}

void Read(Component& component, const uint8_t* data, size_t size)
{
    GameObject* owner = component.GetGameObjectPtr();
    Transform* transform = dynamic_cast<Transform*>(&component);
    Transform::TransformList children;
    Transform* father = nullptr;
    if (transform != nullptr)
    {
        children = transform->GetChildrenInternal();
        father = transform->GetParent();
    }
    MemoryCacheReader storage(data, size);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, size);
    component.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
    component.SetGameObjectInternal(owner);
    if (transform != nullptr)
    {
        transform->GetChildrenInternal() = children;
        transform->GetParentRef() = ImmediatePtr<Transform>(father);
    }
}

std::vector<UI::UIVertex> Quads(int count)
{
    std::vector<UI::UIVertex> vertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        vertices[size_t(i)].position = Vector3f(float((i % 4) / 2) * 10.0f, float(((i + 1) % 4) / 2) * 10.0f, 0.0f);
        vertices[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
    }
    return vertices;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        Start();
        started = true;
    }
    if (size < 1)
        return 0;

    GameObject& root = CreateGameObjectWithComponentList("canvas", true, 0, "RectTransform", "Canvas", nullptr);
    GameObject& child = CreateGameObjectWithComponentList("mask", true, 0, "RectTransform", "CanvasRenderer", "CanvasGroup", nullptr);
    GameObject& leaf = CreateGameObjectWithComponentList("leaf", true, 0, "RectTransform", "CanvasRenderer", nullptr);
    child.QueryTransform()->SetParent(root.QueryTransform(), 0);
    leaf.QueryTransform()->SetParent(child.QueryTransform(), 0);
    auto* canvas = static_cast<UI::Canvas*>(root.QueryComponent(UI::Canvas::kClassID));
    auto* mask = static_cast<UI::CanvasRenderer*>(child.QueryComponent(UI::CanvasRenderer::kClassID));
    auto* renderer = static_cast<UI::CanvasRenderer*>(leaf.QueryComponent(UI::CanvasRenderer::kClassID));
    auto* group = static_cast<UI::CanvasGroup*>(child.QueryComponent(UI::CanvasGroup::kClassID));
    if (canvas == nullptr || mask == nullptr || renderer == nullptr || group == nullptr)
        std::abort();
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    const std::vector<UI::UIVertex> quads = Quads(8);
    mask->SetVertices(quads.data(), 4);
    mask->SetIsMask(true);
    renderer->SetVertices(quads.data(), 7);

    Component* targets[4] = {child.QueryTransform(), canvas, group, renderer};
    Component* target = targets[data[0] & 3];
    Read(*target, data + 1, size - 1);
    target->CheckConsistency();
    target->AwakeFromLoad(kDidLoadFromDisk);

    UI::CanvasManager::UpdateCanvasRects();
    UI::CanvasManager::PlaceCameraCanvases();
    UI::CanvasManager::RenderWorldSpaceCanvases();
    UI::CanvasManager::RenderScreenSpaceCameraCanvases();
    UI::CanvasManager::RenderOverlays();

    DestroyObjectChecked(&root, true);
    return 0;
}
