// Input fields on the platform's own target (the iPhone player): activation
// opens the shell's on-screen keyboard, text typed on the headless host
// reaches it as the shell's events do, and the field mirrors it every late
// update through its validation, line type and limit, until the keyboard is
// done or cancelled.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/KeyboardDelegate.h"
#include "Classes/OnScreenKeyboard.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptApi/Player/ApplicationBindings.h"

namespace
{
namespace TE = TevloEngine;
using TE::UI::InputField;
using Strings = std::vector<std::string>;

std::string U8(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

// Records "change:<text>" and "end:<text>".
struct KeyboardFieldListener : ScriptObject
{
    static Strings& Heard()
    {
        static Strings heard;
        return heard;
    }
    void OnChange(ScriptString* s) { Heard().push_back("change:" + U8(s)); }
    void OnEnd(ScriptString* s) { Heard().push_back("end:" + U8(s)); }
};

void RegisterListener(ScriptImage* image)
{
    ScriptClassBuilder<KeyboardFieldListener>(image, "ShellTests", "KeyboardFieldListener", ScriptGetCorlib().objectClass)
        .Method<&KeyboardFieldListener::OnChange>("OnChange")
        .Method<&KeyboardFieldListener::OnEnd>("OnEnd");
}

class InputFieldKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static ScriptImage* image = [] {
            RtString error;
            ScriptImage* i = ScriptRegisterAssembly("InputFieldKeyboardTests.dll", &RegisterListener, &error);
            EXPECT_NE(i, nullptr) << error.c_str();
            return i;
        }();
        ASSERT_NE(image, nullptr);
        KeyboardFieldListener::Heard().clear();
        SetApplicationPlatformOverride(-1); // the iPhone player: keyboards are supported
        KeyboardDelegate::SetDriver(&m_Driver);
        m_Font = m_Fonts.MakeDynamic(16);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::FindObjectByInstanceID(it->second) == it->first)
                DestroyObjectChecked(it->first, true);
        for (uint32_t h : m_Handles)
            ScriptGCHandleFree(h);
        KeyboardDelegate::SetDriver(nullptr);
        KeyboardDelegate::DestroyInstance();
        InputField::m_Keyboard = nullptr;
        InputField::s_KeyboardOwner = 0;
    }
    GameObject& MakeUI(const char* name, GameObject* parent = nullptr)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        if (parent != nullptr)
            go.QueryTransform()->SetParent(parent->QueryTransform());
        UI::RectTransform& r = *UI::AsRectTransform(go.QueryTransform());
        r.SetSizeDelta(Vector2f(200, 30));
        return go;
    }
    template<class T>
    T* Add(GameObject& go)
    {
        std::string error;
        Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ScriptClassSlot<T>::klass, &error);
        EXPECT_NE(c, nullptr) << error;
        return c != nullptr ? reinterpret_cast<T*>(ObjectToScriptingObject(c)) : nullptr;
    }
    InputField* MakeField(const char* name)
    {
        GameObject& go = MakeUI(name);
        GameObject& textGo = MakeUI("text", &go);
        auto* text = Add<TE::UI::Text>(textGo);
        text->set_font(reinterpret_cast<TE::Font*>(ObjectToScriptingObject(m_Font)));
        InputField* f = Add<InputField>(go);
        f->set_textComponent(text);
        go.Deactivate(0);
        go.Activate();
        auto* listener = TE::UI::Support::NewObject<KeyboardFieldListener>();
        m_Handles.push_back(ScriptGCHandleNew(listener, false));
        ScriptClass* s = ScriptGetCorlib().stringClass;
        ScriptClass* action = TE::Events::GetTevloActionClass(&s, 1);
        ScriptClass* klass = ScriptClassSlot<KeyboardFieldListener>::klass;
        f->get_onValueChange()->AddAction(ScriptDelegateNew(action, listener, ScriptClassFindMethod(klass, "OnChange", 1, 0)));
        f->get_onEndEdit()->AddAction(ScriptDelegateNew(action, listener, ScriptClassFindMethod(klass, "OnEnd", 1, 0)));
        return f;
    }
    // The request, then the late update that opens the keyboard, then the
    // main loop's pass that shows its editor.
    void Open(InputField* f)
    {
        f->ActivateInputField();
        f->LateUpdate();
        KeyboardDelegate::Instance().RunDeferred();
    }
    // The host's text events as the shell hands them to the keyboard, then
    // one late update of the field.
    void Frame(InputField* f)
    {
        HostEvent e;
        while (m_Driver.PollEvent(e))
        {
            KeyboardDelegate& k = KeyboardDelegate::Instance();
            if (e.type == HostEventType::kText)
                k.OnTextTyped(e.text);
            else if (e.type == HostEventType::kTextReturn)
                k.OnReturn();
            else if (e.type == HostEventType::kTextEscape)
                k.OnEscape();
            else if (e.type == HostEventType::kTextBackspace)
                k.OnBackspace();
        }
        f->LateUpdate();
    }
    void QueueEscape()
    {
        HostEvent e;
        e.type = HostEventType::kTextEscape;
        m_Driver.Queue(0, e);
    }
    void QueueReturn()
    {
        HostEvent e;
        e.type = HostEventType::kTextReturn;
        m_Driver.Queue(0, e);
    }
    static Strings Heard() { return std::exchange(KeyboardFieldListener::Heard(), {}); }

    HeadlessHostDriver m_Driver{320, 480};
    texttest::TextFonts m_Fonts;
    ::Font* m_Font = nullptr;
    std::vector<std::pair<GameObject*, int>> m_Objects;
    std::vector<uint32_t> m_Handles;
};
} // namespace

TEST_F(InputFieldKeyboard, APinFieldOpensASecureNumberPadAndTakesOnlyDigits)
{
    InputField* f = MakeField("pin");
    f->set_contentType(InputField::Pin);
    EXPECT_EQ(f->get_lineType(), InputField::SingleLine);
    EXPECT_EQ(f->get_inputType(), InputField::InputPassword);
    EXPECT_EQ(f->get_keyboardType(), TE::TouchScreenKeyboardType::NumberPad);
    EXPECT_EQ(f->get_characterValidation(), InputField::Integer);
    ASSERT_TRUE(TE::TouchScreenKeyboard::get_isSupported());
    Open(f);
    ASSERT_TRUE(f->get_isFocused());
    ASSERT_NE(InputField::m_Keyboard, nullptr);
    EXPECT_TRUE(TevloKeyboardIsActive());
    EXPECT_TRUE(m_Driver.IsTextInputActive()) << "the shell's editor is up";
    m_Driver.QueueText(0, "12a3");
    Frame(f);
    EXPECT_EQ(U8(f->get_text()), "123");
    EXPECT_EQ(TevloKeyboardGetText(), "123") << "the refused letter is taken off the keyboard too";
    EXPECT_EQ(U8(f->get_textComponent()->get_text()), "***");
    EXPECT_EQ(f->get_caretPosition(), 3);
    QueueReturn();
    Frame(f);
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_EQ(InputField::m_Keyboard, nullptr);
    EXPECT_EQ(Heard(), (Strings{"change:123", "end:123"}));
}

TEST_F(InputFieldKeyboard, ACancelRestoresTheTextAndStillEndsTheEdit)
{
    InputField* f = MakeField("name");
    f->set_text(ScriptStringNew("old"));
    Open(f);
    m_Driver.QueueText(0, "er");
    Frame(f);
    EXPECT_EQ(U8(f->get_text()), "older");
    QueueEscape();
    Frame(f);
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_TRUE(f->get_wasCanceled());
    EXPECT_EQ(U8(f->get_text()), "old");
    EXPECT_EQ(Heard(), (Strings{"change:old", "change:older", "change:old", "end:old"}));
}

// A line break typed on the keyboard: a carriage return becomes '\n'; at a
// limit of 2 only the first two letters stay, and the keyboard's own text is
// rewritten to them. On a submitting multi-line field it ends the edit.
TEST_F(InputFieldKeyboard, KeyboardTextGoesThroughTheLineTypeAndTheLimit)
{
    InputField* f = MakeField("lines");
    f->set_lineType(InputField::MultiLineNewline);
    f->set_characterLimit(2);
    Open(f);
    m_Driver.QueueText(0, "ab\rc");
    Frame(f);
    EXPECT_EQ(U8(f->get_text()), "ab");
    EXPECT_EQ(TevloKeyboardGetText(), "ab");
    EXPECT_TRUE(f->get_isFocused());

    f->set_characterLimit(0);
    m_Driver.QueueText(0, "\rc");
    Frame(f);
    EXPECT_EQ(U8(f->get_text()), "ab\nc");

    InputField* g = MakeField("submit");
    g->set_lineType(InputField::MultiLineSubmit);
    f->DeactivateInputField();
    Heard();
    Open(g);
    m_Driver.QueueText(0, "xy\rz");
    Frame(g);
    EXPECT_FALSE(g->get_isFocused());
    EXPECT_EQ(U8(g->get_text()), "xy");
    EXPECT_EQ(Heard(), (Strings{"end:xy"}));
}

// The keyboard's text belongs to the field that opened it: another field,
// never focused, keeps reading its own.
TEST_F(InputFieldKeyboard, OnlyTheFieldThatOpenedTheKeyboardReadsIt)
{
    InputField* a = MakeField("a");
    InputField* b = MakeField("b");
    b->set_text(ScriptStringNew("mine"));
    a->set_text(ScriptStringNew("typed"));
    Open(a);
    m_Driver.QueueText(0, "!");
    Frame(a);
    b->LateUpdate();
    EXPECT_EQ(U8(a->get_text()), "typed!");
    EXPECT_EQ(U8(b->get_text()), "mine");
    b->set_text(ScriptStringNew("other"));
    EXPECT_EQ(TevloKeyboardGetText(), "typed!") << "b's text never reaches a's keyboard";
}

// A field disabled while it holds the keyboard, after it stopped being
// interactable, lets the keyboard go, so that no field is left waiting on a
// keyboard held for one that is gone.
TEST_F(InputFieldKeyboard, AFieldThatGoesAwayHoldingTheKeyboardLetsItGo)
{
    InputField* a = MakeField("a");
    MakeField("b");
    Open(a);
    TE::TouchScreenKeyboard* held = InputField::m_Keyboard;
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(held->get_done());
    a->set_interactable(false);
    a->get_gameObject()->SetActive(false);
    EXPECT_EQ(InputField::m_Keyboard, nullptr);
    EXPECT_EQ(InputField::s_KeyboardOwner, 0);
    EXPECT_TRUE(held->get_done()) << "the keyboard was asked to close with its field";
}
