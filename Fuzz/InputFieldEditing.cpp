// Random key and text sequences through an input field edited in place (a
// desktop platform, so no on-screen keyboard): every content type, line type
// and character limit, key-down events through the event queue, pastes from
// the process copy buffer, caret and selection stores, and the canvas update
// that draws the caret or the selection. After every batch the caret and the
// selection lie inside the text, the text is no longer than a set limit,
// every character is one the content type's validation lets in, and the
// caret object holds whole quads of finite vertices.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Fuzz/UIFuzzStartup.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptShutdown.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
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
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/ApplicationBindings.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace
{
namespace TE = TevloEngine;
using TE::UI::InputField;

// A broken invariant names itself before the abort.
#define Require(ok) RequireAt(ok, #ok, __LINE__)
void RequireAt(bool ok, const char* what, int line)
{
    if (ok)
        return;
    fprintf(stderr, "InputFieldEditing.cpp:%d: %s\n", line, what);
    abort();
}

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// One scene for the whole run: a canvas, the field and its text in a font
// of made-up glyphs for the printable ASCII characters and two accented
// letters. Reusing it keeps every native block reachable between inputs.
GameObject* g_Canvas = nullptr;
GameObject* g_FieldGo = nullptr;
InputField* g_Field = nullptr;
TE::UI::Text* g_Text = nullptr;
uint32_t g_Handles[2];
// The leak checker does not scan the collector's heap, so the native values
// that the scene's managed objects own (text generators, the key event) are
// also noted here, in static data it does scan. They are the same blocks for
// the whole run and their finalizers free them at exit. The shared empty
// style, which the clipboard's text editor takes, is one of them.
void* g_NativeValues[5];

void NoteNativeValues()
{
    auto ptrOf = [](TE::TextGenerator* g) { return g != nullptr ? g->m_Ptr : nullptr; };
    g_NativeValues[0] = ptrOf(g_Field->m_InputTextCache);
    g_NativeValues[1] = ptrOf(g_Text->m_TextCache);
    g_NativeValues[2] = ptrOf(g_Text->m_TextCacheForLayout);
    g_NativeValues[3] = g_Field->m_ProcessingEvent != nullptr ? g_Field->m_ProcessingEvent->m_Ptr : nullptr;
    g_NativeValues[4] = TE::GUIStyle::get_none()->m_Ptr;
}

GameObject& MakeUI(const char* name, GameObject* parent)
{
    GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent->QueryTransform());
    return go;
}

void BuildScene()
{
    g_Canvas = &MakeUI("canvas", nullptr);
    std::string error;
    auto* c = dynamic_cast<UI::Canvas*>(AddComponentFromName(*g_Canvas, "Canvas", &error));
    Require(c != nullptr);
    c->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    g_FieldGo = &MakeUI("field", g_Canvas);
    UI::AsRectTransform(g_FieldGo->QueryTransform())->SetSizeDelta(Vector2f(120, 40));
    GameObject& textGo = MakeUI("text", g_FieldGo);
    UI::RectTransform* textRect = UI::AsRectTransform(textGo.QueryTransform());
    textRect->SetAnchorMin(Vector2f(0, 0));
    textRect->SetAnchorMax(Vector2f(1, 1));
    textRect->SetSizeDelta(Vector2f(0, 0));
    Component* text = AddComponentOfClassOrScript(textGo, ::MonoBehaviour::kClassID, ScriptClassSlot<TE::UI::Text>::klass, &error);
    Require(text != nullptr);
    g_Text = reinterpret_cast<TE::UI::Text*>(ObjectToScriptingObject(text));
    g_Text->set_font(reinterpret_cast<TE::Font*>(ObjectToScriptingObject(MakeFontForFuzzing())));
    g_Text->set_supportRichText(false);
    Component* field = AddComponentOfClassOrScript(*g_FieldGo, ::MonoBehaviour::kClassID, ScriptClassSlot<InputField>::klass, &error);
    Require(field != nullptr);
    g_Field = reinterpret_cast<InputField*>(ObjectToScriptingObject(field));
    g_Field->set_textComponent(g_Text);
    g_FieldGo->Deactivate(0);
    g_FieldGo->Activate();
    g_Handles[0] = ScriptGCHandleNew(g_Field, false);
    g_Handles[1] = ScriptGCHandleNew(g_Text, false);
}

// What each validation lets into a text, character by character, and the
// counts that only typing one at a time keeps.
bool TextIsValid(const std::u16string& t, InputField::CharacterValidation v, bool multiLine)
{
    for (size_t i = 0; i < t.size(); ++i)
    {
        const char16_t c = t[i];
        // Typed keys pass the font's glyph check, pasted text only loses
        // what lies below the space: a pasted DEL enters unvalidated text.
        if (c < 32 && c != u'\n' && c != u'\t')
            return false;
        if (!multiLine && c == u'\t')
            return false;
    }
    auto count = [&](char16_t c) { return std::count(t.begin(), t.end(), c); };
    auto asciiAlnum = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); };
    switch (v)
    {
    case InputField::Integer:
    case InputField::Decimal:
        for (size_t i = 0; i < t.size(); ++i)
        {
            const char16_t c = t[i];
            if (!((c >= u'0' && c <= u'9') || (c == u'-' && i == 0) || (c == u'.' && v == InputField::Decimal)))
                return false;
        }
        return count(u'.') <= 1;
    case InputField::ValidationAlphanumeric:
        return std::all_of(t.begin(), t.end(), asciiAlnum);
    case InputField::ValidationName:
        return count(u'\'') <= 1 &&
            std::all_of(t.begin(), t.end(), [](char16_t c) { return ScriptCharIsLetter(c) || c == u' ' || c == u'\''; });
    case InputField::ValidationEmailAddress:
    {
        const std::u16string special = u"!#$%&'*+-/=?^_`{|}~";
        return count(u'@') <= 1 && std::all_of(t.begin(), t.end(), [&](char16_t c) {
            return asciiAlnum(c) || c == u'@' || c == u'.' || special.find(c) != std::u16string::npos;
        });
    }
    default:
        return true;
    }
}

void CheckField(int32_t limit)
{
    ScriptString* s = g_Field->get_text();
    const std::u16string t(ScriptStringChars(s), size_t(ScriptStringLength(s)));
    const int32_t n = int32_t(t.size());
    Require(g_Field->m_CaretPosition >= 0 && g_Field->m_CaretPosition <= n);
    Require(g_Field->m_CaretSelectPosition >= 0 && g_Field->m_CaretSelectPosition <= n);
    if (limit > 0)
        Require(n <= limit);
    if (!TextIsValid(t, g_Field->get_characterValidation(), g_Field->get_multiLine()))
    {
        fprintf(stderr, "validation %d, line type %d, text:", int(g_Field->get_characterValidation()), int(g_Field->get_lineType()));
        for (char16_t c : t)
            fprintf(stderr, " %04X", unsigned(c));
        fprintf(stderr, "\n");
        Require(!"a character the validation refuses entered");
    }
    // The caret object, once made, holds whole quads of finite vertices.
    ::Transform* parent = g_FieldGo->QueryTransform();
    for (int i = 0; i < parent->GetChildrenCount(); ++i)
        if (auto* r = parent->GetChild(i).GetGameObject().QueryComponentOfType<UI::CanvasRenderer>())
        {
            Require(r->GetVertexCount() % 4 == 0);
            for (int k = 0; k < r->GetVertexCount(); ++k)
                Require(std::isfinite(r->GetVertices()[k].position.x) && std::isfinite(r->GetVertices()[k].position.y));
        }
}

constexpr int kKeys[] = {8, 127, 278, 279, 97, 99, 118, 120, 276, 275, 273, 274, 13, 271, 27};
constexpr char16_t kCharacters[] = {u'a', u'Z', u'0', u'7', u'-', u'.', u',', u' ', u'\'', u'@', u'!', u'~', u'\t', u'\r', u'\n',
    char16_t(3), char16_t(0xE9), char16_t(0xC9), char16_t(0x4E00), char16_t(127), char16_t(0)};
constexpr int kPlatforms[] = {13, 1, 2, 0, 7};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Require(StartUILibraryForFuzzing(nullptr));
    BuildScene();
    NoteNativeValues();
    // The scene and its font go before the sanitizer's check at exit, and
    // what the inputs left for the finalizers with them.
    std::atexit([] {
        ::Font* font = ScriptingObjectToObjectOrNull<::Font>(g_Text->get_font());
        DestroyObjectChecked(g_Canvas, true);
        if (font != nullptr)
            Object::DestroyImmediate(font);
        for (uint32_t h : g_Handles)
            ScriptGCHandleFree(h);
        // The script records made for the components' classes.
        std::vector<Object*> scripts;
        Object::FindObjectsOfType(MonoScript::kClassID, &scripts, false);
        for (Object* script : scripts)
            Object::DestroyImmediate(script);
        ScriptRunAllFinalizersAtExit();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    Input input{data, size};
    InputField* f = g_Field;
    SetApplicationPlatformOverride(kPlatforms[input.Byte() % 5]);
    // Each input starts from the same state: unfocused, empty, nothing copied.
    f->DeactivateInputField();
    f->set_text(ScriptStringNew(""));
    f->m_DrawStart = f->m_DrawEnd = 0;
    f->m_WasCanceled = false;
    TE::GUIUtility::set_systemCopyBuffer(ScriptStringNew(""));
    // Every content type, and a few loaded values outside the enumerations.
    f->m_ContentType = InputField::ContentType(int(input.Byte() % 12) - 1);
    f->EnforceContentType();
    const uint8_t line = input.Byte();
    if (f->get_contentType() == InputField::Standard || f->get_contentType() == InputField::Autocorrected || (line & 0x80))
        f->m_LineType = InputField::LineType(int(line % 4));
    f->m_CharacterLimit = int32_t(input.Byte() % 24) - 4;
    const int32_t limit = f->get_characterLimit();
    f->ActivateInputField();
    f->LateUpdate();
    Require(f->get_isFocused());
    auto* eventData = TE::UI::Support::NewObject<TE::EventSystems::BaseEventData>();
    eventData->Construct(nullptr);
    while (input.More())
    {
        const uint8_t op = input.Byte();
        switch (op % 8)
        {
        case 0: // a batch of keys
        case 1:
        case 2:
        {
            const int count = 1 + input.Byte() % 6;
            for (int k = 0; k < count; ++k)
            {
                const uint8_t b = input.Byte();
                InputEvent e;
                e.type = (b & 0x80) ? 4 : 5; // key down, or key up (ignored)
                e.modifiers = input.Byte() & 0x0F;
                if (b & 0x40)
                    e.keyCode = uint16_t(kKeys[b % (sizeof kKeys / sizeof kKeys[0])]);
                else
                    e.character = kCharacters[b % (sizeof kCharacters / sizeof kCharacters[0])];
                GetInputEventQueue()->Add(e);
            }
            f->OnUpdateSelected(eventData);
            GetInputEventQueue()->Clear();
            break;
        }
        case 3: // a paste buffer of fuzzed units
        {
            std::u16string units;
            const int count = input.Byte() % 8;
            for (int k = 0; k < count; ++k)
                units.push_back(kCharacters[input.Byte() % (sizeof kCharacters / sizeof kCharacters[0])]);
            TE::GUIUtility::set_systemCopyBuffer(ScriptStringNewUtf16(units.data(), units.size()));
            break;
        }
        case 4: // caret and selection stores, in range or not
            f->set_selectionAnchorPosition(int32_t(int8_t(input.Byte())));
            f->set_selectionFocusPosition(int32_t(int8_t(input.Byte())));
            break;
        case 5:
            f->UpdateLabel();
            break;
        default: // refocus after a Return or Escape ended the edit
            if (!f->get_isFocused())
            {
                f->ActivateInputField();
                f->LateUpdate();
            }
            break;
        }
        TE::Canvas::SendWillRenderCanvases();
        NoteNativeValues();
        CheckField(limit);
    }
    NoteNativeValues();
    return 0;
}
