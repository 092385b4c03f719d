// Render-plugin delegates: the array delegate hands each hook to the
// delegates that answer it, in order; the shell's calls reach the
// application's render delegate only for the hooks it answers; main-view
// listeners hear the events they answer.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/DisplaySurface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// One log shared by all receivers, so that the order of calls across different objects can be
// checked, not only the calls each one got.
std::vector<std::string> g_DelegateCalls;

// Logs each hook as its name, a dot and the hook, for example "a.resolved". The answered mask goes
// to the base class, so two instances of this class can answer different hooks although both
// override them all.
class RecordingDelegate : public RenderPluginDelegate
{
public:
    RecordingDelegate(const char* name, uint32_t answered)
        : RenderPluginDelegate(answered)
        , m_Name(name)
    {
    }
    void MainDisplayInited(TevloDisplaySurfaceBase* surface) override
    {
        // The base version has to run too: the test expects GetMainDisplaySurface to return this
        // surface afterwards, and nothing in this class stores it.
        RenderPluginDelegate::MainDisplayInited(surface);
        g_DelegateCalls.push_back(m_Name + ".inited");
    }
    void OnOrientationChange(int orientation) override { g_DelegateCalls.push_back(m_Name + ".orientation " + std::to_string(orientation)); }
    void OnFrameResolved() override { g_DelegateCalls.push_back(m_Name + ".resolved"); }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        g_DelegateCalls.push_back(m_Name + ".before");
        // Writes into the caller's structure, so the choice of 4 samples is visible to whoever
        // sent the hook once the call returns.
        params->sampleCount = 4;
    }

private:
    std::string m_Name;
};

// Answers hooks without being a render delegate.
class StrayReceiver : public RenderHookReceiver
{
public:
    bool RespondsTo(RenderHook hook) const override { return hook == RenderHook::kFrameResolved; }
    void Perform(RenderHook, intptr_t) override { g_DelegateCalls.push_back("stray.resolved"); }
};

// Installs a delegate for one block and empties the log first. Declare it after the delegates it
// refers to: locals are destroyed in reverse order, so the global pointer is cleared before they
// go.
struct DelegateScope
{
    explicit DelegateScope(RenderPluginDelegate* d)
    {
        g_DelegateCalls.clear();
        SetRenderDelegate(d);
    }
    ~DelegateScope() { SetRenderDelegate(nullptr); }
};

TEST(RenderPluginDelegates, TheArrayHandsEachHookToTheDelegatesThatAnswerIt)
{
    // The first delegate answers two hooks and the second none, yet both are told of the main
    // display below: that notice does not depend on the mask.
    RecordingDelegate a("a", RenderHookBit(RenderHook::kFrameResolved) | RenderHookBit(RenderHook::kOrientationChange));
    RecordingDelegate b("b", 0);
    StrayReceiver stray;
    RenderPluginArrayDelegate array;
    // The array holds plain pointers to locals of this test. Their order here is the order of the
    // calls, and the stray sits in the middle to show that the walk goes on past it.
    array.DelegateArray() = {&a, &stray, &b};
    DelegateScope scope(&array);
    TevloDisplaySurfaceBase surface;
    NotifyRenderDelegateMainDisplayInited(&surface);
    EXPECT_EQ(array.GetMainDisplaySurface(), &surface);
    EXPECT_EQ(a.GetMainDisplaySurface(), &surface);
    EXPECT_EQ(b.GetMainDisplaySurface(), &surface);
    EXPECT_EQ(g_DelegateCalls, (std::vector<std::string>{"a.inited", "b.inited"}));

    g_DelegateCalls.clear();
    // Capture starts after the display notice, so only the two calls below can add to the message
    // count.
    LogCapture log;
    CallRenderDelegate(RenderHook::kFrameResolved);
    // The argument travels as an integer and reaches the delegate unchanged, hence "a.orientation
    // 3". The stray does not answer this hook, so it is missing from the log here although it
    // appears for the resolved frame.
    CallRenderDelegateWithArg(RenderHook::kOrientationChange, 3);
    EXPECT_EQ(g_DelegateCalls, (std::vector<std::string>{"a.resolved", "stray.resolved", "a.orientation 3"}));
    // The stray element is reported at every walk over the array (both
    // walks here).
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Messages()[0], "only render delegates can be added to RenderPluginArrayDelegate");
}

// Straight to a delegate: the hooks it does not answer are skipped; without
// a delegate nothing happens. A delegate may change the surface parameters
// of a rebuild.
TEST(RenderPluginDelegates, TheShellsCallsReachOnlyTheHooksADelegateAnswers)
{
    {
        // This block ends before the next delegate is installed, so its destructor cannot clear
        // the later one.
        DelegateScope none(nullptr);
        CallRenderDelegate(RenderHook::kFrameResolved);
        NotifyRenderDelegateMainDisplayInited(nullptr);
        EXPECT_TRUE(g_DelegateCalls.empty());
    }
    RecordingDelegate d("d", RenderHookBit(RenderHook::kBeforeMainDisplaySurfaceRecreate));
    DelegateScope scope(&d);
    CallRenderDelegate(RenderHook::kFrameResolved);
    CallRenderDelegateWithArg(RenderHook::kOrientationChange, 2);
    EXPECT_TRUE(g_DelegateCalls.empty());
    RenderingSurfaceParams params;
    // The structure's address is passed as an integer through the general argument; the delegate
    // gets it back as a pointer, so params must live until the call returns.
    CallRenderDelegateWithArg(RenderHook::kBeforeMainDisplaySurfaceRecreate, reinterpret_cast<intptr_t>(&params));
    EXPECT_EQ(g_DelegateCalls, (std::vector<std::string>{"d.before"}));
    EXPECT_EQ(params.sampleCount, 4);
    // The rule applies the delegate's choice to a display that can
    // multisample.
    TevloDisplaySurfaceBase surface;
    ApplySurfaceParams(surface, params, 32, 32, true, true);
    EXPECT_EQ(surface.sampleCount, 4);
}

// Answers a fixed set of events given at construction and keeps the names of those it hears, in
// the order they arrive.
class ViewListener : public ViewControllerListener
{
public:
    explicit ViewListener(std::vector<MainViewEvent> answered)
        : m_Answered(std::move(answered))
    {
    }
    // A linear search; a listener built with an empty list would answer nothing.
    bool RespondsTo(MainViewEvent event) const override
    {
        for (MainViewEvent e : m_Answered)
            if (e == event)
                return true;
        return false;
    }
    void OnMainViewEvent(MainViewEvent event) override { heard.push_back(MainViewNotificationName(event)); }
    std::vector<std::string> heard;

private:
    std::vector<MainViewEvent> m_Answered;
};

TEST(MainViewListeners, HearOnlyTheEventsTheyAnswerUntilUnregistered)
{
    ViewListener appear({MainViewEvent::kViewDidAppear});
    ViewListener all({MainViewEvent::kViewDidDisappear, MainViewEvent::kViewWillDisappear, MainViewEvent::kViewDidAppear, MainViewEvent::kViewWillAppear});
    RegisterViewControllerListener(&appear);
    RegisterViewControllerListener(&all);
    // Events are heard in the order posted, not in the order the listener lists them. The
    // disappeared event is listed but not posted, so it must not show up.
    for (MainViewEvent e : {MainViewEvent::kViewWillAppear, MainViewEvent::kViewDidAppear, MainViewEvent::kViewWillDisappear})
        PostMainViewNotification(e);
    EXPECT_EQ(appear.heard, (std::vector<std::string>{"kTevloMainViewDidAppear"}));
    EXPECT_EQ(all.heard, (std::vector<std::string>{"kTevloMainViewWillAppear", "kTevloMainViewDidAppear", "kTevloMainViewWillDisappear"}));
    // Both listeners are locals, so they are taken out before the function ends. The post after
    // that must leave the counts at 1 and 3.
    UnregisterViewControllerListener(&appear);
    UnregisterViewControllerListener(&all);
    PostMainViewNotification(MainViewEvent::kViewDidAppear);
    EXPECT_EQ(appear.heard.size(), 1u);
    EXPECT_EQ(all.heard.size(), 3u);
}
} // namespace
