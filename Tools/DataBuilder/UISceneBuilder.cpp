#include "Tools/DataBuilder/UISceneBuilder.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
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
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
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
// ---- The UI library's part

constexpr const char* kUILibraryAssembly = "TevloEngine.UI.dll";
constexpr const char* kUILibraryNamespace = "TevloEngine.UI";

// A rect transform at the canvas's centre over a canvas-space rectangle.
void PlaceRect(GameObject& go, const float r[4])
{
    auto* rect = dynamic_cast<UI::RectTransform*>(go.QueryTransform());
    if (rect == nullptr)
        return;
    rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
    rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    rect->SetSizeDelta(Vector2f(r[2] - r[0], r[3] - r[1]));
    rect->SetAnchoredPosition(Vector2f((r[0] + r[2]) / 2, (r[1] + r[3]) / 2));
}

// One script of the library's classes, made once per class.
MonoScript* LibraryScript(DataFolderBuilder& builder, MonoManager& manager, const char* className)
{
    static std::vector<std::pair<std::string, int>> made;
    for (const auto& entry : made)
        if (entry.first == className)
            if (auto* script = dynamic_cast<MonoScript*>(Object::FindObjectByInstanceID(entry.second)))
                return script;
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    if (script == nullptr)
        return nullptr;
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kUILibraryAssembly) == assemblies.end())
        assemblies.push_back(kUILibraryAssembly);
    script->Init(className, className, kUILibraryNamespace, kUILibraryAssembly, false);
    made.emplace_back(className, script->GetInstanceID());
    return script;
}

// A component of the library with its serialized fields.
bool AddLibraryComponent(DataFolderBuilder& builder, MonoManager& manager, GameObject& go, const char* className, const ByteVector& fields)
{
    MonoScript* script = LibraryScript(builder, manager, className);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kFile, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return false;
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    builder.SetTrailingBytes(*behaviour, fields);
    return true;
}

void AppendFlag(ByteVector& b, bool v)
{
    b.push_back(v ? 1 : 0);
    ScriptFieldBytes::Align(b);
}

void AppendFloats(ByteVector& b, const float* v, int count)
{
    for (int i = 0; i < count; ++i)
        ScriptFieldBytes::Append<float>(b, v[i]);
}

// Graphic's fields: no material of its own (the default UI material), and
// the colour.
ByteVector GraphicFields(const float color[4])
{
    ByteVector b;
    ScriptFieldBytes::AppendReference(b, 0);
    AppendFloats(b, color, 4);
    return b;
}

struct ImageSettings
{
    const Sprite* sprite = nullptr;
    int32_t type = 0;
    int32_t fillMethod = 4;
    float fillAmount = 1.0f;
    int32_t fillOrigin = 0;
};

ByteVector ImageFields(const DataFolderBuilder& builder, const float color[4], const ImageSettings& s)
{
    ByteVector b = GraphicFields(color);
    ScriptFieldBytes::AppendReference(b, builder, s.sprite); // m_Sprite
    ScriptFieldBytes::Append<int32_t>(b, s.type);
    AppendFlag(b, false); // m_PreserveAspect
    AppendFlag(b, true);  // m_FillCenter
    ScriptFieldBytes::Append<int32_t>(b, s.fillMethod);
    ScriptFieldBytes::Append<float>(b, s.fillAmount);
    AppendFlag(b, true); // m_FillClockwise
    ScriptFieldBytes::Append<int32_t>(b, s.fillOrigin);
    return b;
}

// A graphic's object: rect transform, canvas renderer, then the graphic.
GameObject* AddGraphicObject(DataFolderBuilder& builder, const char* name, GameObject* parent, const float rect[4])
{
    GameObject* go = AddUIObject(builder, name, parent);
    if (go == nullptr || AddComponent<UI::CanvasRenderer>(builder, *go) == nullptr)
        return nullptr;
    PlaceRect(*go, rect);
    return go;
}

Texture2D* AddNearestTexture(DataFolderBuilder& builder, const char* name, int size, const std::function<void(uint8_t*, int, int)>& fill)
{
    Texture2D* texture = AddGeneratedTexture(builder, kFile, name, size, size, kTexFormatRGBA32, false, fill);
    if (texture != nullptr)
        texture->SetFilterMode(kTexFilterNearest);
    return texture;
}

// LayoutGroup's fields: padding (left, right, top, bottom) and the child
// alignment.
void AppendLayoutGroupFields(ByteVector& b, int32_t alignment)
{
    for (int i = 0; i < 4; ++i)
        ScriptFieldBytes::Append<int32_t>(b, 0);
    ScriptFieldBytes::Append<int32_t>(b, alignment);
}

void AddLibraryLayouts(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    if (GameObject* column = AddUIObject(builder, "Lib Column", &canvas))
    {
        PlaceRect(*column, L::kColumn);
        ByteVector group;
        AppendLayoutGroupFields(group, 0);
        ScriptFieldBytes::Append<float>(group, L::kColumnSpacing); // m_Spacing
        AppendFlag(group, true);                                   // m_ChildForceExpandWidth
        AppendFlag(group, false);                                  // m_ChildForceExpandHeight
        AddLibraryComponent(builder, manager, *column, "VerticalLayoutGroup", group);
        const float anywhere[4] = {0, 0, 10, 10}; // the group places them
        for (int i = 0; i < 3; ++i)
            if (GameObject* child = AddGraphicObject(builder, "Lib Column Cell", column, anywhere))
            {
                AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kColumnColors[i], {}));
                ByteVector element;
                AppendFlag(element, false); // m_IgnoreLayout
                const float sizes[6] = {-1, -1, -1, L::kColumnChildHeight, -1, -1}; // min, preferred, flexible: each width, height
                AppendFloats(element, sizes, 6);
                AddLibraryComponent(builder, manager, *child, "LayoutElement", element);
            }
    }
    if (GameObject* grid = AddUIObject(builder, "Lib Grid", &canvas))
    {
        PlaceRect(*grid, L::kGrid);
        ByteVector fields;
        AppendLayoutGroupFields(fields, 0);
        ScriptFieldBytes::Append<int32_t>(fields, 0); // m_StartCorner: upper left
        ScriptFieldBytes::Append<int32_t>(fields, 0); // m_StartAxis: horizontal
        const float cell[2] = {L::kGridCell, L::kGridCell}, gap[2] = {L::kGridGap, L::kGridGap};
        AppendFloats(fields, cell, 2);
        AppendFloats(fields, gap, 2);
        ScriptFieldBytes::Append<int32_t>(fields, 1); // m_Constraint: fixed column count
        ScriptFieldBytes::Append<int32_t>(fields, L::kGridColumns);
        AddLibraryComponent(builder, manager, *grid, "GridLayoutGroup", fields);
        const float anywhere[4] = {0, 0, 10, 10};
        for (int i = 0; i < 6; ++i)
            if (GameObject* child = AddGraphicObject(builder, "Lib Grid Cell", grid, anywhere))
                AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kGridColors[i % 2], {}));
    }
}

void AddUILibraryShowcase(DataFolderBuilder& builder, MonoManager& manager)
{
    using L = UIShowcaseLibraryLayout;
    GameObject* canvas = AddUIObject(builder, "UI Library", nullptr);
    if (canvas == nullptr || AddCanvas(builder, *canvas, UI::Canvas::kScreenSpaceOverlay) == nullptr)
        return;
    {
        ByteVector scaler;
        ScriptFieldBytes::Append<int32_t>(scaler, 1);         // m_UiScaleMode: scale with the screen size
        ScriptFieldBytes::Append<float>(scaler, 100.0f);      // m_ReferencePixelsPerUnit
        ScriptFieldBytes::Append<float>(scaler, 1.0f);        // m_ScaleFactor
        AppendFloats(scaler, L::kReferenceResolution, 2);     // m_ReferenceResolution
        ScriptFieldBytes::Append<int32_t>(scaler, 0);         // m_ScreenMatchMode: match width or height
        ScriptFieldBytes::Append<float>(scaler, L::kMatchWidthOrHeight);
        ScriptFieldBytes::Append<int32_t>(scaler, 3);         // m_PhysicalUnit: points
        ScriptFieldBytes::Append<float>(scaler, 96.0f);       // m_FallbackScreenDPI
        ScriptFieldBytes::Append<float>(scaler, 96.0f);       // m_DefaultSpriteDPI
        ScriptFieldBytes::Append<float>(scaler, 1.0f);        // m_DynamicPixelsPerUnit
        AddLibraryComponent(builder, manager, *canvas, "CanvasScaler", scaler);
    }
    Texture2D* bordered = AddNearestTexture(builder, "UI Library Bordered", 8, [](uint8_t* t, int x, int y) {
        const bool border = x < L::kSlicedBorder || y < L::kSlicedBorder || x >= 8 - L::kSlicedBorder || y >= 8 - L::kSlicedBorder;
        const unsigned char* c = border ? L::kBorderTexel : L::kInnerTexel;
        t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = 255;
    });
    Texture2D* white = AddNearestTexture(builder, "UI Library White", 8, [](uint8_t* t, int, int) { t[0] = t[1] = t[2] = t[3] = 255; });
    Texture2D* quadrants = AddNearestTexture(builder, "UI Library Quadrants", 4, [](uint8_t* t, int x, int y) {
        const unsigned char* c = L::kQuadrantTexels[(y >= 2 ? 2 : 0) + (x >= 2 ? 1 : 0)];
        t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = 255;
    });
    if (bordered == nullptr || white == nullptr || quadrants == nullptr)
        return;
    const float b = float(L::kSlicedBorder);
    Sprite* borderedSprite = AddSpriteAsset(builder, kFile, "UI Library Bordered Sprite", *bordered, Rectf(0, 0, 8, 8),
        Vector2f(0.5f, 0.5f), 100.0f, 0, Vector4f(b, b, b, b));
    Sprite* whiteSprite = AddSpriteAsset(builder, kFile, "UI Library White Sprite", *white, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 100.0f);
    Sprite* quadrantSprite =
        AddSpriteAsset(builder, kFile, "UI Library Quadrant Sprite", *quadrants, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 100.0f);
    if (borderedSprite == nullptr || whiteSprite == nullptr || quadrantSprite == nullptr)
        return;

    if (GameObject* go = AddGraphicObject(builder, "Lib Red", canvas, L::kRed))
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, L::kRedColor, {}));
    if (GameObject* go = AddGraphicObject(builder, "Lib Sliced", canvas, L::kSliced))
    {
        const float white4[4] = {1, 1, 1, 1};
        ImageSettings s;
        s.sprite = borderedSprite;
        s.type = 1;
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, white4, s));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Filled", canvas, L::kFilled))
    {
        ImageSettings s;
        s.sprite = whiteSprite;
        s.type = 3;
        s.fillMethod = 4;
        s.fillAmount = 0.25f;
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, L::kFilledColor, s));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Raw", canvas, L::kRaw))
    {
        const float white4[4] = {1, 1, 1, 1};
        ByteVector fields = GraphicFields(white4);
        ScriptFieldBytes::AppendReference(fields, builder, quadrants); // m_Texture
        const float uv[4] = {0.5f, 0.0f, 0.5f, 1.0f};
        AppendFloats(fields, uv, 4); // m_UVRect
        AddLibraryComponent(builder, manager, *go, "RawImage", fields);
    }
    if (GameObject* mask = AddGraphicObject(builder, "Lib Mask", canvas, L::kMask))
    {
        AddLibraryComponent(builder, manager, *mask, "Image", ImageFields(builder, L::kMaskColor, {}));
        ByteVector maskFields;
        AppendFlag(maskFields, true); // m_ShowMaskGraphic
        AddLibraryComponent(builder, manager, *mask, "Mask", maskFields);
        // The child's rect is relative to the mask's centre.
        const float cx = (L::kMask[0] + L::kMask[2]) / 2, cy = (L::kMask[1] + L::kMask[3]) / 2;
        const float local[4] = {L::kClipped[0] - cx, L::kClipped[1] - cy, L::kClipped[2] - cx, L::kClipped[3] - cy};
        if (GameObject* child = AddGraphicObject(builder, "Lib Clipped", mask, local))
            AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kClippedColor, {}));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Shadowed", canvas, L::kShadowed))
    {
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, L::kShadowedColor, {}));
        ByteVector shadow;
        AppendFloats(shadow, L::kShadowColor, 4);  // m_EffectColor
        AppendFloats(shadow, L::kShadowOffset, 2); // m_EffectDistance
        AppendFlag(shadow, true);                  // m_UseGraphicAlpha
        AddLibraryComponent(builder, manager, *go, "Shadow", shadow);
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Tiled", canvas, L::kTiled))
    {
        const float white4[4] = {1, 1, 1, 1};
        ImageSettings s;
        s.sprite = quadrantSprite;
        s.type = 2;
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, white4, s));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Text", canvas, L::kText))
    {
        ByteVector fields = GraphicFields(L::kTextColor);
        // m_FontData: the built-in font in the default resources.
        ScriptFieldBytes::Append<int32_t>(fields, builder.ReferenceFileID(kFile, kDefaultResourcesFileName));
        ScriptFieldBytes::Append<int32_t>(fields, kBuiltinFontObjectLocalID);
        ScriptFieldBytes::Append<int32_t>(fields, L::kTextFontSize);
        ScriptFieldBytes::Append<int32_t>(fields, 0); // m_FontStyle: normal
        AppendFlag(fields, false);                    // m_BestFit
        ScriptFieldBytes::Append<int32_t>(fields, 10); // m_MinSize
        ScriptFieldBytes::Append<int32_t>(fields, 40); // m_MaxSize
        ScriptFieldBytes::Append<int32_t>(fields, 0);  // m_Alignment: upper left
        AppendFlag(fields, false);                     // m_RichText
        ScriptFieldBytes::Append<int32_t>(fields, 1);  // m_HorizontalOverflow: overflow
        ScriptFieldBytes::Append<int32_t>(fields, 1);  // m_VerticalOverflow: overflow
        ScriptFieldBytes::Append<float>(fields, 1.0f); // m_LineSpacing
        ScriptFieldBytes::AppendString(fields, L::kTextString);
        AddLibraryComponent(builder, manager, *go, "Text", fields);
        ByteVector outline;
        AppendFloats(outline, L::kOutlineColor, 4); // m_EffectColor
        const float distance[2] = {L::kOutlineDistance, -L::kOutlineDistance};
        AppendFloats(outline, distance, 2); // m_EffectDistance
        AppendFlag(outline, true);          // m_UseGraphicAlpha
        AddLibraryComponent(builder, manager, *go, "Outline", outline);
    }
    AddLibraryLayouts(builder, manager, *canvas);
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
    AddUILibraryShowcase(builder, manager);
    manager.GetAssemblyNames().push_back(kUIShowcaseScriptsAssembly);
    script->Init(kUIShowcaseFeederClassName, kUIShowcaseFeederClassName, "", kUIShowcaseScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    overlay->AppendComponentNoNotify(*behaviour);
}
