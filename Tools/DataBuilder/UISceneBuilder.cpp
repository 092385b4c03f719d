/*
 * Builds the UI showcase scene: a camera, canvases in the overlay, world and camera modes with
 * their renderers, and a second overlay canvas filled with components of the script UI library.
 * Small helpers create an object, attach its components and place its rectangle; others append a
 * script's serialized fields to a byte vector, in the order the script declares them. Objects are
 * made before whatever refers to them, so a widget's parts come first and the script that ties
 * them together comes last. Most helpers return null on failure, and their callers then leave out
 * that part.
 */
#include "Tools/DataBuilder/UISceneBuilder.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <string>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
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
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"

namespace
{
// The scene file that the helpers below create their objects in.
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
    // Both objects are created before either is set up, and a null from either one ends the
    // function. Callers get a complete object or nothing.
    GameObject* go = builder.Create<GameObject>(kFile);
    auto* rect = dynamic_cast<UI::RectTransform*>(builder.CreateObject(kFile, UI::RectTransform::kClassID));
    if (go == nullptr || rect == nullptr)
        return nullptr;
    // Reset gives the fresh object its default values, so it has to run before the name and the
    // active flag are set.
    go->Reset();
    go->SetName(name);
    go->SetSelfActiveFlag(true);
    rect->Reset();
    // The rect transform must be a component before the parent is set, because later helpers reach
    // it through the object's QueryTransform and cast the result back to a rect transform.
    go->AppendComponentNoNotify(*rect);
    // A null parent leaves the object as a root of the scene, which is how the canvases and the
    // event system are made.
    if (parent != nullptr)
        rect->SetParent(parent->QueryTransform(), kDisableTransformMessage);
    return go;
}

// T must declare kClassID and have a Reset. The cast yields null when the factory returns nothing
// or an object of another type, so the caller has to check the result before using it.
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

// The mode is one of the canvas's render mode constants. On failure the game object remains,
// without a canvas.
UI::Canvas* AddCanvas(DataFolderBuilder& builder, GameObject& go, int mode)
{
    UI::Canvas* canvas = AddComponent<UI::Canvas>(builder, go);
    if (canvas != nullptr)
        canvas->SetRenderMode(mode);
    return canvas;
}

// Creates an object that carries a renderer but no rectangle of its own choosing and no graphic
// script.
void AddRenderer(DataFolderBuilder& builder, const char* name, GameObject* parent)
{
    if (GameObject* go = AddUIObject(builder, name, parent))
        AddComponent<UI::CanvasRenderer>(builder, *go);
}
// ---- The UI library's part

constexpr const char* kUILibraryAssembly = "TevloUserInterface.dll";
// The default namespace in LibraryScript; the event system classes pass their own instead.
constexpr const char* kUILibraryNamespace = "TevloEngine.UI";
// The event system and its input modules.
constexpr const char* kEventSystemsNamespace = "TevloEngine.EventSystems";

// A rect transform at the canvas's centre over a canvas-space rectangle.
void PlaceRect(GameObject& go, const float r[4])
{
    // The rectangle is given as left, bottom, right, top, measured from the parent's centre. With
    // both anchors and the pivot at the centre, the size delta is the plain size and the anchored
    // position is the rectangle's middle: {10, 20, 50, 40} gives a size of (40, 20) at (30, 30).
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
MonoScript* LibraryScript(DataFolderBuilder& builder, MonoManager& manager, const char* className, const char* nameSpace = kUILibraryNamespace)
{
    // The list outlives a call, so it holds instance identifiers rather than pointers. An entry
    // whose script has since been destroyed fails the lookup and a new script is made. The class
    // name alone is the key, so two classes of the same name in different namespaces would share
    // one script.
    static std::vector<std::pair<std::string, int>> made;
    for (const auto& entry : made)
        if (entry.first == className)
            if (auto* script = dynamic_cast<MonoScript*>(Object::FindObjectByInstanceID(entry.second)))
                return script;
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    if (script == nullptr)
        return nullptr;
    // The library's assembly is entered the first time one of its scripts is made; the search
    // keeps later scripts from listing it again.
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kUILibraryAssembly) == assemblies.end())
        assemblies.push_back(kUILibraryAssembly);
    script->Init(className, className, nameSpace, kUILibraryAssembly, false);
    made.emplace_back(className, script->GetInstanceID());
    return script;
}

// A script component with its serialized fields.
MonoBehaviour* AddScriptComponent(DataFolderBuilder& builder, MonoScript* script, GameObject& go, const ByteVector& fields)
{
    // A script that could not be made may be passed in as null; the result is then null as well,
    // so callers can nest the two calls without a check between them.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kFile, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    // The script is referred to by instance identifier, so it must already exist.
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    // The bytes are stored behind the behaviour's own data and carry no field names. Their order,
    // widths and padding must therefore match the script's fields exactly: a missing or extra
    // value shifts all that follow it.
    builder.SetTrailingBytes(*behaviour, fields);
    return behaviour;
}

// A component of the library with its serialized fields.
MonoBehaviour* AddLibraryComponent(DataFolderBuilder& builder, MonoManager& manager, GameObject& go, const char* className, const ByteVector& fields)
{
    // Looks the script up by class name in the library's main namespace. Components of the event
    // system's namespace go through AddScriptComponent instead.
    return AddScriptComponent(builder, LibraryScript(builder, manager, className), go, fields);
}

// A flag takes one byte and is then padded, so that the field after it starts on an aligned
// offset. Leaving out the padding would shift the fields behind it.
void AppendFlag(ByteVector& b, bool v)
{
    b.push_back(v ? 1 : 0);
    ScriptFieldBytes::Align(b);
}

// Writes the values back to back without a count, as a vector, colour or rectangle field is
// stored; an array field would need its length first.
void AppendFloats(ByteVector& b, const float* v, int count)
{
    for (int i = 0; i < count; ++i)
        ScriptFieldBytes::Append<float>(b, v[i]);
}

// Graphic's fields: no material of its own (the default UI material), and
// the colour.
ByteVector GraphicFields(const float color[4])
{
    // These are the leading fields of the Image, RawImage and Text components, whose own fields
    // the callers append behind them.
    ByteVector b;
    // A reference of 0 is the null reference.
    ScriptFieldBytes::AppendReference(b, 0);
    AppendFloats(b, color, 4);
    return b;
}

// The part of an image's fields that differs between the showcase's images. The defaults describe
// a plain image without a sprite, which is what callers get by passing empty braces.
struct ImageSettings
{
    const Sprite* sprite = nullptr;
    int32_t type = 0;
    int32_t fillMethod = 4;
    // A share from 0 to 1, so the default shows the whole image.
    float fillAmount = 1.0f;
    int32_t fillOrigin = 0;
};

// Fields that no showcase image varies are written as constants. They still have to appear, and in
// this order, because the reader finds a field by its position alone.
ByteVector ImageFields(const DataFolderBuilder& builder, const float color[4], const ImageSettings& s)
{
    ByteVector b = GraphicFields(color);
    // The sprite may be null, as in the default settings; one that is given must already be an
    // object of the builder, so that a reference to it can be written.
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
    // The renderer is attached before the caller adds the graphic script, which draws through it.
    // If it cannot be made, the caller gets null and adds no graphic.
    GameObject* go = AddUIObject(builder, name, parent);
    if (go == nullptr || AddComponent<UI::CanvasRenderer>(builder, *go) == nullptr)
        return nullptr;
    // The rectangle is relative to the parent's centre. For a child of the canvas these are canvas
    // coordinates; a child of a smaller widget needs them converted first, see PlaceInside.
    PlaceRect(*go, rect);
    return go;
}

// Text's fields: the built-in font at the showcase's text size, aligned to
// the upper left, overflowing its rect both ways.
ByteVector TextFields(DataFolderBuilder& builder, const float color[4], const char* text)
{
    // The colour block comes first, then the font data, then the string, which is the last field.
    ByteVector fields = GraphicFields(color);
    // m_FontData: the built-in font in the default resources.
    ScriptFieldBytes::Append<int32_t>(fields, builder.ReferenceFileID(kFile, kDefaultResourcesFileName));
    // A reference is a file number followed by a local identifier. The font lives in another file
    // than the scene, so the pair is written by hand from that file's number and the font's fixed
    // identifier.
    ScriptFieldBytes::Append<int32_t>(fields, kBuiltinFontObjectLocalID);
    ScriptFieldBytes::Append<int32_t>(fields, UIShowcaseLibraryLayout::kTextFontSize);
    ScriptFieldBytes::Append<int32_t>(fields, 0); // m_FontStyle: normal
    AppendFlag(fields, false);                    // m_BestFit
    ScriptFieldBytes::Append<int32_t>(fields, 10); // m_MinSize
    ScriptFieldBytes::Append<int32_t>(fields, 40); // m_MaxSize
    ScriptFieldBytes::Append<int32_t>(fields, 0);  // m_Alignment: upper left
    AppendFlag(fields, false);                     // m_RichText
    ScriptFieldBytes::Append<int32_t>(fields, 1);  // m_HorizontalOverflow: overflow
    ScriptFieldBytes::Append<int32_t>(fields, 1);  // m_VerticalOverflow: overflow
    ScriptFieldBytes::Append<float>(fields, 1.0f); // m_LineSpacing
    // The string has variable length and closes the fields, so an empty text is written too and
    // not left out.
    ScriptFieldBytes::AppendString(fields, text);
    return fields;
}

// Makes a square texture without mipmaps, filled texel by texel by the callback.
Texture2D* AddNearestTexture(DataFolderBuilder& builder, const char* name, int size, const std::function<void(uint8_t*, int, int)>& fill)
{
    Texture2D* texture = AddGeneratedTexture(builder, kFile, name, size, size, kTexFormatRGBA32, false, fill);
    // Nearest filtering keeps the texel colours unmixed, so the edges between differently coloured
    // areas stay sharp when the texture is enlarged.
    if (texture != nullptr)
        texture->SetFilterMode(kTexFilterNearest);
    return texture;
}

// LayoutGroup's fields: padding (left, right, top, bottom) and the child
// alignment.
void AppendLayoutGroupFields(ByteVector& b, int32_t alignment)
{
    // Zero padding on all four sides lets the first child start at the group's own edge.
    for (int i = 0; i < 4; ++i)
        ScriptFieldBytes::Append<int32_t>(b, 0);
    ScriptFieldBytes::Append<int32_t>(b, alignment);
}

// Adds a column and a grid whose children get their places from a layout script rather than from
// this builder. If one of the two objects cannot be made, the other is still added.
void AddLibraryLayouts(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    if (GameObject* column = AddUIObject(builder, "Lib Column", &canvas))
    {
        PlaceRect(*column, L::kColumn);
        ByteVector group;
        // The fields shared by all layout groups come first, then those of the vertical group.
        AppendLayoutGroupFields(group, 0);
        ScriptFieldBytes::Append<float>(group, L::kColumnSpacing); // m_Spacing
        AppendFlag(group, true);                                   // m_ChildForceExpandWidth
        AppendFlag(group, false);                                  // m_ChildForceExpandHeight
        AddLibraryComponent(builder, manager, *column, "VerticalLayoutGroup", group);
        const float anywhere[4] = {0, 0, 10, 10}; // the group places them
        // With no padding and no forced height, each cell starts one cell height plus one spacing
        // below the last. Cells 20 high with a spacing of 5 begin 0, 25 and 50 below the top.
        for (int i = 0; i < 3; ++i)
            if (GameObject* child = AddGraphicObject(builder, "Lib Column Cell", column, anywhere))
            {
                AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kColumnColors[i], {}));
                ByteVector element;
                AppendFlag(element, false); // m_IgnoreLayout
                // Only the preferred height is given. The other five entries hold -1, which leaves
                // that size unset, so the width comes from the group's forced expansion.
                const float sizes[6] = {-1, -1, -1, L::kColumnChildHeight, -1, -1}; // min, preferred, flexible: each width, height
                AppendFloats(element, sizes, 6);
                AddLibraryComponent(builder, manager, *child, "LayoutElement", element);
            }
    }
    if (GameObject* grid = AddUIObject(builder, "Lib Grid", &canvas))
    {
        PlaceRect(*grid, L::kGrid);
        ByteVector fields;
        // The base fields come first here too; corner, axis, cell size, spacing and constraint
        // follow in the grid's own order.
        AppendLayoutGroupFields(fields, 0);
        ScriptFieldBytes::Append<int32_t>(fields, 0); // m_StartCorner: upper left
        ScriptFieldBytes::Append<int32_t>(fields, 0); // m_StartAxis: horizontal
        // Cells are square and the gap is the same in both directions, so one constant serves for
        // both components.
        const float cell[2] = {L::kGridCell, L::kGridCell}, gap[2] = {L::kGridGap, L::kGridGap};
        AppendFloats(fields, cell, 2);
        AppendFloats(fields, gap, 2);
        ScriptFieldBytes::Append<int32_t>(fields, 1); // m_Constraint: fixed column count
        ScriptFieldBytes::Append<int32_t>(fields, L::kGridColumns);
        AddLibraryComponent(builder, manager, *grid, "GridLayoutGroup", fields);
        const float anywhere[4] = {0, 0, 10, 10};
        // The colours alternate by index: cells 0, 2 and 4 take the first colour, cells 1, 3 and 5
        // the second. Cells fill row by row, so with an odd number of columns this gives a
        // checkerboard, and with an even number it gives stripes.
        for (int i = 0; i < 6; ++i)
            if (GameObject* child = AddGraphicObject(builder, "Lib Grid Cell", grid, anywhere))
                AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kGridColors[i % 2], {}));
    }
}

// ---- The widgets

// A rect transform with its own anchors, size delta and anchored position
// (the pivot at the centre).
void Anchor(GameObject& go, const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& sizeDelta, const Vector2f& position = {})
{
    // Where the two anchors differ along an axis, the size delta is added to the span between
    // them; where they are equal, it is the size itself. Both cases occur below: a slider's handle
    // has a fixed width but a height that follows its track.
    auto* rect = dynamic_cast<UI::RectTransform*>(go.QueryTransform());
    if (rect == nullptr)
        return;
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(position);
}

// Over the whole of its parent's rect.
void Stretch(GameObject& go) { Anchor(go, Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0)); }

// `r` relative to the centre of the canvas-space rectangle `parent`.
void PlaceInside(GameObject& go, const float parent[4], const float r[4])
{
    // Needed for a child of a placed widget, since PlaceRect measures from the parent's centre.
    // With a parent of {0, 0, 100, 50} and r {10, 10, 30, 20}, the centre is (50, 25) and the
    // local rectangle {-40, -15, -20, -5}, which is (20, 10) large and centred at (-30, -10). Both
    // rectangles must be in the same space.
    const float cx = (parent[0] + parent[2]) / 2, cy = (parent[1] + parent[3]) / 2;
    const float local[4] = {r[0] - cx, r[1] - cy, r[2] - cx, r[3] - cy};
    PlaceRect(go, local);
}

// Components are written in the order red, green, blue, alpha.
void AppendColor(ByteVector& b, float r, float g, float bl, float a)
{
    const float c[4] = {r, g, bl, a};
    AppendFloats(b, c, 4);
}

// An event's stored listeners: each calls a method without arguments on
// its target at run time, then the event's type name.
void AppendEvent(ByteVector& b, const DataFolderBuilder& builder, const std::vector<std::pair<const Object*, const char*>>& calls,
    const char* typeName)
{
    // The count has to equal the number of entries written after it. An event without listeners is
    // still written, as a count of 0 and the type name.
    ScriptFieldBytes::Append<int32_t>(b, int32_t(calls.size())); // m_PersistentCalls.m_Calls
    for (const auto& [target, method] : calls)
    {
        // The target must already have been created, which is why the counters are added before
        // the widgets that call them.
        ScriptFieldBytes::AppendReference(b, builder, target); // m_Target
        ScriptFieldBytes::AppendString(b, method);             // m_MethodName
        ScriptFieldBytes::Append<int32_t>(b, 1);                // m_Mode: void
        // m_Arguments: no object, type name, int, float, string or bool.
        ScriptFieldBytes::AppendReference(b, 0);
        ScriptFieldBytes::AppendString(b, "");
        // All argument slots are written although the call takes none: the reader expects the
        // whole block for each listener whatever its mode.
        ScriptFieldBytes::Append<int32_t>(b, 0);
        ScriptFieldBytes::Append<float>(b, 0.0f);
        ScriptFieldBytes::AppendString(b, "");
        AppendFlag(b, false);
        ScriptFieldBytes::Append<int32_t>(b, 2); // m_CallState: at run time
    }
    ScriptFieldBytes::AppendString(b, typeName); // m_TypeName
}

// Selectable's fields: no navigation, the transition, the default colour
// block and trigger names, no sprites, interactable, the target graphic.
ByteVector SelectableFields(const DataFolderBuilder& builder, int32_t transition, const Object* targetGraphic)
{
    // Button, Slider, Toggle, Scrollbar and InputField all start with these fields. Callers take
    // this vector and append the widget's own fields behind it; writing anything ahead of it would
    // shift the whole block.
    ByteVector b;
    ScriptFieldBytes::Append<int32_t>(b, 0); // m_Navigation.m_Mode: none
    // With navigation off the four neighbours have no use, but their null references still take up
    // their places.
    for (int i = 0; i < 4; ++i)
        ScriptFieldBytes::AppendReference(b, 0); // up, down, left, right
    ScriptFieldBytes::Append<int32_t>(b, transition);
    AppendColor(b, 1, 1, 1, 1);                                         // normal
    AppendColor(b, 245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1);         // highlighted
    AppendColor(b, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);         // pressed
    AppendColor(b, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f); // disabled
    ScriptFieldBytes::Append<float>(b, 1.0f);                            // m_ColorMultiplier
    ScriptFieldBytes::Append<float>(b, 0.1f);                            // m_FadeDuration
    for (int i = 0; i < 3; ++i)
        ScriptFieldBytes::AppendReference(b, 0); // m_SpriteState
    // The animated button's parameters carry the same four names, and that is how a change of
    // state reaches its controller. Renaming one here means renaming it there as well.
    for (const char* trigger : {"Normal", "Highlighted", "Pressed", "Disabled"})
        ScriptFieldBytes::AppendString(b, trigger); // m_AnimationTriggers
    AppendFlag(b, true);                             // m_Interactable
    // The graphic whose colour the tint changes. It is written as a reference, so the image has to
    // be created before these fields are built.
    ScriptFieldBytes::AppendReference(b, builder, targetGraphic);
    return b;
}

// Values for the transition parameter of SelectableFields: this one recolours the target graphic,
// the next one sets triggers on an animator.
constexpr int32_t kColorTint = 1;
constexpr int32_t kAnimationTransition = 3;

// A selectable's object with its target image.
GameObject* AddWidget(DataFolderBuilder& builder, MonoManager& manager, const char* name, GameObject* parent, const float rect[4],
    const float color[4], MonoBehaviour*& image)
{
    // The image is handed back because the widget's script needs it as target graphic. The script
    // itself is left to the caller, who can first add children and listeners.
    GameObject* go = AddGraphicObject(builder, name, parent, rect);
    // The out parameter is written on each path, and it is null exactly when the function returns
    // null, so checking the returned object is enough.
    image = go != nullptr ? AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, color, {})) : nullptr;
    return image != nullptr ? go : nullptr;
}

// Creation follows the references: the counter points at the label's text, and the button's click
// event points at the counter. The Button script therefore comes last, and a failure on the way
// leaves the picture without a working button.
void AddButton(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    MonoBehaviour* image = nullptr;
    GameObject* button = AddWidget(builder, manager, "Lib Button", &canvas, L::kButton, L::kButtonColor, image);
    if (button == nullptr)
        return;
    GameObject* label = AddGraphicObject(builder, "Lib Button Label", button, L::kButton);
    if (label == nullptr)
        return;
    // Replaces the rectangle given at creation. The label is the button's child, so its
    // canvas-space rectangle has to be made relative to the button's centre.
    PlaceInside(*label, L::kButton, L::kButtonLabel);
    MonoBehaviour* text = AddLibraryComponent(builder, manager, *label, "Text", TextFields(builder, L::kButtonLabelColor, L::kButtonLabelString));
    // The counter's script, in the showcase's own assembly beside the
    // screenshot's, which the scene's screenshot script adds to the list.
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    if (text == nullptr || script == nullptr)
        return;
    // The class has no namespace, unlike the library's own, and is made directly because
    // LibraryScript would enter it under the library's assembly.
    script->Init(kShowcaseClickCounterClassName, kShowcaseClickCounterClassName, "", kShowcaseScriptsAssembly, false);
    ByteVector counterFields;
    ScriptFieldBytes::AppendReference(counterFields, builder, text); // label
    ScriptFieldBytes::Append<int32_t>(counterFields, 0);             // clicks
    // The counter sits on the button's own object, and its fields are the label to write to and a
    // count starting at 0.
    MonoBehaviour* counter = AddScriptComponent(builder, script, *button, counterFields);
    if (counter == nullptr)
        return;
    ByteVector fields = SelectableFields(builder, kColorTint, image);
    // One listener: a click calls the counter's "Count" without arguments. The method is found by
    // name at run time, so the string has to match the script.
    AppendEvent(fields, builder, {{counter, "Count"}}, "TevloEngine.UI.Button/ButtonClickedEvent, TevloEngine.UI"); // m_OnClick
    AddLibraryComponent(builder, manager, *button, "Button", fields);
}

// The slider's own object shows the track. Fill and handle each sit in an area of their own that
// covers the track, because the slider moves them by setting anchors relative to those areas.
void AddSlider(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    MonoBehaviour* track = nullptr;
    GameObject* slider = AddWidget(builder, manager, "Lib Slider", &canvas, L::kSlider, L::kTrackColor, track);
    // Both areas have only a rect transform: they give fill and handle a frame of reference and
    // draw nothing.
    GameObject* fillArea = slider != nullptr ? AddUIObject(builder, "Lib Slider Fill Area", slider) : nullptr;
    GameObject* handleArea = slider != nullptr ? AddUIObject(builder, "Lib Slider Handle Area", slider) : nullptr;
    if (fillArea == nullptr || handleArea == nullptr)
        return;
    // Stretching both areas over the track makes an anchor of 0.25 mean a quarter of the track's
    // length.
    Stretch(*fillArea);
    Stretch(*handleArea);
    const float anywhere[4] = {0, 0, 10, 10}; // the slider places them
    GameObject* fill = AddGraphicObject(builder, "Lib Slider Fill", fillArea, anywhere);
    GameObject* handle = AddGraphicObject(builder, "Lib Slider Handle", handleArea, anywhere);
    if (fill == nullptr || handle == nullptr)
        return;
    // The slider sets the anchors along its axis: the fill's from the left
    // edge to the value, the handle's at the value.
    Anchor(*fill, Vector2f(0, 0), Vector2f(L::kSliderValue, 1), Vector2f(0, 0));
    // The handle's x anchors coincide, so its width is kHandleWidth exactly. Its y anchors span
    // the area, so the delta adds to the track's height: an overhang of 4 on a track 20 high makes
    // the handle 28 high, 4 beyond each edge.
    Anchor(*handle, Vector2f(L::kSliderValue, 0), Vector2f(L::kSliderValue, 1), Vector2f(L::kHandleWidth, 2 * L::kHandleOverhang));
    AddLibraryComponent(builder, manager, *fill, "Image", ImageFields(builder, L::kFillColor, {}));
    MonoBehaviour* handleImage = AddLibraryComponent(builder, manager, *handle, "Image", ImageFields(builder, L::kHandleColor, {}));
    // The handle is the target graphic, so pressing the slider tints the handle and not the track.
    ByteVector fields = SelectableFields(builder, kColorTint, handleImage);
    ScriptFieldBytes::AppendReference(fields, builder, fill->QueryTransform());   // m_FillRect
    ScriptFieldBytes::AppendReference(fields, builder, handle->QueryTransform()); // m_HandleRect
    ScriptFieldBytes::Append<int32_t>(fields, 0);                                 // m_Direction: left to right
    ScriptFieldBytes::Append<float>(fields, 0.0f);                                // m_MinValue
    ScriptFieldBytes::Append<float>(fields, 1.0f);                                // m_MaxValue
    AppendFlag(fields, false);                                                    // m_WholeNumbers
    // The same value as in the anchors above, so the stored layout already agrees with what the
    // slider will set. It must lie between the minimum and maximum just written.
    ScriptFieldBytes::Append<float>(fields, L::kSliderValue);                     // m_Value
    AppendEvent(fields, builder, {}, "TevloEngine.UI.Slider/SliderEvent, TevloEngine.UI"); // m_OnValueChanged
    AddLibraryComponent(builder, manager, *slider, "Slider", fields);
}

// Three toggles under one row whose group keeps one of them on. The group is made first because
// each toggle's fields refer to it.
void AddToggles(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    // The row is not placed anywhere else, so it stays at the canvas's centre and the toggles'
    // canvas-space rectangles hold beneath it without conversion.
    GameObject* row = AddUIObject(builder, "Lib Toggles", &canvas);
    if (row == nullptr)
        return;
    ByteVector groupFields;
    // Switching off is not allowed, so a tap on the toggle that is on leaves it on; it goes off
    // when another one is chosen.
    AppendFlag(groupFields, false); // m_AllowSwitchOff
    MonoBehaviour* group = AddLibraryComponent(builder, manager, *row, "ToggleGroup", groupFields);
    if (group == nullptr)
        return;
    static const char* const kNames[3] = {"Lib Toggle 1", "Lib Toggle 2", "Lib Toggle 3"};
    for (int i = 0; i < 3; ++i)
    {
        MonoBehaviour* background = nullptr;
        GameObject* toggle = AddWidget(builder, manager, kNames[i], row, L::kToggles[i], L::kToggleColor, background);
        const float* r = L::kToggles[i];
        // The check mark is a square around the toggle's centre. For a toggle {0, 0, 40, 40} and a
        // check size of 20, h is 10 and the square {10, 10, 30, 30}.
        const float cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2, h = L::kCheckSize / 2;
        const float check[4] = {cx - h, cy - h, cx + h, cy + h};
        GameObject* mark = toggle != nullptr ? AddGraphicObject(builder, "Lib Toggle Check", toggle, r) : nullptr;
        if (mark == nullptr)
            return;
        // Turns the canvas-space square into one around the toggle's own centre, {-10, -10, 10,
        // 10} in the example above.
        PlaceInside(*mark, r, check);
        MonoBehaviour* checkImage = AddLibraryComponent(builder, manager, *mark, "Image", ImageFields(builder, L::kCheckColor, {}));
        ByteVector fields = SelectableFields(builder, kColorTint, background);
        ScriptFieldBytes::Append<int32_t>(fields, 1);                // toggleTransition: fade
        ScriptFieldBytes::AppendReference(fields, builder, checkImage); // graphic
        ScriptFieldBytes::AppendReference(fields, builder, group);      // m_Group
        AppendEvent(fields, builder, {}, "TevloEngine.UI.Toggle/ToggleEvent, TevloEngine.UI"); // onValueChanged
        // At most one index matches, so the group never starts with two toggles on. The constant
        // has to be 0, 1 or 2 for one to start on.
        AppendFlag(fields, i == L::kToggleOn);                          // m_IsOn
        AddLibraryComponent(builder, manager, *toggle, "Toggle", fields);
    }
}

// The scroll view: the view with its image, mask and scroll rect; under it
// the content, laid out and fitted to its items; beside it the scrollbar,
// which the scroll rect keeps in step.
void AddScrollView(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    // The handle covers the same share of the bar as the view does of the content. A view 100 high
    // over content 400 high gives a handle size of 0.25; a start offset of 75 out of the 300 that
    // can be scrolled gives a position of 0.75. The content must be taller than the view, or the
    // division for the position has no meaning.
    const float viewHeight = L::kScrollView[3] - L::kScrollView[1];
    const float handleSize = viewHeight / L::kScrollContentHeight;
    // The scroll view's place as its vertical scrollbar shows it: 1 at the
    // top, 0 at the bottom.
    const float position = 1.0f - L::kScrollStartOffset / (L::kScrollContentHeight - viewHeight);

    // The scrollbar is built before the view because the scroll rect's fields refer to it.
    MonoBehaviour* track = nullptr;
    GameObject* bar = AddWidget(builder, manager, "Lib Scrollbar", &canvas, L::kScrollbar, L::kScrollbarColor, track);
    GameObject* area = bar != nullptr ? AddUIObject(builder, "Lib Scrollbar Sliding Area", bar) : nullptr;
    if (area == nullptr)
        return;
    Stretch(*area);
    const float anywhere[4] = {0, 0, 10, 10}; // the scrollbar sets its anchors
    GameObject* handle = AddGraphicObject(builder, "Lib Scrollbar Handle", area, anywhere);
    if (handle == nullptr)
        return;
    // The handle can travel over what its own size leaves free. With a position of 0.75 and a size
    // of 0.25 it runs from 0.5625 to 0.8125; at position 1 it ends at the bar's top, at 0 it
    // begins at the bottom.
    const float low = position * (1.0f - handleSize);
    Anchor(*handle, Vector2f(0, low), Vector2f(1, low + handleSize), Vector2f(0, 0));
    MonoBehaviour* handleImage = AddLibraryComponent(builder, manager, *handle, "Image", ImageFields(builder, L::kScrollHandleColor, {}));
    ByteVector barFields = SelectableFields(builder, kColorTint, handleImage);
    ScriptFieldBytes::AppendReference(barFields, builder, handle->QueryTransform()); // m_HandleRect
    ScriptFieldBytes::Append<int32_t>(barFields, 2);                                 // m_Direction: bottom to top
    ScriptFieldBytes::Append<float>(barFields, position);                            // m_Value
    ScriptFieldBytes::Append<float>(barFields, handleSize);                          // m_Size
    ScriptFieldBytes::Append<int32_t>(barFields, 0);                                 // m_NumberOfSteps
    AppendEvent(barFields, builder, {}, "TevloEngine.UI.Scrollbar/ScrollEvent, TevloEngine.UI"); // m_OnValueChanged
    MonoBehaviour* scrollbar = AddLibraryComponent(builder, manager, *bar, "Scrollbar", barFields);
    if (scrollbar == nullptr)
        return;

    // The view's image comes with the widget, so it is there before the mask is added, and it is
    // the shape the mask clips to.
    MonoBehaviour* background = nullptr;
    GameObject* view = AddWidget(builder, manager, "Lib Scroll View", &canvas, L::kScrollView, L::kScrollViewColor, background);
    GameObject* content = view != nullptr ? AddUIObject(builder, "Lib Scroll Content", view) : nullptr;
    auto* contentRect = content != nullptr ? dynamic_cast<UI::RectTransform*>(content->QueryTransform()) : nullptr;
    if (contentRect == nullptr)
        return;
    ByteVector mask;
    AppendFlag(mask, true); // m_ShowMaskGraphic
    AddLibraryComponent(builder, manager, *view, "Mask", mask);
    // Across the view's width from its top edge, the fitter's height already
    // written.
    contentRect->SetAnchorMin(Vector2f(0, 1));
    // Both y anchors are 1 and the pivot is at the top, so the content hangs from the view's top
    // edge and grows downwards.
    contentRect->SetAnchorMax(Vector2f(1, 1));
    contentRect->SetPivot(Vector2f(0.5f, 1));
    // The x anchors span the view, so a delta of 0 means its full width. The y anchors coincide,
    // so the height is taken as it is and should equal what the fitter works out: n items of
    // height h with spacing s need n * h + (n - 1) * s, for example 345 for 10 items of 30 with a
    // spacing of 5.
    contentRect->SetSizeDelta(Vector2f(0, L::kScrollContentHeight));
    // A positive y moves the content up, which brings lower items into view; an offset of 0 would
    // show the top of the list. This is the offset the scrollbar's position was derived from.
    contentRect->SetAnchoredPosition(Vector2f(0, L::kScrollStartOffset));
    ByteVector group;
    AppendLayoutGroupFields(group, 0);
    ScriptFieldBytes::Append<float>(group, L::kScrollItemSpacing); // m_Spacing
    AppendFlag(group, true);                                       // m_ChildForceExpandWidth
    AppendFlag(group, false);                                      // m_ChildForceExpandHeight
    AddLibraryComponent(builder, manager, *content, "VerticalLayoutGroup", group);
    ByteVector fitter;
    ScriptFieldBytes::Append<int32_t>(fitter, 0); // m_HorizontalFit: unconstrained
    // The preferred height comes from the layout group on the same object, which adds up the
    // items' heights and the spacing.
    ScriptFieldBytes::Append<int32_t>(fitter, 2); // m_VerticalFit: preferred size
    AddLibraryComponent(builder, manager, *content, "ContentSizeFitter", fitter);
    // The colours alternate so that neighbouring items can be told apart. The rectangle passed in
    // is provisional, as the layout group places the items.
    for (int i = 0; i < L::kScrollItems; ++i)
        if (GameObject* item = AddGraphicObject(builder, "Lib Scroll Item", content, anywhere))
        {
            AddLibraryComponent(builder, manager, *item, "Image", ImageFields(builder, L::kScrollItemColors[i % 2], {}));
            ByteVector element;
            AppendFlag(element, false); // m_IgnoreLayout
            const float sizes[6] = {-1, -1, -1, L::kScrollItemHeight, -1, -1}; // min, preferred, flexible: each width, height
            AppendFloats(element, sizes, 6);
            AddLibraryComponent(builder, manager, *item, "LayoutElement", element);
        }
    ByteVector fields;
    // This reference is to the content's rect transform and not to its game object.
    ScriptFieldBytes::AppendReference(fields, builder, contentRect);   // m_Content
    AppendFlag(fields, false);                                         // m_Horizontal
    AppendFlag(fields, true);                                          // m_Vertical
    ScriptFieldBytes::Append<int32_t>(fields, 1);                      // m_MovementType: elastic
    ScriptFieldBytes::Append<float>(fields, L::kScrollElasticity);     // m_Elasticity
    AppendFlag(fields, true);                                          // m_Inertia
    ScriptFieldBytes::Append<float>(fields, L::kScrollDecelerationRate); // m_DecelerationRate
    ScriptFieldBytes::Append<float>(fields, 1.0f);                     // m_ScrollSensitivity
    ScriptFieldBytes::AppendReference(fields, 0);                      // m_HorizontalScrollbar
    ScriptFieldBytes::AppendReference(fields, builder, scrollbar);     // m_VerticalScrollbar
    AppendEvent(fields, builder, {}, "TevloEngine.UI.ScrollRect/ScrollRectEvent, TevloEngine.UI"); // m_OnValueChanged
    // Comes last because it ties together the content and the scrollbar, both of which must exist
    // by then.
    AddLibraryComponent(builder, manager, *view, "ScrollRect", fields);
}

// A clip of the animated button's own scale: from `from` to `to` over
// `seconds`, then held.
AnimationClip* AddScaleClip(DataFolderBuilder& builder, const char* name, float from, float to, float seconds)
{
    AnimationClipDescription clip;
    clip.name = name;
    ClipVector3Curve scale;
    scale.path = "";
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(from, from, from)), b(seconds, Vector3f(to, to, to));
    // Giving both ends the slope of the straight line between the keys makes the curve linear,
    // without easing. From 1 to 0.8 over 0.1 seconds the slope is -2 per second. The duration must
    // not be 0.
    a.outSlope = b.inSlope = Vector3f(to - from, to - from, to - from) / seconds;
    scale.curve.AddKey(a);
    scale.curve.AddKey(b);
    // Only the scale is animated, so the button's position and rotation are left as the layout set
    // them.
    clip.scales = {scale};
    return AddAnimationClip(builder, kFile, clip);
}

// Like the plain button, but its states are shown by an animator. The controller is built from
// four clips, four trigger parameters and four states that share one index, then given to an
// animator on the button's object.
void AddAnimatedButton(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    MonoBehaviour* image = nullptr;
    GameObject* button = AddWidget(builder, manager, "Lib Animated Button", &canvas, L::kAnimated, L::kAnimatedColor, image);
    if (button == nullptr)
        return;
    // One state per trigger, reached from any state the moment it is set.
    static const char* const kStates[4] = {"Normal", "Highlighted", "Pressed", "Disabled"};
    AnimatorControllerDescription description;
    description.name = "Lib Animated Button";
    kinetra::StateMachineDescription machine;
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Only "Pressed" changes the scale. The other clips hold it at 1, so that entering one of
        // them brings the button back to full size.
        const bool pressed = std::strcmp(kStates[i], "Pressed") == 0;
        AnimationClip* clip = pressed ? AddScaleClip(builder, "Lib Animated Pressed", 1.0f, L::kPressedScale, L::kPressedSeconds)
                                      : AddScaleClip(builder, (std::string("Lib Animated ") + kStates[i]).c_str(), 1.0f, 1.0f, L::kPressedSeconds);
        // Giving up here keeps clips, names, parameters and states equally long; skipping a single
        // clip would make the later indices point at the wrong entries.
        if (clip == nullptr)
            return;
        description.clips.push_back(clip);
        description.names.push_back(kStates[i]);
        // The hashed name serves as parameter, as state and as the transition's condition. Setting
        // the trigger "Pressed" thus leads to the state of that name.
        const uint32_t id = kinetra::NameToID(kStates[i]);
        description.controller.parameters.push_back({id, kinetra::kTriggerType});
        // The third argument is the clip's index, which equals i because each pass has pushed one
        // clip by now.
        machine.states.push_back(kinetra::MakeClipState(id, i + 1, i, false));
        kinetra::TransitionDescription to;
        // The destination is the state's index in the machine, again i, since states are pushed in
        // the same order.
        to.destination = i;
        to.conditions = {{kinetra::kConditionIf, id}};
        machine.anyStateTransitions.push_back(to);
    }
    // One state machine and one layer with its default settings. The machine is copied in here, so
    // states added to the local variable later would be lost.
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    AnimatorController* controller = AddAnimatorController(builder, kFile, description);
    // No animator is made without a controller, and without an animator the Button script is not
    // added either.
    Animator* animator = controller != nullptr ? AddComponent<Animator>(builder, *button) : nullptr;
    if (animator == nullptr)
        return;
    animator->SetRuntimeAnimatorController(controller);
    // The block of fields is that of the plain button except for the transition and the empty
    // click list; the image is still named as target graphic.
    AddLibraryComponent(builder, manager, *button, "Button", [&] {
        ByteVector fields = SelectableFields(builder, kAnimationTransition, image);
        AppendEvent(fields, builder, {}, "TevloEngine.UI.Button/ButtonClickedEvent, TevloEngine.UI"); // m_OnClick
        return fields;
    }());
}

// The input field: its image, the text it edits and the placeholder, each
// a text over kInputFieldText, and the edit counter its end-edit list
// calls.
void AddInputField(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    using L = UIShowcaseLibraryLayout;
    // This image becomes the target graphic, so the field's background is what gets tinted.
    MonoBehaviour* image = nullptr;
    GameObject* field = AddWidget(builder, manager, "Lib Input Field", &canvas, L::kInputFieldRoom, L::kInputFieldColor, image);
    // Both texts are children of the field and are created with the field's own rectangle for the
    // moment; the smaller text area is set below.
    GameObject* label = field != nullptr ? AddGraphicObject(builder, "Lib Input Field Text", field, L::kInputFieldRoom) : nullptr;
    GameObject* hint = field != nullptr ? AddGraphicObject(builder, "Lib Input Field Placeholder", field, L::kInputFieldRoom) : nullptr;
    if (label == nullptr || hint == nullptr)
        return;
    // Text and placeholder lie over the same area, so the hint appears just where typed text will
    // begin.
    PlaceInside(*label, L::kInputFieldRoom, L::kInputFieldText);
    PlaceInside(*hint, L::kInputFieldRoom, L::kInputFieldText);
    // The edited text starts empty, in step with the empty m_Text stored in the field's own data
    // further down.
    MonoBehaviour* text = AddLibraryComponent(builder, manager, *label, "Text", TextFields(builder, L::kInputFieldTextColor, ""));
    MonoBehaviour* placeholder =
        AddLibraryComponent(builder, manager, *hint, "Text", TextFields(builder, L::kPlaceholderColor, L::kPlaceholderString));
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    if (text == nullptr || placeholder == nullptr || script == nullptr)
        return;
    script->Init(kShowcaseEditCounterClassName, kShowcaseEditCounterClassName, "", kShowcaseScriptsAssembly, false);
    ByteVector counterFields;
    ScriptFieldBytes::Append<int32_t>(counterFields, 0); // edits
    // The counter has to exist before the field's events are written, because the end-edit list
    // refers to it.
    MonoBehaviour* counter = AddScriptComponent(builder, script, *field, counterFields);
    if (counter == nullptr)
        return;
    ByteVector fields = SelectableFields(builder, kColorTint, image);
    ScriptFieldBytes::AppendReference(fields, builder, text);        // m_TextComponent
    ScriptFieldBytes::AppendReference(fields, builder, placeholder); // m_Placeholder
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_ContentType: standard
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_InputType: standard
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_KeyboardType: default
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_LineType: single line
    AppendFlag(fields, false);                                       // m_HideMobileInput
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_CharacterValidation: none
    ScriptFieldBytes::Append<int32_t>(fields, 0);                    // m_CharacterLimit: none
    // The two events are told apart by their position alone, end-edit first. Swapping them would
    // count each typed change and not each finished edit.
    AppendEvent(fields, builder, {{counter, "Count"}}, "TevloEngine.UI.InputField/SubmitEvent, TevloEngine.UI"); // m_EndEdit
    AppendEvent(fields, builder, {}, "TevloEngine.UI.InputField/OnChangeEvent, TevloEngine.UI");               // m_OnValueChange
    AppendColor(fields, 168 / 255.0f, 206 / 255.0f, 1, 192 / 255.0f); // m_SelectionColor
    ScriptFieldBytes::AppendString(fields, "");                       // m_Text
    ScriptFieldBytes::Append<float>(fields, 1.7f);                    // m_CaretBlinkRate
    AddLibraryComponent(builder, manager, *field, "InputField", fields);
}

// The event path: the canvas's graphic raycaster, and an event system
// whose touch input module turns the host's touches into pointer events.
void AddEventPath(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    // The raycaster goes on the canvas's own object and lets touches find the graphics beneath
    // that canvas.
    ByteVector raycaster;
    AppendFlag(raycaster, true);                     // m_IgnoreReversedGraphics
    ScriptFieldBytes::Append<int32_t>(raycaster, 0);  // m_BlockingObjects: none
    ScriptFieldBytes::Append<int32_t>(raycaster, -1); // m_BlockingMask: every layer
    AddLibraryComponent(builder, manager, canvas, "GraphicRaycaster", raycaster);
    // The event system is a root object of its own and not a child of the canvas.
    GameObject* go = AddUIObject(builder, "Lib Event System", nullptr);
    if (go == nullptr)
        return;
    ByteVector system;
    ScriptFieldBytes::AppendReference(system, 0);   // m_FirstSelected
    AppendFlag(system, true);                       // m_sendNavigationEvents
    // How far a touch may move, in pixels, before it counts as a drag and no longer as a click.
    ScriptFieldBytes::Append<int32_t>(system, 5);   // m_DragThreshold
    // These two classes live in the library's other namespace, so the scripts are requested with
    // it explicitly. Both go on the same object, where the event system looks for its input
    // modules.
    AddScriptComponent(builder, LibraryScript(builder, manager, "EventSystem", kEventSystemsNamespace), *go, system);
    ByteVector module;
    AppendFlag(module, false); // m_AllowActivationOnStandalone
    AddScriptComponent(builder, LibraryScript(builder, manager, "TouchInputModule", kEventSystemsNamespace), *go, module);
}

// The calls don't depend on each other's results: a widget that cannot be built is left out, and
// the ones after it are still added.
void AddLibraryWidgets(DataFolderBuilder& builder, MonoManager& manager, GameObject& canvas)
{
    AddEventPath(builder, manager, canvas);
    AddButton(builder, manager, canvas);
    AddSlider(builder, manager, canvas);
    AddToggles(builder, manager, canvas);
    AddScrollView(builder, manager, canvas);
    AddAnimatedButton(builder, manager, canvas);
    AddInputField(builder, manager, canvas);
}

// Builds the library's canvas in stages: canvas and scaler, generated textures, sprites cut from
// them, single graphics, then layouts and widgets. A missing texture or sprite ends the function,
// so nothing after that stage is added.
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
        // With a match of 0 only the width sets the scale and with 1 only the height. On a screen
        // twice the reference size in both directions the scale is 2 whatever the match.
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
        // An 8x8 texture with a frame of kSlicedBorder texels. With a border of 2, columns and
        // rows 0, 1, 6 and 7 belong to the frame and a 4x4 core is left.
        const bool border = x < L::kSlicedBorder || y < L::kSlicedBorder || x >= 8 - L::kSlicedBorder || y >= 8 - L::kSlicedBorder;
        const unsigned char* c = border ? L::kBorderTexel : L::kInnerTexel;
        t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = 255;
    });
    // An all-white texture leaves the image's colour as the colour seen, since the two are
    // multiplied.
    Texture2D* white = AddNearestTexture(builder, "UI Library White", 8, [](uint8_t* t, int, int) { t[0] = t[1] = t[2] = t[3] = 255; });
    Texture2D* quadrants = AddNearestTexture(builder, "UI Library Quadrants", 4, [](uint8_t* t, int x, int y) {
        // The index is 0 at the lower left, 1 at the lower right, 2 at the upper left and 3 at the
        // upper right: texel (3, 1) takes colour 1 and texel (0, 3) colour 2.
        const unsigned char* c = L::kQuadrantTexels[(y >= 2 ? 2 : 0) + (x >= 2 ? 1 : 0)];
        t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = 255;
    });
    if (bordered == nullptr || white == nullptr || quadrants == nullptr)
        return;
    // The sprite's border has to equal the texture's frame, so both come from one constant.
    // Otherwise slicing would stretch part of the frame or keep part of the core unstretched.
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
        // White leaves the sprite's own colours as they are.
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
        // A quarter of the image is drawn and the rest stays empty.
        s.fillAmount = 0.25f;
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, L::kFilledColor, s));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Raw", canvas, L::kRaw))
    {
        const float white4[4] = {1, 1, 1, 1};
        ByteVector fields = GraphicFields(white4);
        ScriptFieldBytes::AppendReference(fields, builder, quadrants); // m_Texture
        // The rectangle is x, y, width, height in texture coordinates: the right half at full
        // height. Of the 4x4 texture that is columns 2 and 3, so only the two right-hand quadrants
        // show.
        const float uv[4] = {0.5f, 0.0f, 0.5f, 1.0f};
        AppendFloats(fields, uv, 4); // m_UVRect
        AddLibraryComponent(builder, manager, *go, "RawImage", fields);
    }
    if (GameObject* mask = AddGraphicObject(builder, "Lib Mask", canvas, L::kMask))
    {
        // The image is added first, as the mask takes its shape from the graphic on the same
        // object. With the mask graphic shown, the image is also visible itself.
        AddLibraryComponent(builder, manager, *mask, "Image", ImageFields(builder, L::kMaskColor, {}));
        ByteVector maskFields;
        AppendFlag(maskFields, true); // m_ShowMaskGraphic
        AddLibraryComponent(builder, manager, *mask, "Mask", maskFields);
        // The child's rect is relative to the mask's centre.
        const float cx = (L::kMask[0] + L::kMask[2]) / 2, cy = (L::kMask[1] + L::kMask[3]) / 2;
        // The same conversion as in PlaceInside, done before the child is created, so that it is
        // placed just once.
        const float local[4] = {L::kClipped[0] - cx, L::kClipped[1] - cy, L::kClipped[2] - cx, L::kClipped[3] - cy};
        if (GameObject* child = AddGraphicObject(builder, "Lib Clipped", mask, local))
            AddLibraryComponent(builder, manager, *child, "Image", ImageFields(builder, L::kClippedColor, {}));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Shadowed", canvas, L::kShadowed))
    {
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, L::kShadowedColor, {}));
        // The effect is a second component on the image's object. It needs no graphic of its own,
        // because it adds shifted copies to the mesh of the one already there.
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
        // The tiled image repeats the small quadrant sprite across its rectangle, where a simple
        // image would stretch it.
        s.type = 2;
        AddLibraryComponent(builder, manager, *go, "Image", ImageFields(builder, white4, s));
    }
    if (GameObject* go = AddGraphicObject(builder, "Lib Text", canvas, L::kText))
    {
        AddLibraryComponent(builder, manager, *go, "Text", TextFields(builder, L::kTextColor, L::kTextString));
        ByteVector outline;
        AppendFloats(outline, L::kOutlineColor, 4); // m_EffectColor
        // The two components have opposite signs. The outline uses each sign combination of the
        // distance, so the text gets an edge on all sides.
        const float distance[2] = {L::kOutlineDistance, -L::kOutlineDistance};
        AppendFloats(outline, distance, 2); // m_EffectDistance
        AppendFlag(outline, true);          // m_UseGraphicAlpha
        AddLibraryComponent(builder, manager, *go, "Outline", outline);
    }
    // Layouts and widgets come after the single graphics and hang under the same canvas.
    AddLibraryLayouts(builder, manager, *canvas);
    AddLibraryWidgets(builder, manager, *canvas);
}
} // namespace

// Sets up the camera, the three kinds of canvas and the objects listed in the layout table, then
// adds the library's part and the script that goes on the overlay canvas. Without the canvas class
// the scene keeps just its camera.
void AddUIShowcaseScene(DataFolderBuilder& builder, MonoManager& manager)
{
    using L = UIShowcaseLayout;
    Camera* camera = AddMainCamera(builder, kFile);
    // A throwaway canvas outside the builder shows whether the class can be produced at all, and
    // it is destroyed at once so that it doesn't end up in the data.
    Object* probe = Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool haveUI = dynamic_cast<UI::Canvas*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    if (camera == nullptr || !haveUI)
        return;
    // Moved back along z so that objects near z = 0 lie in front of the camera.
    camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    camera->SetOrthographic(true);
    // The orthographic size is half the height seen: a size of 5 shows 10 units from bottom to
    // top.
    camera->SetOrthographicSize(L::kOrthographicSize);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(L::kBackground[0], L::kBackground[1], L::kBackground[2], 1.0f));

    GameObject* overlay = AddUIObject(builder, "UI Overlay", nullptr);
    GameObject* world = AddUIObject(builder, "UI World", nullptr);
    GameObject* onCamera = AddUIObject(builder, "UI Camera Canvas", nullptr);
    // All three canvases' objects are needed, since the table below hands out elements to each of
    // them.
    if (overlay == nullptr || world == nullptr || onCamera == nullptr)
        return;
    AddCanvas(builder, *overlay, UI::Canvas::kScreenSpaceOverlay);
    AddCanvas(builder, *world, UI::Canvas::kWorldSpace);
    if (UI::Canvas* c = AddCanvas(builder, *onCamera, UI::Canvas::kScreenSpaceCamera))
    {
        // A canvas in this mode is drawn through the given camera, at the plane distance set next,
        // so objects nearer than that can cover it.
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
            // The rectangle's lower left corner becomes the position and its size the scale: {-2,
            // -1, 1, 1} puts the unit quad at (-2, -1) and scales it by (3, 2).
            const float* r = L::kCover;
            AddMeshRendererObject(builder, kFile, "UI Cover", *quad, Vector3f(r[0], r[1], L::kCoverZ), Vector3f(r[2] - r[0], r[3] - r[1], 1.0f),
                {grey});
        }

    // The group's alpha applies to what lies beneath it, which is why the faded element is
    // parented here and not directly to the overlay.
    GameObject* group = AddUIObject(builder, "UI Group", overlay);
    if (UI::CanvasGroup* g = group != nullptr ? AddComponent<UI::CanvasGroup>(builder, *group) : nullptr)
        g->SetAlpha(L::kGroupAlpha);
    GameObject* nested = AddUIObject(builder, "UI Nested", overlay);
    if (UI::Canvas* c = nested != nullptr ? AddCanvas(builder, *nested, UI::Canvas::kWorldSpace) : nullptr)
    {
        // A nested canvas takes its place in its parent's order unless it overrides the sorting,
        // so the order set next has an effect only with this flag.
        c->SetOverrideSorting(true);
        c->SetSortingOrder(L::kNestedSortingOrder);
    }
    // Holds the latest mask while the table is walked. An element of kind 2 becomes its child, so
    // the mask's row has to come before the rows it clips.
    GameObject* mask = nullptr;
    for (const UIShowcaseElement& e : L::kElements)
    {
        GameObject* parent = overlay;
        // The name is tested before the kind, so a named element goes to its own canvas or group
        // whatever its kind. Elements that match none of the tests stay under the overlay.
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
            // The mask's object has its renderer by now; falling through would create a second
            // object with the same name.
            continue;
        }
        AddRenderer(builder, e.name, parent);
    }

    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kFile, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kFile, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return;
    // Runs only once the script and behaviour exist, so a failure there leaves out the library's
    // part too.
    AddUILibraryShowcase(builder, manager);
    // The assembly is entered without a search for an earlier entry, so this function should run
    // once per manager.
    manager.GetAssemblyNames().push_back(kUIShowcaseScriptsAssembly);
    script->Init(kUIShowcaseFeederClassName, kUIShowcaseFeederClassName, "", kUIShowcaseScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    // The behaviour goes on the overlay canvas's object and gets no serialized field bytes here.
    overlay->AppendComponentNoNotify(*behaviour);
}
