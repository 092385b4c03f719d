/*
 * These tests check that the font and text events reach their subscribers in order, with the right
 * arguments, and that the event arguments keep defaults for what their constructors do not take. A
 * listener is a script object whose methods append short tags to one shared call log, so a test
 * reads both order and arguments from that log. The listener class is registered on first use, and
 * its methods are then bound to objects as delegates. The subscriber lists are static, so a test
 * that adds handlers removes them before it ends.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/EventManager.h"
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"

using namespace Glyx;

namespace
{
// A tag is the listener's id, then + or - for isChanged, so listener 2 told false leaves "2-".
// Tests share the log and clear it before raising an event whose calls they compare.
std::vector<std::string> g_Calls;

// Two listeners, as script methods the delegates call.
struct FontListener : ScriptObject
{
    int32_t id;
    void Heard(bool isChanged, GlyphwellFont*) { g_Calls.push_back(std::to_string(id) + (isChanged ? "+" : "-")); }
    // Records nothing before raising, so a log left empty also shows that no later subscriber ran.
    void Throws(bool, GlyphwellFont*) { ScriptRaiseCorlib("System", "InvalidOperationException", "listener failed"); }
    void HeardText(bool isChanged, Glyphwell* obj)
    {
        // The suffix shows that the object arrived: a null one would leave "7+" instead of
        // "7+text".
        g_Calls.push_back(std::to_string(id) + (isChanged ? "+" : "-") + (obj != nullptr ? "text" : ""));
    }
};

ScriptClass* ListenerClass()
{
    // The static runs the lambda on the first call only, so the image is created once and later
    // calls return the same class.
    static ScriptClass* k = [] {
        ScriptImage* image = ScriptImageCreate("GlyphwellEventTests.dll");
        ScriptClass* c = ScriptClassBuilder<FontListener>(image, "", "FontListener", ScriptGetCorlib().objectClass)
                             .Field("id", &FontListener::id)
                             .Method<&FontListener::Heard>("Heard")
                             .Method<&FontListener::Throws>("Throws")
                             .Method<&FontListener::HeardText>("HeardText");
        RtString error;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
        // returns a class.
        EXPECT_TRUE(ScriptImageFinish(image, &error)) << error.c_str();
        return c;
    }();
    return k;
}

Glyx_EventManager::FontHandler* Handler(FontListener* target, const char* method)
{
    // The method is looked up by name and by its parameter count of 2, so it must be one of those
    // named in ListenerClass.
    return static_cast<Glyx_EventManager::FontHandler*>(ScriptDelegateNew(ScriptClassSlot<Glyx_EventManager::FontHandler>::klass,
        target, ScriptClassFindMethod(ListenerClass(), method, 2, 0)));
}
} // namespace

TEST(GlyxEventManager, SubscribersAreCalledInOrderAndRemovedOneByOne)
{
    g_Calls.clear();
    Glyx_EventManager::ON_FONT_PROPERTY_CHANGED(true, nullptr); // nobody listens
    EXPECT_TRUE(g_Calls.empty());
    auto* a = static_cast<FontListener*>(ScriptObjectNew(ListenerClass()));
    auto* b = static_cast<FontListener*>(ScriptObjectNew(ListenerClass()));
    a->id = 1;
    b->id = 2;
    auto* ha = Handler(a, "Heard");
    auto* hb = Handler(b, "Heard");
    ASSERT_NE(ha, nullptr);
    Glyx_EventManager::add_FONT_PROPERTY_EVENT(ha);
    Glyx_EventManager::add_FONT_PROPERTY_EVENT(hb);
    Glyx_EventManager::ON_FONT_PROPERTY_CHANGED(true, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1+", "2+"}));
    g_Calls.clear();
    // Only the first handler goes; the second stays subscribed and answers false with "2-".
    Glyx_EventManager::remove_FONT_PROPERTY_EVENT(ha);
    Glyx_EventManager::ON_FONT_PROPERTY_CHANGED(false, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2-"}));
    // A subscriber that raises stops the call; the exception reaches the raiser.
    g_Calls.clear();
    auto* thrower = Handler(a, "Throws");
    // Taking hb out and adding it again after the thrower puts it behind the thrower. In the order
    // hb, thrower, the log would already hold "2+" when the exception came.
    Glyx_EventManager::remove_FONT_PROPERTY_EVENT(hb);
    Glyx_EventManager::add_FONT_PROPERTY_EVENT(thrower);
    Glyx_EventManager::add_FONT_PROPERTY_EVENT(hb);
    EXPECT_THROW(Glyx_EventManager::ON_FONT_PROPERTY_CHANGED(true, nullptr), ScriptException);
    EXPECT_TRUE(g_Calls.empty());
    Glyx_EventManager::remove_FONT_PROPERTY_EVENT(hb);
    Glyx_EventManager::remove_FONT_PROPERTY_EVENT(thrower);
    // Removing the last handler leaves the list null again, the state the next raise without
    // listeners starts from.
    EXPECT_EQ(Glyx_EventManager::FONT_PROPERTY_EVENT, nullptr);
}

TEST(GlyxEventManager, ComputeEventArgumentsKeepWhatTheirConstructorDoesNotTake)
{
    auto* progress = NewObject<Compute_DT_EventArgs>();
    progress->ConstructProgress(kComputeProcessing, 40.0f);
    EXPECT_EQ(progress->Colors, nullptr);
    EXPECT_EQ(progress->ProgressPercentage, 40.0f);
    auto* done = NewObject<Compute_DT_EventArgs>();
    // Two colours give the array a length that a missing array could not show.
    done->ConstructColors(kComputeCompleted, NewArray<TevloEngine::Color>(2));
    EXPECT_EQ(done->EventType, kComputeCompleted);
    EXPECT_EQ(done->ProgressPercentage, 0.0f);
    EXPECT_EQ(ScriptArrayLength(done->Colors), 2u);
}

TEST(GlyxEventManager, TheTextObjectEventCallsItsSubscribersWithTheObject)
{
    g_Calls.clear();
    auto* text = NewObject<Glyphwell>();
    Glyx_EventManager::ON_GLYPHWELL_PROPERTY_CHANGED(true, text); // nobody listens
    EXPECT_TRUE(g_Calls.empty());
    auto* a = static_cast<FontListener*>(ScriptObjectNew(ListenerClass()));
    a->id = 7;
    // The text event has its own delegate class, so Handler, which makes font handlers, cannot be
    // used here.
    auto* handler = static_cast<Glyx_EventManager::TextHandler*>(ScriptDelegateNew(
        ScriptClassSlot<Glyx_EventManager::TextHandler>::klass, a, ScriptClassFindMethod(ListenerClass(), "HeardText", 2, 0)));
    ASSERT_NE(handler, nullptr);
    Glyx_EventManager::add_GLYPHWELL_PROPERTY_EVENT(handler);
    Glyx_EventManager::ON_GLYPHWELL_PROPERTY_CHANGED(true, text);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"7+text"}));
    Glyx_EventManager::remove_GLYPHWELL_PROPERTY_EVENT(handler);
    EXPECT_EQ(Glyx_EventManager::GLYPHWELL_PROPERTY_EVENT, nullptr);
}
