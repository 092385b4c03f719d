// The native GUI state without a device or scripts: the clip stack, control
// IDs and keyboard focus, the filtered event types, and the content layout of
// styles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
InputEvent MouseAt(int type, float x, float y, float dx = 0, float dy = 0)
{
    InputEvent e;
    e.type = type;
    e.mousePosition = Vector2f(x, y);
    e.delta = Vector2f(dx, dy);
    return e;
}

TEST(GUIClipState, TheRootLeavesTheMouseAsItIsAndSeesEverything)
{
    GUIClipState clip;
    InputEvent e = MouseAt(kEventMouseDown, 12, 34, 1, 2);
    clip.BeginOnGUI(e);
    EXPECT_EQ(e.mousePosition, Vector2f(12, 34));
    EXPECT_EQ(e.delta, Vector2f(1, 2));
    // The root's visible rect runs from -10000 to 30000 on both axes, so ordinary mouse positions
    // fall inside it.
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(-10000, -10000, 40000, 40000));
    EXPECT_TRUE(clip.IsMouseInsideClip());
    clip.EndOnGUI(e);
    EXPECT_EQ(clip.GetDepth(), 0);
}

// Follows one mouse position down two clips and back up. The clip at (20, 30) turns (30, 40) into
// (10, 10), while the delta stays (2, 0) because a shift of the origin does not change a distance.
TEST(GUIClipState, APushedClipMovesTheMouseIntoItsCoordinates)
{
    GUIClipState clip;
    InputEvent e = MouseAt(kEventMouseMove, 30, 40, 2, 0);
    clip.BeginOnGUI(e);
    clip.Push(e, Rectf(20, 30, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(e.mousePosition, Vector2f(10, 10));
    EXPECT_EQ(e.delta, Vector2f(2, 0));
    EXPECT_TRUE(clip.IsMouseInsideClip());
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(0, 0, 50, 50));
    // Scrolled by (5, 7): the origin moves, the visible rect starts there.
    clip.Push(e, Rectf(0, 0, 20, 20), Vector2f(-5, -7), Vector2f(0, 0), false);
    // The scroll offset is taken off the mouse like a position: 10 - (-5) = 15 and 10 - (-7) = 17.
    EXPECT_EQ(e.mousePosition, Vector2f(15, 17));
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(5, 7, 20, 20));
    clip.Pop(e);
    clip.Pop(e);
    EXPECT_EQ(e.mousePosition, Vector2f(30, 40));
    // Capturing starts after both pops, so the count shows that ending a balanced stack logs
    // nothing.
    LogCapture log;
    clip.EndOnGUI(e);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(e.mousePosition, Vector2f(30, 40));
}

// The child would span 20 to 40 in outer coordinates, wholly left of its parent, which starts at
// 100. Its physical rect is pinned to the parent's edge with width 0, and the scroll offset of 20
// - 100 = -80 keeps its origin where it would have been.
TEST(GUIClipState, AChildLeftOfItsParentGetsNoWidthAndLessScroll)
{
    GUIClipState clip;
    InputEvent e = MouseAt(kEventRepaint, 0, 0);
    e.type = kEventLayout;
    clip.BeginOnGUI(e);
    clip.Push(e, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Push(e, Rectf(-80, 0, 20, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    const GUIClipState::Entry* top = clip.GetTop();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->physicalRect.x, 100.0f);
    EXPECT_EQ(top->physicalRect.width, 0.0f);
    EXPECT_EQ(top->scrollOffset.x, -80.0f);
}

// The delta of a wheel event is an amount of scrolling and not a mouse movement, so a clip has to
// hand it on unchanged while it still moves the mouse position.
TEST(GUIClipState, ScrollWheelKeepsItsDeltaThroughClips)
{
    GUIClipState clip;
    InputEvent e = MouseAt(kEventScrollWheel, 30, 40, 0, 3);
    clip.BeginOnGUI(e);
    clip.Push(e, Rectf(20, 30, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(e.delta, Vector2f(0, 3));
}

TEST(GUIClipState, UnbalancedClipsAreReportedUnlessTheEventIsUsed)
{
    struct Case
    {
        int type;
        int pushes;
        const char* message;
    };
    const Case cases[] = {
        {kEventLayout, 1, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
        {kEventUsed, 1, ""},
        {kEventIgnore, 2, ""},
    };
    for (const Case& c : cases)
    {
        GUIClipState clip;
        InputEvent e = MouseAt(c.type, 0, 0);
        clip.BeginOnGUI(e);
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(e, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        // Created after the pushes, so only what EndOnGUI logs is counted.
        LogCapture log;
        clip.EndOnGUI(e);
        EXPECT_EQ(log.AllText().find(c.message) != std::string::npos, true) << c.type;
        if (c.message[0] == '\0')
        {
            EXPECT_EQ(log.Count(), 0u) << c.type;
        }
        // The root entry and the pushes make c.pushes + 1 entries. EndOnGUI takes off one whatever
        // the balance, so two pushes leave a depth of 2.
        EXPECT_EQ(clip.GetDepth(), c.pushes) << "one entry is removed";
    }
    // Without BeginOnGUI there is no root entry. Both a pop and a push must then report an error
    // instead of touching the empty stack.
    GUIClipState empty;
    InputEvent e = MouseAt(kEventLayout, 0, 0);
    LogCapture log;
    empty.Pop(e);
    empty.Push(e, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_NE(log.AllText().find("Invalid GUIClip stack popping"), std::string::npos);
    EXPECT_NE(log.AllText().find("GUIClip pushing empty stack not allowed."), std::string::npos);
}

// A scale of 2 halves the mouse position, from 10 to 5. Zeroing the z scale leaves x and y as they
// were but makes the determinant 0, so the matrix has no inverse to map the mouse with and must be
// refused.
TEST(GUIClipState, ASingularMatrixIsRefusedAndTheOldOneKept)
{
    GUIClipState clip;
    InputEvent e = MouseAt(kEventLayout, 10, 10);
    clip.BeginOnGUI(e);
    Matrix4x4f twice;
    twice.SetIdentity();
    twice.Get(0, 0) = twice.Get(1, 1) = 2.0f;
    clip.SetMatrix(e, twice);
    EXPECT_EQ(e.mousePosition, Vector2f(5, 5));
    Matrix4x4f flat = twice;
    flat.Get(2, 2) = 0.0f;
    LogCapture log;
    clip.SetMatrix(e, flat);
    EXPECT_NE(log.AllText().find("Ignoring invalid matrix"), std::string::npos);
    EXPECT_EQ(clip.GetMatrix().Get(0, 0), 2.0f);
}

// Runs tests against the process-wide GUI state with an event owned by the fixture. Pass and End
// bracket one OnGUI pass and must be paired; the clip state begins first and ends last. The state
// is shared, so SetUp and TearDown reset the fields that would leak from one test into the next.
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIState();
        m_State = &GetGUIState();
        m_State->SetCurrentEvent(&m_Event);
        m_State->m_Enabled = 1;
        m_State->m_Globals->hotControl = 0;
    }
    void TearDown() override
    {
        // The state holds pointers to the fixture's event and to an IDList on the test's stack.
        // Both are about to go, so the pointers are cleared.
        m_State->SetCurrentEvent(nullptr);
        m_State->m_CurrentIDList = nullptr;
        m_State->m_KeyboardControl = 0;
        m_State->m_Globals->hotControl = 0;
    }
    void Pass(IDList& list, int type, Vector2f mouse = Vector2f(0, 0))
    {
        // Assigns into the same object, so the event pointer given to the state in SetUp stays
        // valid.
        m_Event = MouseAt(type, mouse.x, mouse.y);
        m_State->m_ClipState.BeginOnGUI(m_Event);
        m_State->BeginOnGUI(list);
    }
    void End()
    {
        m_State->EndOnGUI();
        m_State->m_ClipState.EndOnGUI(m_Event);
    }
    InputEvent m_Event;
    GUIState* m_State = nullptr;
};

// Control IDs are matched by hint and order within a list. Asking for hints 7, 8, 7 in a second
// pass must give the same three IDs, the two 7s kept apart by their order.
TEST_F(GUIStateTest, ControlIDsRepeatAcrossPassesAndGrowOutsideOnGUI)
{
    const int a = GetControlID(*m_State, 1, 0), b = GetControlID(*m_State, 1, 0);
    EXPECT_EQ(b, a + 1) << "outside OnGUI the global counter";

    IDList list;
    Pass(list, kEventLayout);
    // The declarators are evaluated from left to right, so the three requests reach the list in
    // the order written.
    const int first = GetControlID(*m_State, 7, 0), second = GetControlID(*m_State, 8, 0), third = GetControlID(*m_State, 7, 0);
    End();
    Pass(list, kEventRepaint);
    EXPECT_EQ(GetControlID(*m_State, 7, 0), first);
    EXPECT_EQ(GetControlID(*m_State, 8, 0), second);
    EXPECT_EQ(GetControlID(*m_State, 7, 0), third);
    End();
    // A control seen in one pass only gets a fresh ID; the ones after it
    // still match theirs.
    Pass(list, kEventRepaint);
    const int fresh = GetControlID(*m_State, 9, 0);
    EXPECT_GT(fresh, third);
    End();
    Pass(list, kEventUsed);
    // A used event gets no real ID: the answer is -1 even though the list knows hint 7.
    EXPECT_EQ(GetControlID(*m_State, 7, 0), -1);
    End();
}

TEST_F(GUIStateTest, TabMovesFocusThroughTheFocusableControls)
{
    // Three focusable controls (keyboard type) around a native one; the
    // second is focused during the KeyDown pass.
    IDList list;
    Pass(list, kEventLayout);
    // A braced list is evaluated left to right. The comma expression in the middle asks for the
    // hint 6 control and drops its ID, so ids holds only the three focusable ones.
    const int ids[3] = {GetControlID(*m_State, 5, 1), (GetControlID(*m_State, 6, 0), GetControlID(*m_State, 5, 1)), GetControlID(*m_State, 5, 1)};
    End();
    m_State->m_KeyboardControl = ids[1];
    // The pass repeats the requests of the layout pass while the second control has the focus, so
    // the list can learn which focusable controls lie on either side of it.
    Pass(list, kEventKeyDown);
    GetControlID(*m_State, 5, 1);
    GetControlID(*m_State, 6, 0);
    GetControlID(*m_State, 5, 1);
    GetControlID(*m_State, 5, 1);
    End();
    EXPECT_EQ(CycleKeyboardFocus({&list}, true), ids[2]);
    // Going back skips the hint 6 control, which was asked for with focus type 0.
    EXPECT_EQ(CycleKeyboardFocus({&list}, false), ids[0]);

    // Focus on the last: forward wraps to the next list, or to the first
    // focusable of the only one.
    m_State->m_KeyboardControl = ids[2];
    Pass(list, kEventKeyDown);
    for (int i = 0; i < 3; ++i)
        GetControlID(*m_State, 5, 1);
    End();
    EXPECT_EQ(CycleKeyboardFocus({&list}, true), ids[0]);
    IDList other;
    Pass(other, kEventKeyDown);
    const int next = GetControlID(*m_State, 5, 2 + 1);
    End();
    EXPECT_EQ(CycleKeyboardFocus({&list, &other}, true), next);
    IDList none;
    // A list that never saw a control has nothing to focus, and the answer is 0.
    EXPECT_EQ(CycleKeyboardFocus({&none}, true), 0);
}

// Each row gives an event, the enabled flag, whether the mouse is in the clip, and the type a
// control should see. Layout, repaint and used events pass through a disabled GUI, while the input
// events tried there become ignored. Outside the clip a press or release is ignored, but a drag
// still arrives.
TEST_F(GUIStateTest, DisabledGUIAndTheClipFilterEventTypes)
{
    struct Case
    {
        int type;
        bool enabled;
        bool mouseInside;
        int seen;
    };
    const Case cases[] = {
        {kEventMouseDown, true, true, kEventMouseDown},
        {kEventMouseDown, true, false, kEventIgnore},
        {kEventMouseUp, true, false, kEventIgnore},
        {kEventMouseDrag, true, false, kEventMouseDrag},
        {kEventMouseDown, false, true, kEventIgnore},
        {kEventKeyDown, false, true, kEventIgnore},
        {kEventRepaint, false, true, kEventRepaint},
        {kEventLayout, false, true, kEventLayout},
        {kEventUsed, false, true, kEventUsed},
        {kEventDragPerform, false, true, kEventIgnore},
    };
    IDList list;
    for (const Case& c : cases)
    {
        // The clip pushed below covers 0 to 10 on both axes, so (5, 5) lies inside it and (50, 50)
        // outside.
        Pass(list, c.type, c.mouseInside ? Vector2f(5, 5) : Vector2f(50, 50));
        m_State->m_ClipState.Push(m_Event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        m_State->m_Enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(m_State->GetEventType(m_Event), c.seen) << c.type << " enabled " << c.enabled;
        // The flag lives in the shared state and has to be reset before the next row.
        m_State->m_Enabled = 1;
        m_State->m_ClipState.Pop(m_Event);
        End();
    }
}

// The button spans x 10 to 30 and y 10 to 20. Both cases press at (15, 15); a release at (40, 15)
// is outside, yet it must still be used and free the hot control, or the button would go on
// holding the mouse.
TEST_F(GUIStateTest, AButtonReleasedOutsideIsNotClickedButTheReleaseIsUsed)
{
    GUIStyle style = MakeDefaultGUIStyle();
    GUIContent content;
    const Rectf rect(10, 10, 20, 10);
    struct Case
    {
        Vector2f release;
        bool clicked;
    };
    for (const Case& c : {Case{Vector2f(15, 15), true}, Case{Vector2f(40, 15), false}})
    {
        // One list serves both passes, so the button has the same ID at the press and at the
        // release; a new list for each case keeps the cases apart.
        IDList list;
        Pass(list, kEventMouseDown, Vector2f(15, 15));
        EXPECT_FALSE(DoButton(*m_State, rect, content, style));
        EXPECT_EQ(m_Event.type, kEventUsed);
        End();
        Pass(list, kEventMouseUp, c.release);
        // Cleared after the press so that the check below sees only what the release did.
        m_State->m_Changed = 0;
        EXPECT_EQ(DoButton(*m_State, rect, content, style), c.clicked);
        EXPECT_EQ(m_Event.type, kEventUsed);
        EXPECT_EQ(m_State->m_Changed, c.clicked ? 1 : 0);
        EXPECT_EQ(m_State->m_Globals->hotControl, 0);
        End();
    }
}

// Both modal-window errors name the windows' source and their own lines,
// which log readers match on; a refused second modal window is not made.
TEST_F(GUIStateTest, ModalWindowErrorsNameTheWindowsSourceAndLine)
{
    LogCapture log;
    GUIContent title;
    // Null function, style and skin give zero handles, so the windows can be made without a
    // scripting runtime.
    DoWindow(*m_State, 1, Rectf(0, 0, 10, 10), nullptr, title, nullptr, nullptr, false, true);
    EXPECT_EQ(DoWindow(*m_State, 2, Rectf(5, 5, 10, 10), nullptr, title, nullptr, nullptr, false, true), Rectf(5, 5, 10, 10));
    // The refused call echoed its rect, but the lookup finds no window 2 and answers the zero
    // rect.
    EXPECT_EQ(GetWindowRect(*m_State, 2), Rectf(0, 0, 0, 0));
    DoWindow(*m_State, 3, Rectf(0, 0, 10, 10), nullptr, title, nullptr, nullptr, false, false);
    // Window 3 already exists as an ordinary window, so this call takes the other error path, the
    // one for turning an open window modal while window 1 holds the slot.
    DoWindow(*m_State, 3, Rectf(0, 0, 10, 10), nullptr, title, nullptr, nullptr, false, true);
    const std::vector<LogCapture::LogEntry> entries = log.LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "You cannot show two modal windows at once");
    EXPECT_EQ(entries[0].line, 183);
    EXPECT_EQ(entries[1].text, "Attempting to show modal windows at once; the newer windows will not be modal");
    EXPECT_EQ(entries[1].line, 145);
    for (const LogCapture::LogEntry& e : entries)
    {
        EXPECT_EQ(e.file, "Runtime/IMGUI/GUIWindows");
        EXPECT_EQ(e.mode & kLogModeError, kLogModeError);
    }
    // The record belongs to the shared state; if it stayed, window 1 would still be modal in later
    // tests.
    DestroyGUIWindows(*m_State);
}

TEST(GUIStyleDrawing, ContentRectsFollowTheImagePositionAndAlignment)
{
    struct Case
    {
        int imagePosition;
        int alignment;
        Vector2f image, text;
        Rectf imageRect, textRect;
    };
    const Rectf C(0, 0, 100, 50);
    // Row 1 puts the text at x 10 + 1 and centres it at y (10 - 8) / 2 = 1. Row 2 centres the
    // image over the wider text, (20 - 10) / 2 = 5. Row 3 centres the text in the rect: x is (100
    // - 20) / 2 = 40 and y is 20.5, rounded to 21. Row 4 scales a 200 by 100 image by half to fit.
    // Row 5 shows that alignment 42 is laid out like 0 and that a missing image leaves no gap.
    const Case cases[] = {
        {kImageLeft, 0, Vector2f(10, 10), Vector2f(20, 8), Rectf(0, 0, 10, 10), Rectf(11, 1, 20, 8)},
        {kImageAbove, 0, Vector2f(10, 10), Vector2f(20, 8), Rectf(5, 0, 10, 10), Rectf(0, 10, 20, 8)},
        {kTextOnly, 4, Vector2f(0, 0), Vector2f(20, 9), Rectf(), Rectf(40, 21, 20, 9)},
        {kImageOnly, 8, Vector2f(200, 100), Vector2f(0, 0), Rectf(0, 0, 100, 50), Rectf()},
        {kImageLeft, 42, Vector2f(0, 0), Vector2f(20, 8), Rectf(), Rectf(0, 0, 20, 8)},
    };
    for (const Case& c : cases)
    {
        GUIStyle style = MakeDefaultGUIStyle();
        style.m_ImagePosition = c.imagePosition;
        style.m_Alignment = c.alignment;
        Rectf image, text;
        GUIStyleCalcContentRects(style, C, c.image, c.text, image, text);
        EXPECT_EQ(image, c.imageRect) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(text, c.textRect) << c.imagePosition << "/" << c.alignment;
    }
}

TEST(GUITextureDrawing, ScriptColoursTruncateAndNaNIsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 is 127.5, which the truncating conversion cuts to 127. The rounding one below adds
    // 0.5 first and reaches 128 from the same channel value.
    EXPECT_EQ(GUIColorToBytes(ColorRGBAf(0, 0, 0, 0.5f)), ColorRGBA32(0, 0, 0, 127));
    EXPECT_EQ(GUIColorToBytes(ColorRGBAf(nan, 2.0f, -1.0f, 1.0f)), ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(GUIColorFromColorRGBAf(ColorRGBAf(0.5f, nan, 1.5f, 0)), ColorRGBA32(128, 0, 255, 0));
}
} // namespace

// The player's graphics start sets the GUI's default font through this step;
// left empty, the start-up would never choose one.
TEST(GUIModule, InstallingItFillsThePlayersDefaultFontStep)
{
    // The hooks are shared by the whole process, so a copy is kept and put back at the end.
    // Clearing the step first makes sure that a value found later came from the install call.
    PlayerEngineHooks& hooks = GetPlayerEngineHooks();
    const PlayerEngineHooks saved = hooks;
    hooks.setDefaultFont = nullptr;
    InstallIMGUIModule();
    EXPECT_NE(hooks.setDefaultFont, nullptr);
    hooks = saved;
    CleanupGUIManager();
}

// The player's engine clean-up must take the GUI state with it, and the next
// engine start in the same process begins without the old keyboard focus.
TEST(GUIModule, EngineCleanUpDestroysTheManagerAndARestartBeginsAfresh)
{
    // In this style the death test's child starts the test program anew, so the engine clean-up
    // and restart happen in a process of their own and leave the other tests alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only if all three checks held. The printed line
    // tells which one failed, and _Exit ends the child without running static destructors.
    EXPECT_EXIT(
        {
            InstallIMGUIModule();
            GetGUIState().m_KeyboardControl = 7;
            CleanupEngine();
            const bool gone = GetGUIManagerPtr() == nullptr && GetGUIStatePtr() == nullptr;
            const bool started = InitializeEngineWithoutGraphics();
            const bool fresh = GetGUIManagerPtr() != nullptr && GetGUIStatePtr() != nullptr && GetGUIState().m_KeyboardControl == 0;
            std::fprintf(stderr, "gone=%d started=%d fresh=%d\n", gone, started, fresh);
            std::fflush(stderr);
            std::_Exit(gone && started && fresh ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
