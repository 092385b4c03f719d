#include "Tools/DataBuilder/UISceneBuilder.h"
#include <cstring>
#include <string>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"

namespace
{
const char* const kFile = "mainData";

// Opaque and depth-writing, so that what lies behind it fails the depth test.
const char* const kCoverShader = R"shader(
Shader "UI Showcase/Cover" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Tags { "Queue" = "Geometry" }
    Pass {
      Cull Off ZTest LEqual ZWrite On Blend Off
      Color [_Color]
    }
  }
}
)shader";

// A game object with a rect transform at its parent's centre.
GameObject* AddUIObject(DataFolderBuilder& builder, const char* name, GameObject* parent)
{
    GameObject* go = builder.Create<GameObject>(kFile);
    auto* rect = dynamic_cast<UI::RectTransform*>(builder.CreateObject(kFile, UI::RectTransform::kClassID));
    if (go == nullptr || rect == nullptr)
        return nullptr;
    go->Reset();
    go->SetName(name);
    go->SetSelfActiveFlag(true);
    rect->Reset();
    go->AppendComponentNoNotify(*rect);
    if (parent != nullptr)
        rect->SetParent(parent->QueryTransform(), kDisableTransformMessage);
    return go;
}

template<class T>
T* AddComponent(DataFolderBuilder& builder, GameObject& go)
{
    auto* component = dynamic_cast<T*>(builder.CreateObject(kFile, T::kClassID));
    if (component == nullptr)
        return nullptr;
    component->Reset();
    go.AppendComponentNoNotify(*component);
    return component;
}

UI::Canvas* AddCanvas(DataFolderBuilder& builder, GameObject& go, int mode)
{
    UI::Canvas* canvas = AddComponent<UI::Canvas>(builder, go);
    if (canvas != nullptr)
        canvas->SetRenderMode(mode);
    return canvas;
}

void AddRenderer(DataFolderBuilder& builder, const char* name, GameObject* parent)
{
    if (GameObject* go = AddUIObject(builder, name, parent))
        AddComponent<UI::CanvasRenderer>(builder, *go);
}
} // namespace

void AddUIShowcaseScene(DataFolderBuilder& builder, MonoManager& manager)
{
    using L = UIShowcaseLayout;
    Camera* camera = AddMainCamera(builder, kFile);
    Object* probe = Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool haveUI = dynamic_cast<UI::Canvas*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    if (camera == nullptr || !haveUI)
        return;
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(L::kOrthographicSize);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(L::kBackground[0], L::kBackground[1], L::kBackground[2], 1.0f));

    GameObject* overlay = AddUIObject(builder, "UI Overlay", nullptr);
    GameObject* world = AddUIObject(builder, "UI World", nullptr);
    GameObject* onCamera = AddUIObject(builder, "UI Camera Canvas", nullptr);
    if (overlay == nullptr || world == nullptr || onCamera == nullptr)
        return;
    AddCanvas(builder, *overlay, UI::Canvas::kScreenSpaceOverlay);
    AddCanvas(builder, *world, UI::Canvas::kWorldSpace);
    if (UI::Canvas* c = AddCanvas(builder, *onCamera, UI::Canvas::kScreenSpaceCamera))
    {
        c->SetCamera(camera);
        c->SetPlaneDistance(L::kPlaneDistance);
    }
    // The opaque quad in front of the camera-space canvas.
    Shader* flat = AddShaderAsset(builder, kFile, kCoverShader);
    Mesh* quad = AddGridMesh(builder, kFile, "UI Showcase Quad", 1, 1, false);
    if (flat != nullptr && quad != nullptr)
        if (Material* grey = AddFlatColorMaterial(builder, kFile, *flat, "UI Showcase Cover",
                ColorRGBAf(L::kCoverColor[0], L::kCoverColor[1], L::kCoverColor[2], 1.0f)))
        {
            const float* r = L::kCover;
            AddMeshRendererObject(builder, kFile, "UI Cover", *quad, Vector3f(r[0], r[1], L::kCoverZ), Vector3f(r[2] - r[0], r[3] - r[1], 1.0f),
                {grey});
        }

    GameObject* group = AddUIObject(builder, "UI Group", overlay);
    if (UI::CanvasGroup* g = group != nullptr ? AddComponent<UI::CanvasGroup>(builder, *group) : nullptr)
        g->SetAlpha(L::kGroupAlpha);
    GameObject* nested = AddUIObject(builder, "UI Nested", overlay);
    if (UI::Canvas* c = nested != nullptr ? AddCanvas(builder, *nested, UI::Canvas::kWorldSpace) : nullptr)
    {
        c->SetOverrideSorting(true);
        c->SetSortingOrder(L::kNestedSortingOrder);
    }
    GameObject* mask = nullptr;
    for (const UIShowcaseElement& e : L::kElements)
    {
        GameObject* parent = overlay;
        if (std::strcmp(e.name, "UI Faded") == 0)
            parent = group;
        else if (std::strcmp(e.name, "UI Yellow") == 0)
            parent = nested;
        else if (std::strcmp(e.name, "UI Purple") == 0)
            parent = world;
        else if (std::strcmp(e.name, "UI Teal") == 0)
            parent = onCamera;
        else if (e.kind == 2)
            parent = mask;
        if (e.kind == 1)
        {
            mask = AddUIObject(builder, e.name, parent);
            if (mask != nullptr)
                AddComponent<UI::CanvasRenderer>(builder, *mask);
            continue;
        }
        AddRenderer(builder, e.name, parent);
    }

    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kFile, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return;
    manager.GetAssemblyNames().push_back(kUIShowcaseScriptsAssembly);
    script->Init(kUIShowcaseFeederClassName, kUIShowcaseFeederClassName, "", kUIShowcaseScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    overlay->AppendComponentNoNotify(*behaviour);
}
