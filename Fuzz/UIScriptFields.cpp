// The UI library's components ("TevloUserInterface.dll") loaded from fuzzed
// field bytes through the engine's script-field transfer, as a scene file's
// would be: images, raw images, texts, effects, masks, layout groups and
// elements, the fitters and the canvas scaler on a screen-space canvas, and
// the interaction components (selectables with their transitions, buttons,
// toggles and their group, sliders, scrollbars, scroll views, input fields
// with their text and placeholder, event triggers, the event system with its
// modules and the graphic raycaster).
// Then a few frames on a stepped clock with fuzzed touches and typed text,
// each with a canvas update, the event system's update and the late updates
// of the scroll views and input fields, and one batch on the null device.
// Each input runs either on the device's own platform, where a focused field
// opens the shell's on-screen keyboard and the text is typed into it, or on
// a desktop one, where the field edits in place from queued key events.
// Nothing may crash, and no vertex that is not finite may reach a canvas
// renderer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/KeyboardDelegate.h"
#include "Classes/OnScreenKeyboard.h"
#include "Fuzz/FuzzRuntime.h"
#include "Fuzz/UIFuzzStartup.h"
#include "Libraries/UI/Button.h"
#include "Libraries/UI/CanvasScaler.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/EventTrigger.h"
#include "Libraries/UI/GridAndFitters.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/InputModules.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/Masking.h"
#include "Libraries/UI/RawImage.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/ScrollRect.h"
#include "Libraries/UI/Scrollbar.h"
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/Slider.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/Toggle.h"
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
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/Font.h"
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
#include "ScriptApi/Player/ApplicationBindings.h"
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

// The interaction part of the scene: what the frames drive.
struct Scene
{
    std::vector<int> systems;     // event systems, by instance ID
    std::vector<int> scrollViews; // scroll views, by instance ID
    std::vector<int> inputFields; // input fields, by instance ID
    std::vector<int> focused;     // fields a script focuses in the third frame
    std::vector<GameObject*> roots;
};

// One font for the whole run (MakeFontForFuzzing).
::Font* g_Font = nullptr;

TE::Font* ManagedFont() { return reinterpret_cast<TE::Font*>(ObjectToScriptingObject(g_Font)); }

template<class T>
int IdOf(T* managed)
{
    return managed != nullptr ? ScriptingObjectToObjectOrNull<::Object>(managed)->GetInstanceID() : 0;
}

// The managed object of a live component, or none.
template<class T>
T* Alive(int id)
{
    ::Object* o = Object::FindObjectByInstanceID(id);
    return o != nullptr ? reinterpret_cast<T*>(ObjectToScriptingObject(o)) : nullptr;
}

TE::RectTransform* RectOf(GameObject& go) { return reinterpret_cast<TE::RectTransform*>(ObjectToScriptingObject(go.QueryTransform())); }

TE::UI::Graphic* ImageOn(GameObject& go, Input& input) { return reinterpret_cast<TE::UI::Graphic*>(Add<TE::UI::Image>(go, input)); }

// A child that fills its parent (the areas of sliders and scrollbars).
GameObject& Area(const char* name, GameObject& parent)
{
    GameObject& go = MakeUI(name, &parent);
    UI::RectTransform* rect = UI::AsRectTransform(go.QueryTransform());
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 1));
    rect->SetSizeDelta(Vector2f(0, 0));
    return go;
}

// The selectable's own graphic is its target unless the input says not.
// Here and in the wiring below an input that has ended (zeros) wires
// everything, so that short inputs reach the working widgets.
void Target(TE::UI::Selectable* s, TE::UI::Graphic* g, Input& input)
{
    if ((input.Byte() & 1) == 0)
        s->set_targetGraphic(g);
}

TE::UI::Scrollbar* AddScrollbar(GameObject& parent, Input& input)
{
    GameObject& go = Graphic("scrollbar", parent, input);
    TE::UI::Graphic* background = ImageOn(go, input);
    auto* bar = Add<TE::UI::Scrollbar>(go, input);
    GameObject& handle = Graphic("handle", Area("sliding area", go), input);
    TE::UI::Graphic* image = ImageOn(handle, input);
    const uint8_t wiring = uint8_t(~input.Byte());
    if (wiring & 1)
        bar->set_handleRect(RectOf(handle));
    if (wiring & 2)
        bar->set_targetGraphic(wiring & 4 ? image : background);
    return bar;
}

void AddWidget(GameObject& canvas, Input& input, Scene& scene, TE::UI::ToggleGroup*& group)
{
    const uint8_t kind = input.Byte();
    GameObject& go = Graphic("widget", canvas, input);
    switch (kind % 8)
    {
    case 0: {
        TE::UI::Graphic* g = ImageOn(go, input);
        Target(Add<TE::UI::Selectable>(go, input), g, input);
        break;
    }
    case 1: {
        TE::UI::Graphic* g = ImageOn(go, input);
        Target(Add<TE::UI::Button>(go, input), g, input);
        break;
    }
    case 2: {
        TE::UI::Graphic* g = ImageOn(go, input);
        auto* toggle = Add<TE::UI::Toggle>(go, input);
        Target(toggle, g, input);
        GameObject& check = Graphic("checkmark", go, input);
        TE::UI::Graphic* mark = ImageOn(check, input);
        const uint8_t wiring = uint8_t(~input.Byte());
        if (wiring & 1)
            toggle->graphic = mark;
        if (wiring & 2)
        {
            if (group == nullptr || !TE::Object::op_Implicit(group))
                group = Add<TE::UI::ToggleGroup>(Graphic("group", canvas, input), input);
            toggle->set_group(group);
        }
        break;
    }
    case 3: {
        TE::UI::Graphic* g = ImageOn(go, input);
        auto* slider = Add<TE::UI::Slider>(go, input);
        Target(slider, g, input);
        GameObject& fill = Graphic("fill", Area("fill area", go), input);
        ImageOn(fill, input);
        GameObject& handle = Graphic("handle", Area("handle area", go), input);
        ImageOn(handle, input);
        const uint8_t wiring = uint8_t(~input.Byte());
        if (wiring & 1)
            slider->set_fillRect(RectOf(fill));
        if (wiring & 2)
            slider->set_handleRect(RectOf(handle));
        break;
    }
    case 4: {
        AddScrollbar(go, input);
        break;
    }
    case 5: {
        ImageOn(go, input);
        if (input.Byte() & 1)
            Add<TE::UI::Mask>(go, input);
        auto* scroll = Add<TE::UI::ScrollRect>(go, input);
        scene.scrollViews.push_back(IdOf(scroll));
        GameObject& content = Graphic("content", go, input);
        if (input.Byte() & 1)
            Add<TE::UI::VerticalLayoutGroup>(content, input);
        if (input.Byte() & 1)
            Add<TE::UI::ContentSizeFitter>(content, input);
        const int items = input.Byte() % 4;
        for (int i = 0; i < items; ++i)
        {
            GameObject& item = Graphic("item", content, input);
            TE::UI::Graphic* g = ImageOn(item, input);
            Target(Add<TE::UI::Button>(item, input), g, input);
        }
        const uint8_t wiring = uint8_t(~input.Byte());
        if (wiring & 1)
            scroll->set_content(RectOf(content));
        if (wiring & 2)
            scroll->set_verticalScrollbar(AddScrollbar(go, input));
        if (wiring & 4)
            scroll->set_horizontalScrollbar(AddScrollbar(go, input));
        break;
    }
    case 6: {
        // The field's stored fields from the input (its links, types,
        // validation, limit, colours, blink rate and callback lists), then
        // its text and placeholder as children, wired unless the input says
        // not; a script may make it interactable and focus it once the frames
        // run, as a tap would.
        TE::UI::Graphic* g = ImageOn(go, input);
        auto* field = Add<TE::UI::InputField>(go, input);
        Target(field, g, input);
        scene.inputFields.push_back(IdOf(field));
        GameObject& textGo = Graphic("text", go, input);
        auto* text = Add<TE::UI::Text>(textGo, input);
        GameObject& placeholderGo = Graphic("placeholder", go, input);
        TE::UI::Text* placeholderText = nullptr;
        TE::UI::Graphic* placeholder = nullptr;
        if (input.Byte() & 1)
            placeholder = ImageOn(placeholderGo, input);
        else
            placeholder = reinterpret_cast<TE::UI::Graphic*>(placeholderText = Add<TE::UI::Text>(placeholderGo, input));
        const uint8_t wiring = uint8_t(~input.Byte());
        if (wiring & 1)
            field->set_textComponent(text);
        if (wiring & 2)
            field->set_placeholder(placeholder);
        if (wiring & 4)
            text->set_font(ManagedFont());
        if ((wiring & 8) && placeholderText != nullptr)
            placeholderText->set_font(ManagedFont());
        if (wiring & 16)
        {
            field->set_interactable(true);
            scene.focused.push_back(IdOf(field));
        }
        // Loaded fields are enabled with the values read: once more through
        // the field's disable and enable steps.
        go.Deactivate(0);
        go.Activate();
        break;
    }
    default: {
        ImageOn(go, input);
        Add<TE::EventSystems::EventTrigger>(go, input);
        break;
    }
    }
}

void BuildInteraction(GameObject& canvas, Input& input, Scene& scene)
{
    Add<TE::UI::GraphicRaycaster>(canvas, input);
    GameObject& events = MakeUI("events", nullptr);
    scene.roots.push_back(&events);
    scene.systems.push_back(IdOf(Add<TE::EventSystems::EventSystem>(events, input)));
    // An input that has ended reads zeros: a touch module then, and one
    // touch per frame, so that short inputs reach the widgets too.
    const uint8_t modules = input.Byte() ^ 1;
    if (modules & 1)
        Add<TE::EventSystems::TouchInputModule>(events, input);
    if (modules & 2)
        Add<TE::EventSystems::StandaloneInputModule>(events, input);
    TE::UI::ToggleGroup* group = nullptr;
    const int widgets = 1 + input.Byte() % 4;
    for (int i = 0; i < widgets; ++i)
        AddWidget(canvas, input, scene, group);
}

// The host the frames read: fuzzed touches and a clock that moves only by
// the fuzzed step of each frame.
class FuzzTouches : public HostInput
{
public:
    std::vector<HostTouch> touches;
    int GetTouchCount() const override { return int(touches.size()); }
    bool GetTouch(int index, HostTouch& touch) const override
    {
        if (index < 0 || size_t(index) >= touches.size())
            return false;
        touch = touches[size_t(index)];
        return true;
    }
};

class FuzzClock : public HostClock
{
public:
    uint64_t ticks = 5'000'000'000ull;
    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& n, uint32_t& d) const override { n = d = 1; }
};

FuzzTouches g_Touches;
FuzzClock g_Clock;
TimeManager* g_Time = nullptr;

// A script method run as the player runs one: what it raises is logged
// there and ends only that call.
template<class F>
void AsThePlayerCalls(F&& call)
{
    try
    {
        call();
    }
    catch (const ScriptException&)
    {
    }
}

HostTouch Touch(int32_t finger, Vector2f position, int32_t phase)
{
    HostTouch t;
    t.fingerId = finger;
    t.position = position;
    t.rawPosition = position;
    t.phase = phase;
    return t;
}

// One gesture per input, so that presses, drags and releases of one finger
// line up across the frames: after a first frame without touches (in which
// the event system picks its module), finger 0 begins at a fuzzed point,
// moves by a fuzzed step each frame and ends (or is cancelled) in the last
// one. Other fingers come and go at random.
// The gesture's shape, read first so that it stays put while the scene's
// bytes change.
struct Gesture
{
    int frames;
    uint8_t bits;
    Vector2f start;
    Vector2f step;

    explicit Gesture(Input& input)
        : frames(3 + input.Byte() % 8), bits(input.Byte()), start(float(input.Byte()) * 1.3f - 10.0f, float(input.Byte()) - 8.0f),
          step(float(int8_t(input.Byte())) * 0.25f, float(int8_t(input.Byte())) * 0.25f)
    {
    }
};

// Text typed in one frame. On the device's platform it goes to the shell's
// keyboard as its editor's events do (typed text, Backspace, Return, Escape),
// after the main loop's pass that shows the editor; on a desktop one it goes
// into the event queue as key-down events, which the selected field reads
// when the event system sends it its update.
constexpr const char* kTyped[] = {"a", "Z9", "-", ".", "@", " ", "'", "\n", "\r", "\t", "\xC3\xA9", "\xE4\xB8\x80", "\x03", "ab\rc", "12.5"};
constexpr int kKeys[] = {8, 127, 278, 279, 97, 99, 118, 120, 276, 275, 273, 274, 13, 271, 27};
constexpr char16_t kCharacters[] = {u'a', u'Z', u'0', u'7', u'-', u'.', u' ', u'\'', u'@', u'\t', u'\r', u'\n', char16_t(3),
    char16_t(0xE9), char16_t(0x4E00), char16_t(127), char16_t(0)};

void TypeText(Input& input, bool onScreenKeyboard)
{
    const uint8_t count = input.Byte() % 4;
    if (onScreenKeyboard)
    {
        KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
        keyboard.RunDeferred();
        for (int i = 0; i < count; ++i)
        {
            const uint8_t b = input.Byte();
            switch (b % 8)
            {
            case 0: keyboard.OnBackspace(); break;
            case 1: keyboard.OnReturn(); break;
            case 2: keyboard.OnEscape(); break;
            default: keyboard.OnTextTyped(kTyped[(b >> 3) % (sizeof kTyped / sizeof kTyped[0])]); break;
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const uint8_t b = input.Byte();
        InputEvent e;
        e.type = 4; // key down
        e.modifiers = input.Byte() & 0x0F;
        if (b & 0x80)
            e.keyCode = uint16_t(kKeys[b % (sizeof kKeys / sizeof kKeys[0])]);
        else
            e.character = kCharacters[b % (sizeof kCharacters / sizeof kCharacters[0])];
        GetInputEventQueue()->Add(e);
    }
}

void RunFrames(GameObject& canvas, UI::Canvas& native, Input& input, Scene& scene, const Gesture& g, bool onScreenKeyboard)
{
    g_Time->ResetTime();
    const int frames = g.frames;
    const uint8_t gesture = g.bits;
    const Vector2f start = g.start;
    const Vector2f step = g.step;
    for (int f = 0; f < frames; ++f)
    {
        g_Touches.touches.clear();
        int32_t phase = f == 1 ? kTouchBegan : (gesture & 2) != 0 && f % 2 == 0 ? kTouchStationary : kTouchMoved;
        if (f == frames - 1)
            phase = (gesture & 1) != 0 ? kTouchCanceled : kTouchEnded;
        const Vector2f at(start.x + step.x * float(f - 1), start.y + step.y * float(f - 1));
        if (f > 0 && (gesture & 4) == 0)
            g_Touches.touches.push_back(Touch(0, at, phase));
        if (f > 0 && (gesture & 8) != 0)
        {
            const int32_t finger = 1 + input.Byte() % 3;
            const Vector2f other(float(input.Byte()) * 1.3f - 10.0f, float(input.Byte()) - 8.0f);
            g_Touches.touches.push_back(Touch(finger, other, input.Byte() % 5));
        }
        UI::CanvasManager::UpdateCanvasRects();
        AsThePlayerCalls([] { TE::Canvas::SendWillRenderCanvases(); });
        RequireFinite(*canvas.QueryTransform());
        native.PrepareForRendering();
        // Frames of 0 to 255 ms: a stopped clock included.
        g_Clock.ticks += uint64_t(input.Byte()) * 1'000'000ull;
        g_Time->Update();
        // Once the event system has chosen its module (which clears the
        // selection), scripts focus their fields.
        if (f == 2)
            for (int id : scene.focused)
                if (auto* field = Alive<TE::UI::InputField>(id))
                    AsThePlayerCalls([&] { field->ActivateInputField(); });
        if (!scene.inputFields.empty())
            TypeText(input, onScreenKeyboard);
        for (int id : scene.systems)
            if (auto* system = Alive<TE::EventSystems::EventSystem>(id); system != nullptr && system->IsActive())
                AsThePlayerCalls([&] { system->Update(); });
        GetInputEventQueue()->Clear();
        for (int id : scene.scrollViews)
            if (auto* scroll = Alive<TE::UI::ScrollRect>(id); scroll != nullptr && scroll->UIBehaviour::IsActive())
                AsThePlayerCalls([&] { scroll->LateUpdate(); });
        for (int id : scene.inputFields)
            if (auto* field = Alive<TE::UI::InputField>(id); field != nullptr && field->UIBehaviour::IsActive())
                AsThePlayerCalls([&] { field->LateUpdate(); });
    }
    g_Touches.touches.clear();
}

// The managed objects of one input, and the native values their finalizers
// free, live on until a later collection, so nearly every input ends with
// blocks not yet freed; the fuzzer's leak check stays off unless the command
// line turns it on (a later flag wins).
char* g_Arguments[256];
bool g_CollectEveryInput = false;

void TurnOffLeakCheck(int* argc, char*** argv)
{
    static char flag[] = "-detect_leaks=0";
    const int count = *argc;
    for (int i = 1; i < count; ++i)
        if (std::string((*argv)[i]) == "-detect_leaks=1")
            g_CollectEveryInput = true;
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
    Require(StartUILibraryForFuzzing(&InstallPlatformServicesInternalCalls));
    g_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Require(g_Time != nullptr);
    GetManagerTable().SetManager(kTimeManagerSlot, g_Time);
    SetHostClock(&g_Clock);
    SetHostInput(&g_Touches);
    g_Font = MakeFontForFuzzing();
    // A first script component makes the table of the classes' message
    // caches, which must outlive the handler below (statics made later are
    // destroyed first).
    {
        Input none{nullptr, 0};
        GameObject& first = MakeUI("first", nullptr);
        Add<TE::UI::LayoutElement>(first, none);
        DestroyObjectChecked(&first, true);
    }
    // What the last inputs left for the finalizers is freed before the
    // sanitizer's check at exit, including objects a stale word in static
    // data (the fuzzer's own tables of recent comparisons) still reaches.
    std::atexit([] {
        Object::DestroyImmediate(g_Font);
        // The script records made for the classes of components added at
        // run time (the caret object's layout element, for one).
        std::vector<Object*> scripts;
        Object::FindObjectsOfType(MonoScript::kClassID, &scripts, false);
        for (Object* script : scripts)
            Object::DestroyImmediate(script);
        ScriptRunAllFinalizersAtExit();
        KeyboardDelegate::DestroyInstance();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    if (size < 1)
        return 0;
    Input input{data, size};
    const Gesture gesture(input);
    // The device's own platform (an on-screen keyboard) or a desktop one.
    const bool onScreenKeyboard = (gesture.bits & 16) == 0;
    SetApplicationPlatformOverride(onScreenKeyboard ? -1 : 13);
    GameObject& canvas = MakeUI("canvas", nullptr);
    std::string error;
    auto* c = dynamic_cast<UI::Canvas*>(AddComponentFromName(canvas, "Canvas", &error));
    Require(c != nullptr);
    c->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    Build(canvas, input);
    Scene scene;
    BuildInteraction(canvas, input, scene);
    // Loaded objects are enabled with the values read: once more through
    // their disable and enable steps.
    if (input.Byte() & 1)
    {
        canvas.Deactivate(0);
        canvas.Activate();
    }

    RunFrames(canvas, *c, input, scene, gesture, onScreenKeyboard);
    AsThePlayerCalls([] { TE::Canvas::SendWillRenderCanvases(); });
    RequireFinite(*canvas.QueryTransform());
    UI::CanvasManager::UpdateCanvasRects();
    UI::CanvasManager::RenderOverlays();

    for (GameObject* root : scene.roots)
        DestroyObjectChecked(root, true);
    DestroyObjectChecked(&canvas, true);
    // The next input starts with no keyboard, whatever a field left open.
    KeyboardDelegate::DestroyInstance();
    TE::UI::InputField::m_Keyboard = nullptr;
    TE::UI::InputField::s_KeyboardOwner = 0;
    GetInputEventQueue()->Clear();
    // The managed objects of destroyed components live until a collection.
    // With leak checking on, every input is collected before the check
    // looks, so that what is left over is a real leak.
    if (g_CollectEveryInput || ++runs % 256 == 0)
    {
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
    }
    return 0;
}
