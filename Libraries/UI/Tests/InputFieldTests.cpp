// Input fields edited in place, as on a platform without an on-screen
// keyboard (a platform override): key-down events go into the process's
// event queue and reach the field through the event system's update-selected
// dispatch. The content types, the key table with Command or Control by
// platform, the validation rules, the clipboard through the process buffer,
// typing over a selection at the limit, and the caret and selection quads.
#include <cmath>
#include <string>
#include <vector>
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/Tests/UITouchFixture.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/ApplicationBindings.h"

namespace TevloEngine::UI
{
// Records the field's callbacks as "change:<text>" and "end:<text>".
struct InputFieldListener : ScriptObject
{
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    void OnChange(ScriptString* s) { Heard().push_back("change:" + std::string(ScriptStringToUtf8(s).c_str())); }
    void OnEnd(ScriptString* s) { Heard().push_back("end:" + std::string(ScriptStringToUtf8(s).c_str())); }
    // A user check: upper-cases everything, refuses 'q'.
    char16_t Check(ScriptString*, int32_t, char16_t c) { return c == u'q' ? char16_t(0) : (c >= u'a' && c <= u'z' ? char16_t(c - 32) : c); }
};
} // namespace TevloEngine::UI

void RegisterInputFieldTestClasses(ScriptImage* image)
{
    using L = TevloEngine::UI::InputFieldListener;
    ScriptClassBuilder<L>(image, "UITests", "InputFieldListener", ScriptGetCorlib().objectClass)
        .Method<&L::OnChange>("OnChange")
        .Method<&L::OnEnd>("OnEnd")
        .Method<&L::Check>("Check");
}

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
using TE::UI::InputField;
using TE::UI::InputFieldListener;
using Strings = std::vector<std::string>;

constexpr int kShift = 1, kControl = 2, kAlt = 4, kCommand = 8;
constexpr int kLinuxPlayer = 13, kOSXPlayer = 1;

std::string U8(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

// A key that types a character, and keys by code.
struct Key
{
    int code;
    char16_t character;
    int modifiers;
};
Key Char(char16_t c, int modifiers = 0) { return Key{0, c, modifiers}; }
Key Code(int code, int modifiers = 0) { return Key{code, 0, modifiers}; }
constexpr int kBackspace = 8, kDelete = 127, kHome = 278, kEnd = 279, kLeft = 276, kRight = 275, kUp = 273, kDown = 274,
              kReturn = 13, kEscape = 27, kKeyA = 97, kKeyC = 99, kKeyV = 118, kKeyX = 120;

// A 400×300 overlay canvas with an event system, a 200×30 field in the
// middle and its text in a DejaVu font, editing in place under a desktop
// platform override.
class UIInputFieldTest : public UITouchCanvasTest
{
protected:
    void SetUp() override
    {
        InputFieldListener::Heard().clear();
        UITouchCanvasTest::SetUp();
        SetApplicationPlatformOverride(kLinuxPlayer);
        GetInputEventQueue()->Clear();
        TE::GUIUtility::set_systemCopyBuffer(ScriptStringNew(""));
        MakeEventCanvas();
        m_Font = m_Fonts.MakeDynamic(16);
    }
    void TearDown() override
    {
        GetInputEventQueue()->Clear();
        UITouchCanvasTest::TearDown();
        SetApplicationPlatformOverride(-1);
    }
    InputField* MakeField(float width = 200, float height = 30, TE::TextAnchor alignment = TE::TextAnchor(0))
    {
        m_FieldGo = &MakeUI("field", m_CanvasGo);
        Size(*m_FieldGo, width, height);
        GameObject& textGo = MakeUI("text", m_FieldGo);
        Rect(textGo).SetAnchorMin(Vector2f(0, 0));
        Rect(textGo).SetAnchorMax(Vector2f(1, 1));
        Rect(textGo).SetSizeDelta(Vector2f(0, 0));
        m_Text = Add<TE::UI::Text>(textGo);
        m_Text->set_font(Managed<TE::Font>(m_Font));
        m_Text->set_fontSize(16);
        m_Text->set_alignment(alignment);
        m_Text->set_supportRichText(false);
        InputField* f = Add<InputField>(*m_FieldGo);
        f->set_textComponent(m_Text);
        // The callbacks are wired before enabling, as loaded data would be.
        m_FieldGo->Deactivate(0);
        m_FieldGo->Activate();
        Listen(f);
        return f;
    }
    void Listen(InputField* f)
    {
        auto* listener = TE::UI::Support::NewObject<InputFieldListener>();
        m_Handles.push_back(ScriptGCHandleNew(listener, false));
        ScriptClass* s = ScriptGetCorlib().stringClass;
        ScriptClass* action = TE::Events::GetTevloActionClass(&s, 1);
        ScriptClass* klass = ScriptClassSlot<InputFieldListener>::klass;
        f->get_onValueChange()->AddAction(ScriptDelegateNew(action, listener, ScriptClassFindMethod(klass, "OnChange", 1, 0)));
        f->get_onEndEdit()->AddAction(ScriptDelegateNew(action, listener, ScriptClassFindMethod(klass, "OnEnd", 1, 0)));
    }
    void UserCheck(InputField* f)
    {
        auto* listener = TE::UI::Support::NewObject<InputFieldListener>();
        m_Handles.push_back(ScriptGCHandleNew(listener, false));
        f->set_onValidateInput(static_cast<TE::UI::InputFieldOnValidateInput*>(ScriptDelegateNew(
            ScriptClassSlot<TE::UI::InputFieldOnValidateInput>::klass, listener,
            ScriptClassFindMethod(ScriptClassSlot<InputFieldListener>::klass, "Check", 3, 0))));
    }
    static Strings Heard() { return std::exchange(InputFieldListener::Heard(), {}); }
    // One stepped frame: touches through the module, the keys queued for
    // the selected field's update, the late update, then the canvases.
    void Step(InputField* f, const std::vector<Key>& keys = {})
    {
        for (const Key& k : keys)
        {
            InputEvent e;
            e.type = 4; // key down
            e.keyCode = uint16_t(k.code);
            e.character = k.character;
            e.modifiers = k.modifiers;
            GetInputEventQueue()->Add(e);
        }
        Frame({});
        if (ScriptingObjectToObjectOrNull<GameObject>(m_System->get_currentSelectedGameObject()) != nullptr)
            ES::ExecuteEvents::Execute(m_System->get_currentSelectedGameObject(), m_System->get_baseEventDataCache(), ES::EventKind::UpdateSelected);
        if (TE::Object::op_Implicit(f))
            f->LateUpdate();
        TE::Canvas::SendWillRenderCanvases();
        GetInputEventQueue()->Clear();
    }
    void Type(InputField* f, const std::u16string& text)
    {
        std::vector<Key> keys;
        for (char16_t c : text)
            keys.push_back(Char(c));
        Step(f, keys);
    }
    // Selected through the event system and activated on the next frame.
    void Focus(InputField* f)
    {
        Frame({});
        m_System->SetSelectedGameObject(nullptr, m_System->get_baseEventDataCache());
        m_System->SetSelectedGameObject(f->get_gameObject(), m_System->get_baseEventDataCache());
        Step(f);
        ASSERT_TRUE(f->get_isFocused());
    }
    int CaretVertexCount()
    {
        ::Transform* t = m_FieldGo->QueryTransform();
        for (int i = 0; i < t->GetChildrenCount(); ++i)
            if (t->GetChild(i).GetName() == std::string("field Input Caret"))
                return t->GetChild(i).GetGameObject().QueryComponentOfType<::UI::CanvasRenderer>()->GetVertexCount();
        return -1;
    }
    static std::string Copied() { return U8(TE::GUIUtility::get_systemCopyBuffer()); }

    texttest::TextFonts m_Fonts;
    ::Font* m_Font = nullptr;
    GameObject* m_FieldGo = nullptr;
    TE::UI::Text* m_Text = nullptr;
};
} // namespace

TEST_F(UIInputFieldTest, ContentTypesSetTheirSettingsAndOwnChangesTurnThemCustom)
{
    InputField* f = MakeField();
    // A new field.
    EXPECT_EQ(f->get_asteriskChar(), u'*');
    EXPECT_FLOAT_EQ(f->get_caretBlinkRate(), 1.7f);
    EXPECT_FLOAT_EQ(f->get_selectionColor().r, 168.0f / 255.0f);
    EXPECT_FLOAT_EQ(f->get_selectionColor().a, 192.0f / 255.0f);
    EXPECT_EQ(U8(f->get_text()), "");
    EXPECT_EQ(f->get_characterLimit(), 0);
    EXPECT_EQ(f->get_lineType(), InputField::SingleLine);
    EXPECT_EQ(f->get_contentType(), InputField::Standard);

    f->set_contentType(InputField::Pin);
    EXPECT_EQ(f->get_lineType(), InputField::SingleLine);
    EXPECT_EQ(f->get_inputType(), InputField::InputPassword);
    EXPECT_EQ(f->get_keyboardType(), TE::TouchScreenKeyboardType::NumberPad);
    EXPECT_EQ(f->get_characterValidation(), InputField::Integer);
    f->set_keyboardType(TE::TouchScreenKeyboardType::Default);
    EXPECT_EQ(f->get_contentType(), InputField::Custom);
    EXPECT_EQ(f->get_inputType(), InputField::InputPassword) << "the other settings stay";
    EXPECT_EQ(f->get_characterValidation(), InputField::Integer);

    f->set_contentType(InputField::Standard);
    f->set_lineType(InputField::MultiLineNewline);
    EXPECT_EQ(f->get_contentType(), InputField::Standard);
    f->set_contentType(InputField::IntegerNumber);
    f->set_lineType(InputField::MultiLineNewline);
    EXPECT_EQ(f->get_contentType(), InputField::Custom);

    // Loaded values out of range read as the defaults and are stored so
    // when the field is enabled; a negative limit is no limit.
    f->m_ContentType = InputField::ContentType(42);
    f->m_LineType = InputField::LineType(-1);
    f->m_InputType = InputField::InputType(7);
    f->m_KeyboardType = TE::TouchScreenKeyboardType(99);
    f->m_CharacterValidation = InputField::CharacterValidation(6);
    f->m_CharacterLimit = -5;
    EXPECT_EQ(f->get_contentType(), InputField::Standard);
    EXPECT_EQ(f->get_lineType(), InputField::SingleLine);
    EXPECT_EQ(f->get_inputType(), InputField::InputStandard);
    EXPECT_EQ(f->get_keyboardType(), TE::TouchScreenKeyboardType::Default);
    EXPECT_EQ(f->get_characterValidation(), InputField::ValidationNone);
    EXPECT_EQ(f->get_characterLimit(), 0);
    m_FieldGo->Deactivate(0);
    m_FieldGo->Activate();
    EXPECT_EQ(f->m_ContentType, InputField::Standard);
    EXPECT_EQ(f->m_LineType, InputField::SingleLine);
    EXPECT_EQ(f->m_KeyboardType, TE::TouchScreenKeyboardType::Default);
    EXPECT_EQ(f->m_CharacterLimit, 0);

    // The text setter: a change calls back once, the same text not at all,
    // and a shorter text pulls the caret to its end.
    Heard();
    f->set_text(ScriptStringNew("hello"));
    f->set_text(ScriptStringNew("hello"));
    f->set_caretPosition(5);
    f->set_text(ScriptStringNew("he"));
    EXPECT_EQ(Heard(), (Strings{"change:hello", "change:he"}));
    EXPECT_EQ(f->get_caretPosition(), 2);
    EXPECT_EQ(f->get_selectionAnchorPosition(), 2);
}

TEST_F(UIInputFieldTest, ActivationWaitsForTheNextLateUpdateAndSelectsAll)
{
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("abc"));
    Frame({});
    m_System->SetSelectedGameObject(f->get_gameObject(), m_System->get_baseEventDataCache());
    f->ActivateInputField(); // twice in one frame: one activation
    EXPECT_FALSE(f->get_isFocused());
    Step(f);
    EXPECT_TRUE(f->get_isFocused());
    EXPECT_EQ(f->get_selectionAnchorPosition(), 3);
    EXPECT_EQ(f->get_selectionFocusPosition(), 0);
}

// The key table on a desktop platform: each key against the text "hello"
// with the caret at 2, and what the field then holds.
TEST_F(UIInputFieldTest, TheKeyTableEditsMovesAndFinishes)
{
    struct Case
    {
        const char* label;
        std::vector<Key> keys;
        const char* text;
        int anchor, focus;
        bool focused;
    };
    const Case cases[] = {
        {"backspace", {Code(kBackspace)}, "hllo", 1, 1, true},
        {"backspace twice", {Code(kBackspace), Code(kBackspace), Code(kBackspace)}, "llo", 0, 0, true},
        {"delete", {Code(kDelete)}, "helo", 2, 2, true},
        {"home", {Code(kHome)}, "hello", 0, 0, true},
        {"shift end", {Code(kEnd, kShift)}, "hello", 2, 5, true},
        {"end", {Code(kEnd)}, "hello", 5, 5, true},
        {"left", {Code(kLeft)}, "hello", 1, 1, true},
        {"shift right twice", {Code(kRight, kShift), Code(kRight, kShift)}, "hello", 2, 4, true},
        {"up on one line", {Code(kUp)}, "hello", 0, 0, true},
        {"shift down", {Code(kDown, kShift)}, "hello", 2, 5, true},
        {"type", {Char(u'X'), Char(u'Y')}, "heXYllo", 4, 4, true},
        {"tab on one line", {Char(u'\t')}, "hello", 2, 2, true},
        {"select all then type", {Code(kKeyA, kControl), Char(u'z')}, "z", 1, 1, true},
        {"control A with shift types", {Code(kKeyA, kControl | kShift)}, "hello", 2, 2, true},
        {"return", {Code(kReturn), Char(u'q')}, "hello", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        InputField* f = MakeField();
        f->set_text(ScriptStringNew("hello"));
        Focus(f);
        f->set_caretPosition(2);
        Heard();
        Step(f, c.keys);
        EXPECT_EQ(U8(f->get_text()), c.text) << c.label;
        EXPECT_EQ(f->get_isFocused(), c.focused) << c.label;
        if (c.focused)
        {
            EXPECT_EQ(f->get_selectionAnchorPosition(), c.anchor) << c.label;
            EXPECT_EQ(f->get_selectionFocusPosition(), c.focus) << c.label;
        }
        DestroyObjectChecked(m_FieldGo, true);
        Frame({});
    }
}

TEST_F(UIInputFieldTest, ReturnEndsEditingOnceAndEscapeRestoresTheTextWithEndEdit)
{
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("old"));
    Focus(f);
    Heard();
    Type(f, u"new");
    Step(f, {Code(kReturn)});
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_EQ(Heard(), (Strings{"change:n", "change:ne", "change:new", "end:new"}));
    EXPECT_EQ(U8(m_Text->get_text()), "new") << "the label";

    Focus(f);
    Type(f, u"er");
    Heard();
    Step(f, {Code(kEscape)});
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_TRUE(f->get_wasCanceled());
    EXPECT_EQ(U8(f->get_text()), "new");
    EXPECT_EQ(Heard(), (Strings{"change:new", "end:new"}));

    // On a multi-line field Return types a line break.
    f->set_lineType(InputField::MultiLineNewline);
    Focus(f);
    Step(f, {Code(kEnd), Code(kReturn, 0)});
    EXPECT_TRUE(f->get_isFocused());
    EXPECT_EQ(U8(f->get_text()), "new") << "Return with no character on a newline field inserts nothing";
    Step(f, {Key{kReturn, u'\r', 0}, Char(u'x')});
    EXPECT_EQ(U8(f->get_text()), "new\nx");
}

// Command is the editing modifier on the Mac platforms, Control elsewhere.
TEST_F(UIInputFieldTest, CommandOrControlByPlatform)
{
    struct Case
    {
        int platform;
        int modifier;
        bool selectsAll;
    };
    for (Case c : {Case{kOSXPlayer, kCommand, true}, Case{kOSXPlayer, kControl, false}, Case{kLinuxPlayer, kControl, true},
             Case{kLinuxPlayer, kCommand, false}, Case{kLinuxPlayer, kControl | kAlt, false}})
    {
        SetApplicationPlatformOverride(c.platform);
        InputField* f = MakeField();
        f->set_text(ScriptStringNew("ab"));
        Focus(f);
        f->set_caretPosition(2);
        Step(f, {Key{kKeyA, u'a', c.modifier}});
        if (c.selectsAll)
        {
            EXPECT_EQ(U8(f->get_text()), "ab") << c.platform << "/" << c.modifier;
            EXPECT_EQ(f->get_selectionAnchorPosition(), 2);
            EXPECT_EQ(f->get_selectionFocusPosition(), 0);
        }
        else
            EXPECT_EQ(U8(f->get_text()), "aba") << c.platform << "/" << c.modifier << ": character input";
        DestroyObjectChecked(m_FieldGo, true);
        Frame({});
    }
}

TEST_F(UIInputFieldTest, WordMovesStopAfterSeparators)
{
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("abc def"));
    Focus(f);
    struct Case
    {
        int from, key, to;
    };
    for (Case c : {Case{6, kLeft, 4}, Case{0, kRight, 4}, Case{5, kRight, 7}, Case{1, kLeft, 0}, Case{4, kLeft, 0}})
    {
        f->set_caretPosition(c.from);
        Step(f, {Code(c.key, kControl)});
        EXPECT_EQ(f->get_caretPosition(), c.to) << c.from << " " << c.key;
    }
}

TEST_F(UIInputFieldTest, ValidationTables)
{
    InputField* f = MakeField();
    struct Case
    {
        InputField::CharacterValidation validation;
        const char16_t* text;
        int pos;
        char16_t ch;
        char16_t result;
    };
    using V = InputField;
    const Case cases[] = {
        {V::Integer, u"", 0, u'-', u'-'},
        {V::Integer, u"12", 1, u'-', 0},
        {V::Integer, u"-1", 0, u'5', 0}, // nothing before a leading minus
        {V::Integer, u"-1", 2, u'5', u'5'},
        {V::Integer, u"1", 1, u'.', 0},
        {V::Integer, u"1", 1, u'a', 0},
        {V::Decimal, u"1", 1, u'.', u'.'},
        {V::Decimal, u"1.5", 3, u'.', 0},
        {V::Decimal, u"", 0, u'-', u'-'},
        {V::ValidationAlphanumeric, u"", 0, u'Z', u'Z'},
        {V::ValidationAlphanumeric, u"", 0, u'7', u'7'},
        {V::ValidationAlphanumeric, u"", 0, u'_', 0},
        {V::ValidationAlphanumeric, u"", 0, char16_t(0xE9), 0},
        {V::ValidationName, u"", 0, u'j', u'J'},
        {V::ValidationName, u"J", 1, u'O', u'o'},
        {V::ValidationName, u"O'", 2, u'B', u'B'}, // upper after an apostrophe stays
        {V::ValidationName, u"J", 1, char16_t(0xC9), char16_t(0xE9)}, // not only ASCII
        {V::ValidationName, u"Jo ", 3, char16_t(0xE9), char16_t(0xC9)},
        {V::ValidationName, u"O'B", 3, u'\'', 0}, // a second apostrophe
        {V::ValidationName, u"Jo ", 3, u' ', 0}, // a second space in a row
        {V::ValidationName, u"Jo", 2, u'3', 0},
        {V::ValidationEmailAddress, u"a", 1, u'@', u'@'},
        {V::ValidationEmailAddress, u"a@b", 3, u'@', 0},
        {V::ValidationEmailAddress, u"a.", 2, u'.', 0},
        {V::ValidationEmailAddress, u"ab", 1, u'.', u'.'},
        {V::ValidationEmailAddress, u"", 0, u'~', u'~'},
        {V::ValidationEmailAddress, u"", 0, u'`', u'`'},
        {V::ValidationEmailAddress, u"", 0, u' ', 0},
        {V::ValidationNone, u"", 0, u' ', u' '},
    };
    for (const Case& c : cases)
    {
        f->m_CharacterValidation = c.validation;
        const std::u16string t(c.text);
        EXPECT_EQ(int(f->Validate(ScriptStringNewUtf16(t.data(), t.size()), c.pos, c.ch)), int(c.result))
            << int(c.validation) << " '" << std::string(t.begin(), t.end()) << "' at " << c.pos << " + " << int(c.ch);
    }
    // A disabled component lets everything through.
    f->m_CharacterValidation = V::Integer;
    f->set_enabled(false);
    EXPECT_EQ(f->Validate(ScriptStringNew(""), 0, u'x'), u'x');
    f->set_enabled(true);

    // Typed key by key, a name comes out capitalised.
    f->set_contentType(InputField::Name);
    Focus(f);
    Type(f, u"john smith");
    EXPECT_EQ(U8(f->get_text()), "John Smith");
    f->set_text(ScriptStringNew(""));
    f->set_contentType(InputField::IntegerNumber);
    f->set_caretPosition(0);
    Type(f, u"1-2.3");
    EXPECT_EQ(U8(f->get_text()), "123");
    f->set_text(ScriptStringNew(""));
    f->set_caretPosition(0);
    Type(f, u"-4-5");
    EXPECT_EQ(U8(f->get_text()), "-45");
    f->set_text(ScriptStringNew(""));
    f->set_contentType(InputField::DecimalNumber);
    f->set_caretPosition(0);
    Type(f, u"1.2.3");
    EXPECT_EQ(U8(f->get_text()), "1.23");

    // A user check replaces the validation.
    f->set_text(ScriptStringNew(""));
    f->set_caretPosition(0);
    UserCheck(f);
    Type(f, u"aqb");
    EXPECT_EQ(U8(f->get_text()), "AB");
}

TEST_F(UIInputFieldTest, CopyCutAndPasteGoThroughTheProcessBuffer)
{
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("hello world"));
    Focus(f);
    // Nothing selected: copy and cut leave the buffer, cut still calls back.
    TE::GUIUtility::set_systemCopyBuffer(ScriptStringNew("kept"));
    f->set_caretPosition(3);
    Heard();
    Step(f, {Code(kKeyC, kControl), Code(kKeyX, kControl)});
    EXPECT_EQ(Copied(), "kept");
    EXPECT_EQ(Heard(), (Strings{"change:hello world"}));

    f->set_selectionAnchorPosition(0);
    f->set_selectionFocusPosition(5);
    Step(f, {Code(kKeyC, kControl)});
    EXPECT_EQ(Copied(), "hello");
    EXPECT_EQ(U8(f->get_text()), "hello world");
    Step(f, {Code(kKeyX, kControl)});
    EXPECT_EQ(Copied(), "hello");
    EXPECT_EQ(U8(f->get_text()), " world");
    Step(f, {Code(kEnd), Code(kKeyV, kControl)});
    EXPECT_EQ(U8(f->get_text()), " worldhello");

    // Pasted line breaks and tabs are dropped, even on a multi-line field.
    f->set_lineType(InputField::MultiLineNewline);
    TE::GUIUtility::set_systemCopyBuffer(ScriptStringNew("a\nb\tc"));
    Step(f, {Code(kKeyV, kControl)});
    EXPECT_EQ(U8(f->get_text()), " worldhelloabc");
    EXPECT_EQ(U8(InputField::get_clipboard()), "a\nb\tc");
}

TEST_F(UIInputFieldTest, TypingOverASelectionDeletesItFirstThenTheLimitDecides)
{
    InputField* f = MakeField();
    f->set_characterLimit(3);
    f->set_text(ScriptStringNew("abc"));
    Focus(f);
    // No selection at the limit: nothing enters, nothing is heard.
    f->set_caretPosition(3);
    Heard();
    Type(f, u"d");
    EXPECT_EQ(U8(f->get_text()), "abc");
    EXPECT_TRUE(Heard().empty());
    // One character selected: it is typed over, with a callback.
    f->set_selectionAnchorPosition(1);
    f->set_selectionFocusPosition(2);
    Type(f, u"X");
    EXPECT_EQ(U8(f->get_text()), "aXc");
    EXPECT_EQ(Heard(), (Strings{"change:aXc"}));
    EXPECT_EQ(f->get_caretPosition(), 2);
    // A text set longer than the limit is kept; typing over one character
    // of it deletes that character, but the typed one still cannot enter and
    // nothing is heard.
    f->set_text(ScriptStringNew("abcde"));
    f->set_selectionAnchorPosition(0);
    f->set_selectionFocusPosition(1);
    Heard();
    Type(f, u"Z");
    EXPECT_EQ(U8(f->get_text()), "bcde");
    EXPECT_EQ(f->get_caretPosition(), 0);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(UIInputFieldTest, TheCaretIsOneQuadAndASelectionOneQuadPerShownLine)
{
    InputField* f = MakeField(200, 80);
    f->set_lineType(InputField::MultiLineNewline);
    f->set_text(ScriptStringNew("ab\ncd"));
    EXPECT_EQ(CaretVertexCount(), -1) << "no caret object before the first geometry update";
    Focus(f);
    EXPECT_EQ(CaretVertexCount(), 8) << "activation selects all: two lines";
    // Each placement is shown at the next label update.
    f->set_caretPosition(1);
    f->UpdateLabel();
    Step(f);
    EXPECT_EQ(CaretVertexCount(), 4);
    f->set_selectionAnchorPosition(0);
    f->set_selectionFocusPosition(2);
    f->UpdateLabel();
    Step(f);
    EXPECT_EQ(CaretVertexCount(), 4);
    f->set_selectionFocusPosition(5);
    f->UpdateLabel();
    Step(f);
    EXPECT_EQ(CaretVertexCount(), 8);
    // Unfocused: nothing.
    Step(f, {Code(kEscape)});
    EXPECT_EQ(CaretVertexCount(), 0);
}

TEST_F(UIInputFieldTest, PasswordsShowAsterisksAndLongTextsShowAWindowAroundTheCaret)
{
    InputField* f = MakeField(60, 30);
    f->set_contentType(InputField::Password);
    f->set_text(ScriptStringNew("secret"));
    Step(f);
    EXPECT_EQ(U8(m_Text->get_text()), "******");
    f->set_contentType(InputField::Standard);
    f->set_text(ScriptStringNew("abcdefghijklmnopqrstuvwxyz"));
    Focus(f);
    Step(f, {Code(kEnd)});
    const std::string shownAtEnd = U8(m_Text->get_text());
    EXPECT_LT(shownAtEnd.size(), 26u);
    EXPECT_GT(shownAtEnd.size(), 0u);
    EXPECT_EQ(shownAtEnd.back(), 'z') << "the window ends at the caret";
    EXPECT_EQ(f->m_DrawEnd, 26);
    Step(f, {Code(kHome)});
    const std::string shownAtStart = U8(m_Text->get_text());
    EXPECT_EQ(shownAtStart.front(), 'a');
    EXPECT_EQ(f->m_DrawStart, 0);
}

// A drag out of the right side of a single-line field, run as the field's
// own coroutine: one character, then a wait of 0.05 s of game time before
// it looks at the pointer again. At a time scale of 0 the wait never ends;
// a pointer back inside is seen only when the wait is over.
TEST_F(UIInputFieldTest, ADragOutsideStepsAfterWaitsOfGameTime)
{
    auto* calls = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kDelayedCallManagerSlot, calls);
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("abcdef"));
    Focus(f);
    auto* data = TE::UI::Support::NewObject<ES::PointerEventData>();
    data->Construct(m_System);
    data->set_position(TE::Vector2{390.0f, 150.0f}); // right of the field
    auto frames = [&](int count) {
        std::vector<int> focus;
        for (int frame = 0; frame < count; ++frame)
        {
            m_Clock.ticks += 30000000; // 30 ms a frame
            m_Time->manager->Update();
            calls->Update(kRunDynamicFrameRate);
            focus.push_back(f->get_selectionFocusPosition());
        }
        return focus;
    };
    auto start = [&] {
        f->set_caretPosition(0);
        f->m_UpdateDrag = true;
        f->m_DragPositionOutOfBounds = true;
        f->m_DragCoroutine = static_cast<TE::UI::InputFieldDragOutside*>(f->MouseDragOutsideRect(data));
        f->StartCoroutine_Auto(reinterpret_cast<TE::IEnumeratorObject*>(f->m_DragCoroutine));
    };
    frames(1);

    // Steps at 0, 0.06, 0.12 and 0.18 s: each after a wait of 0.05 s.
    start();
    EXPECT_EQ(f->get_selectionFocusPosition(), 1);
    EXPECT_EQ(frames(7), (std::vector<int>{1, 2, 2, 3, 3, 4, 4}));

    // Back inside: the sleeping iterator keeps its handle until its wait
    // ends, then lets go without a step.
    f->m_DragPositionOutOfBounds = false;
    EXPECT_NE(f->m_DragCoroutine, nullptr);
    frames(2);
    EXPECT_EQ(f->m_DragCoroutine, nullptr);
    EXPECT_EQ(f->get_selectionFocusPosition(), 4);

    // At a time scale of 0 the first step is the only one.
    m_Time->manager->SetTimeScale(0.0f);
    start();
    EXPECT_EQ(frames(8), (std::vector<int>(8, 1)));
    EXPECT_NE(f->m_DragCoroutine, nullptr);
    m_Time->manager->SetTimeScale(1.0f);
    f->m_UpdateDrag = false;
    frames(3);
    EXPECT_EQ(f->m_DragCoroutine, nullptr);
    GetManagerTable().SetManager(kDelayedCallManagerSlot, nullptr);
    Object::DestroyImmediate(calls);
}

// A multi-line field two lines high: moving to the end scrolls so that the
// caret's line is the last one shown; moving to the start shows the first
// lines again.
TEST_F(UIInputFieldTest, AMultiLineWindowScrollsByWholeLines)
{
    InputField* f = MakeField(200, 45);
    f->set_lineType(InputField::MultiLineNewline);
    f->set_text(ScriptStringNew("a\nb\nc\nd"));
    Focus(f);
    TE::TextGenerator* gen = f->get_cachedInputTextGenerator();
    ASSERT_EQ(gen->get_lineCount(), 4);
    const int32_t lineHeight = gen->get_lines()->Items()->Data()[0].height;
    ASSERT_GT(lineHeight * 2, 0);
    ASSERT_LE(lineHeight * 2, 45) << "two lines fit";
    ASSERT_GT(lineHeight * 3, 45) << "three do not";
    Step(f, {Code(kEnd)});
    EXPECT_EQ(f->m_DrawStart, 4);
    EXPECT_EQ(U8(m_Text->get_text()), "c\nd");
    Step(f, {Code(kHome)});
    EXPECT_EQ(f->m_DrawStart, 0);
    EXPECT_EQ(f->m_DrawEnd, 4);
    EXPECT_EQ(U8(m_Text->get_text()), "a\nb\n");
}

// Touches through the touch module: a press on an unfocused field leaves the
// caret where it was (the activation then selects all); a press on a focused
// field puts the caret at the character boundary nearest the pointer.
TEST_F(UIInputFieldTest, APressOnAFocusedFieldPlacesTheCaretAtTheNearestBoundary)
{
    InputField* f = MakeField();
    f->set_text(ScriptStringNew("abcd"));
    Step(f);
    Frame({}); // the module is chosen
    f->set_caretPosition(1);
    Frame({Finger(110, 150, kTouchBegan)});
    Frame({Finger(110, 150, kTouchEnded)});
    EXPECT_EQ(f->get_caretPosition(), 1) << "unfocused: the press does not place the caret";
    Step(f);
    ASSERT_TRUE(f->get_isFocused()) << "the click activated the field";
    EXPECT_EQ(f->get_selectionAnchorPosition(), 4);
    EXPECT_EQ(f->get_selectionFocusPosition(), 0);

    // The text's own layout gives the boundaries, in the text's space whose
    // origin is the field's centre at screen x 200.
    TE::TextGenerator* gen = m_Text->get_cachedTextGenerator();
    const float ppu = m_Text->get_pixelsPerUnit();
    const TE::UICharInfo* chars = gen->get_characters()->Items()->Data();
    const float boundary2 = chars[2].cursorPos.x / ppu;
    for (float dx : {-1.0f, 1.0f})
    {
        Frame({Finger(200 + boundary2 + dx, 150, kTouchBegan)});
        Frame({Finger(200 + boundary2 + dx, 150, kTouchEnded)});
        EXPECT_EQ(f->get_selectionAnchorPosition(), 2) << dx;
        EXPECT_EQ(f->get_selectionFocusPosition(), 2) << dx;
    }
}

// The serialized fields in the order of the data the builder writes.
TEST_F(UIInputFieldTest, SerializedFieldsKeepTheirOrder)
{
    std::vector<std::string> names;
    for (const ScriptField* field : ScriptClassSlot<InputField>::klass->fields)
        if ((field->flags & (kScriptFieldStatic | kScriptFieldNotSerialized)) == 0)
            names.push_back(field->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"m_TextComponent", "m_Placeholder", "m_ContentType", "m_InputType", "m_AsteriskChar",
                         "m_KeyboardType", "m_LineType", "m_HideMobileInput", "m_CharacterValidation", "m_CharacterLimit", "m_EndEdit",
                         "m_OnValueChange", "m_OnValidateInput", "m_SelectionColor", "m_Text", "m_CaretBlinkRate"}));
}
