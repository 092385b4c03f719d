// Script classes of the immediate-mode GUI reached through the script
// runtime: the text editor's selection edits and copy buffer, and the
// event's text.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Core/Tests/BuiltLevel.h"
#include "Tools/DataBuilder/FlareDataBuilder.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

// Copies the script string into a std::string, so expectations compare characters and not script
// object addresses.
std::string Text(const ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }
ScriptString* Str(const char* s) { return ScriptStringNew(s); }

// The copy buffer is static state that outlives a single editor, so the fixture empties it before
// and after each test. Without that, text copied in one test could be pasted in the next.
class TextEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The result is unused. The call comes first so that the script environment is up before a
        // class is looked up or a string is made.
        GetTestMonoManager();
        klass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "TextEditor");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // klass. TearDown still runs.
        ASSERT_NE(klass, nullptr);
        TE::GUIUtility::set_systemCopyBuffer(Str(""));
    }
    void TearDown() override { TE::GUIUtility::set_systemCopyBuffer(Str("")); }

    // A new editor made by the runtime's constructor, holding text.
    TE::TextEditor* Make(const char* text)
    {
        // Allocation and construction are two separate steps here: the object is not usable as an
        // editor until its default constructor has run.
        auto* editor = static_cast<TE::TextEditor*>(ScriptObjectNew(klass));
        ScriptObject* exception = nullptr;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(ScriptObjectRunDefaultConstructor(editor, &exception));
        EXPECT_EQ(exception, nullptr);
        // Must follow the constructor, which is what gives the editor the content object written
        // to here.
        editor->content->m_Text = Str(text);
        return editor;
    }
    // A method without arguments called through the runtime.
    void Call(TE::TextEditor* editor, const char* name)
    {
        // The first number is the argument count, which is part of the lookup: 0 here, while the
        // one-argument GetStyle is looked up with 1 further down.
        const ScriptMethod* method = ScriptClassFindMethod(klass, name, 0, 0);
        // This leaves only Call and not the test that called it, so the test goes on to its own
        // expectations after a failed lookup.
        ASSERT_NE(method, nullptr) << name;
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(method, editor, nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << name;
    }
    ScriptClass* klass = nullptr;
};
} // namespace

TEST_F(TextEditorTest, ANewEditorIsEmptyWithTheNoneStyleAndNoAlternativeCursor)
{
    TE::TextEditor* editor = Make("");
    EXPECT_EQ(Text(editor->content->m_Text), "");
    // Compares addresses: the editor must hold the very object get_none returns, not an equal copy
    // of it.
    EXPECT_EQ(editor->style, TE::GUIStyle::get_none());
    EXPECT_EQ(editor->m_iAltCursorPos, -1);
    EXPECT_EQ(editor->pos, 0);
    EXPECT_EQ(editor->selectPos, 0);
    EXPECT_FALSE(editor->multiline);
    EXPECT_FALSE(editor->m_HasFocus);
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
}

TEST_F(TextEditorTest, DeleteSelectionCutsEitherDirectionAndClampsEndsPastTheText)
{
    struct Case
    {
        const char* text;
        int32_t pos, selectPos;
        bool deleted;
        const char* left;
        // Expected value of both pos and selectPos after the call, since a finished deletion
        // leaves the two ends together.
        int32_t cursor;
    };
    // In "hello", ends 1 and 3 in either order cut "el" and leave "hlo" with the cursor at 1. Ends
    // 10 and 12 both clamp to 5, so the range is empty, the result is false and the cursor rests
    // at 5. Ends 2 and 10 become 2 and 5, which cuts "llo" and leaves "he".
    for (const Case& c : {Case{"hello", 1, 3, true, "hlo", 1}, Case{"hello", 3, 1, true, "hlo", 1},
             Case{"hello", 10, 12, false, "hello", 5}, Case{"hello", 2, 10, true, "he", 2}, Case{"hello", 4, 4, false, "hello", 4},
             Case{"", 0, 0, false, "", 0}})
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pos) + "-" + std::to_string(c.selectPos));
        TE::TextEditor* editor = Make(c.text);
        editor->pos = c.pos;
        editor->selectPos = c.selectPos;
        // Set beforehand so that the check below can tell a cleared flag from one that was never
        // set.
        editor->hasHorizontalCursorPos = true;
        EXPECT_EQ(editor->DeleteSelection(), c.deleted);
        EXPECT_EQ(Text(editor->content->m_Text), c.left);
        EXPECT_EQ(editor->pos, c.cursor);
        EXPECT_EQ(editor->selectPos, c.cursor);
        // The flag is dropped only when text was removed. Ends 10 and 12 move the cursor to 5 by
        // clamping, yet the flag stays set because nothing was deleted.
        EXPECT_EQ(editor->hasHorizontalCursorPos, !c.deleted);
        // Nothing is left selected: a second call deletes nothing.
        EXPECT_FALSE(editor->DeleteSelection());
    }
}

TEST_F(TextEditorTest, FocusSelectsAllOfASingleLineFieldAndNothingOfAMultiLineOne)
{
    TE::TextEditor* single = Make("abc");
    single->pos = single->selectPos = 2;
    // Any value other than -1 would do: it makes the reset by OnFocus visible.
    single->m_iAltCursorPos = 4;
    Call(single, "OnFocus");
    // The earlier cursor at 2 is discarded. The selection runs from 0 to the text length, 3, with
    // selectPos at the far end.
    EXPECT_EQ(single->pos, 0);
    EXPECT_EQ(single->selectPos, 3);
    EXPECT_EQ(single->m_iAltCursorPos, -1);
    EXPECT_TRUE(single->m_HasFocus);

    TE::TextEditor* multi = Make("one\ntwo");
    multi->multiline = true;
    // Starts inside the second line, so ending at 0 and 0 shows that focus moved the cursor to the
    // start and did not merely leave it alone.
    multi->pos = multi->selectPos = 5;
    Call(multi, "OnFocus");
    EXPECT_EQ(multi->pos, 0);
    EXPECT_EQ(multi->selectPos, 0);
    EXPECT_TRUE(multi->m_HasFocus);
}

TEST_F(TextEditorTest, CopyCutAndPasteGoThroughTheInProcessCopyBuffer)
{
    // Focus then copy puts the whole single-line text in the buffer.
    TE::TextEditor* source = Make("abc");
    // OnFocus has to come before Copy: the new editor has both ends at 0, and Copy with nothing
    // selected leaves the buffer as it was.
    Call(source, "OnFocus");
    Call(source, "Copy");
    EXPECT_EQ(Text(TE::GUIUtility::get_systemCopyBuffer()), "abc");

    // A backward selection of a multi-line text copies the same characters as a forward one.
    TE::TextEditor* lines = Make("one\ntwo");
    lines->multiline = true;
    // The line break counts as one character: "one" is 0 to 2, the break is 3 and "two" is 4 to 6.
    // The range 2 to 6 is therefore "e", the break, "t" and "w".
    lines->pos = 6;
    lines->selectPos = 2;
    lines->Copy();
    EXPECT_EQ(Text(TE::GUIUtility::get_systemCopyBuffer()), "e\ntw");
    // Cut: copy, then delete the selection.
    EXPECT_TRUE(lines->DeleteSelection());
    // Characters 0 and 1, "on", are joined to character 6, "o".
    EXPECT_EQ(Text(lines->content->m_Text), "ono");

    // Paste replaces the selection and leaves the cursor after the pasted text.
    TE::TextEditor* target = Make("XYZ");
    // Selects just "Y". The four buffered characters take its place between "X" and "Z", and the
    // cursor lands at 1 + 4 = 5.
    target->pos = 1;
    target->selectPos = 2;
    EXPECT_TRUE(target->Paste());
    EXPECT_EQ(Text(target->content->m_Text), "Xe\ntwZ");
    EXPECT_EQ(target->pos, 5);
    EXPECT_EQ(target->selectPos, 5);
    EXPECT_TRUE(target->m_TextHeightPotentiallyChanged);
    // With no selection it inserts at the cursor.
    target->pos = target->selectPos = 0;
    // Pasting does not empty the buffer, so the same four characters go in again, this time at 0
    // and in front of the earlier result.
    EXPECT_TRUE(target->Paste());
    EXPECT_EQ(Text(target->content->m_Text), "e\ntwXe\ntwZ");
}

TEST_F(TextEditorTest, NothingSelectedAPasswordOrAnEmptyBufferChangesNothing)
{
    // A known text in the buffer makes an unwanted copy show up: either of the two Copy calls
    // below would overwrite it if it took effect.
    TE::GUIUtility::set_systemCopyBuffer(Str("kept"));
    TE::TextEditor* secret = Make("hunter");
    secret->isPasswordField = true;
    // Selecting everything leaves the password flag as the only reason for Copy to do nothing.
    secret->SelectAll();
    secret->Copy();
    TE::TextEditor* caret = Make("plain");
    caret->pos = caret->selectPos = 2;
    caret->Copy();
    EXPECT_EQ(Text(TE::GUIUtility::get_systemCopyBuffer()), "kept");

    // Selection ends past the text copy what is there.
    TE::TextEditor* past = Make("ab");
    // The end at 9 is cut back to the length 2, so the range 1 to 2 holds only "b".
    past->pos = 1;
    past->selectPos = 9;
    past->Copy();
    EXPECT_EQ(Text(TE::GUIUtility::get_systemCopyBuffer()), "b");

    // The copy just above left "b" in the buffer, so it has to be emptied before the empty-buffer
    // case.
    TE::GUIUtility::set_systemCopyBuffer(Str(""));
    TE::TextEditor* field = Make("same");
    field->SelectAll();
    EXPECT_FALSE(field->Paste());
    EXPECT_EQ(Text(field->content->m_Text), "same");
    // The refused paste leaves the selection as well as the text: selectPos is still at the end,
    // where SelectAll put it.
    EXPECT_EQ(field->selectPos, 4);
}

TEST_F(TextEditorTest, ReplacingWithNullRaisesAndContentNarrowerThanTheFieldDoesNotScroll)
{
    TE::TextEditor* editor = Make("abc");
    // RaisedBy yields a text describing what was raised, so a non-empty result is the pass. The
    // unchanged text afterwards shows that the null is refused before anything is cut.
    EXPECT_NE(RaisedBy([&] { editor->ReplaceSelection(nullptr); }), "");
    EXPECT_EQ(Text(editor->content->m_Text), "abc");

    // Three letters are far narrower than 500, so no cursor position calls for scrolling.
    editor->position = TE::Rect{0, 0, 500, 40};
    // A stale offset makes the first pass prove that zero is written. The later passes start from
    // the zero left by the one before and check that it stays.
    editor->scrollOffset = TE::Vector2{30, 0};
    for (int32_t cursor : {0, 2, 3})
    {
        editor->pos = editor->selectPos = cursor;
        editor->UpdateScrollOffset();
        EXPECT_EQ(editor->scrollOffset.x, 0.0f);
        EXPECT_EQ(editor->scrollOffset.y, 0.0f);
    }
}

TEST(IMGUIEventText, EachKindOfEventIsWrittenInItsOwnForm)
{
    GetTestMonoManager();
    ScriptClass* klass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "Event");
    ASSERT_NE(klass, nullptr);
    auto* event = static_cast<TE::Event*>(ScriptObjectNew(klass));
    ScriptObject* exception = nullptr;
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(event, &exception));
    // The script event is a shell around a native record made by its constructor. The cases write
    // to the native side, and ToString on the script side has to read the values back through
    // m_Ptr.
    auto* native = static_cast<InputEvent*>(event->m_Ptr);
    ASSERT_NE(native, nullptr);
    const ScriptMethod* toString = ScriptClassFindMethod(klass, "ToString", 0, 0);
    ASSERT_NE(toString, nullptr);

    struct Case
    {
        int32_t type;
        int32_t modifiers;
        uint16_t character, keyCode;
        float x, y;
        const char* command;
        const char* text;
    };
    // Modifiers are bits: 3 is 1 + 2 and prints as "Shift, Control", while 4 alone is "Alt". A
    // zero character prints as a backslash and a 0. The position 12.25 prints as 12.3, so an exact
    // half rounds up at one decimal. The Repaint case sets a modifier and a position to show that
    // neither is printed for it.
    for (const Case& c : {
             Case{4, 0, 'a', 0, 0, 0, "", "Event:KeyDown   Character:a   Modifiers:None   KeyCode:None"},
             Case{5, 3, 0, 323, 0, 0, "", "Event:KeyUp   Character:\\0   Modifiers:Shift, Control   KeyCode:Mouse0"},
             Case{2, 4, 0, 0, 12.25f, 3, "", "Event: MouseMove   Position: (12.3, 3.0) Modifiers: Alt"},
             Case{14, 0, 0, 0, 0, 0, "Copy", "Event: ExecuteCommand  \"Copy\""},
             Case{13, 0, 0, 0, 0, 0, "Paste", "Event: ValidateCommand  \"Paste\""},
             Case{7, 1, 0, 0, 5, 5, "", "Repaint"},
         })
    {
        SCOPED_TRACE(c.text);
        native->type = c.type;
        native->modifiers = c.modifiers;
        native->character = c.character;
        native->keyCode = c.keyCode;
        native->mousePosition = Vector2f(c.x, c.y);
        // Set in each pass, also to an empty name, because one native event serves all the cases
        // and would otherwise keep the last command.
        native->SetCommandName(c.command);
        auto* text = static_cast<ScriptString*>(ScriptRuntimeInvoke(toString, event, nullptr, &exception));
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(Text(text), c.text);
    }
}

// A style no skin has, asked for by name during a repaint: the warning
// names the style, the skin and the event type by its name, and the error
// style comes back.
TEST(IMGUISkin, AMissingStyleWarnsWithTheEventTypesName)
{
    GetTestMonoManager();
    ScriptImage* engine = ScriptImageFind("TevloEngine");
    ScriptClass* eventClass = ScriptClassFromName(engine, "TevloEngine", "Event");
    ScriptClass* skinClass = ScriptClassFromName(engine, "TevloEngine", "GUISkin");
    ASSERT_TRUE(eventClass != nullptr && skinClass != nullptr);
    auto* event = static_cast<TE::Event*>(ScriptObjectNew(eventClass));
    ScriptObject* exception = nullptr;
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(event, &exception));
    // The type is set on the native record, and the expected warning must end with the name of
    // this value.
    static_cast<InputEvent*>(event->m_Ptr)->type = int32_t(TE::EventType::Repaint);
    auto* skin = TE::ScriptableObject::CreateInstance<TE::GUISkin>();
    ASSERT_NE(skin, nullptr);
    skin->set_name(ScriptStringNew("Plain Skin"));
    const ScriptMethod* getStyle = ScriptClassFindMethod(skinClass, "GetStyle", 1, 0);
    ASSERT_NE(getStyle, nullptr);

    // The current event is static state shared with other tests, so it is saved here and put back
    // straight after the call, before an ASSERT can leave the test early.
    TE::Event* previous = TE::Event::s_Current;
    TE::Event::s_Current = event;
    // Created before the call so that the warning is caught.
    LogCapture log;
    void* args[] = {ScriptStringNew("NoSuchStyle")};
    ScriptObject* style = ScriptRuntimeInvoke(getStyle, skin, args, &exception);
    TE::Event::s_Current = previous;
    ASSERT_EQ(exception, nullptr);
    // The error style must be the skin's own object, not a copy. The cast only brings both
    // pointers to one type for the comparison.
    EXPECT_EQ(style, reinterpret_cast<ScriptObject*>(skin->get_error()));
    EXPECT_TRUE(log.Contains("Unable to find style 'NoSuchStyle' in skin 'Plain Skin' Repaint")) << log.AllText();
}

// A style's background that lives in a file not read yet is read when a
// script asks the style state for it.
TEST(IMGUIStyleState, ABackgroundOfAFileNotReadYetIsLoadedWhenAskedFor)
{
    GetTestMonoManager();
    const std::string folder = WriteBuiltLevel("imgui-style-background", [](DataFolderBuilder& builder) {
        AddFlareTexture(builder, "sharedassets0.assets", ColorRGBAf(1, 0, 0, 1))->SetName("Panel");
    });
    ASSERT_FALSE(folder.empty());
    PersistentManager* manager = CreatePersistentManager();
    // Gives out an id for the first object of the file without reading it. The next line confirms
    // that, since otherwise the test would pass without any loading.
    const int32_t id = manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    ASSERT_EQ(Object::FindObjectByInstanceID(id), nullptr);

    ScriptClass* stateClass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "GUIStyleState");
    ASSERT_NE(stateClass, nullptr);
    auto* state = static_cast<TE::GUIStyleState*>(ScriptObjectNew(stateClass));
    ScriptObject* exception = nullptr;
    ASSERT_TRUE(ScriptObjectRunDefaultConstructor(state, &exception));
    // The native state refers to its background by instance id and not by pointer, which is how it
    // can name a texture that is not in memory yet.
    static_cast<::GUIStyleState*>(state->m_Ptr)->m_Background = id;
    // As a style refreshes its asset references, then reads its background.
    const ScriptMethod* refresh = ScriptClassFindMethod(stateClass, "RefreshAssetReference", 0, 0);
    const ScriptMethod* get = ScriptClassFindMethod(stateClass, "get_background", 0, 0);
    ASSERT_TRUE(refresh != nullptr && get != nullptr);
    // Refresh comes before the getter, and the load may happen in either: the test checks only
    // that the texture is there after both.
    ScriptRuntimeInvoke(refresh, state, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ScriptObject* background = ScriptRuntimeInvoke(get, state, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(background, nullptr);
    auto* texture = dynamic_cast<Texture2D*>(ScriptingObjectToObjectOrNull<Object>(background));
    ASSERT_NE(texture, nullptr);
    // The same id shows that the loaded object is the one the state named, not a new texture with
    // equal content.
    EXPECT_EQ(texture->GetInstanceID(), id);
    EXPECT_EQ(texture->GetName(), std::string("Panel"));

    // Cleared before the texture is destroyed, so the state does not go on naming an object that
    // is gone. The manager is taken down next, and the folder is deleted last, once nothing reads
    // from it.
    static_cast<::GUIStyleState*>(state->m_Ptr)->m_Background = 0;
    Object::DestroyImmediate(texture);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    DeleteFileOrDirectory(folder);
}
