/*
 * Carries two separate kinds of notification from the shell to plugins. Render hooks go to one
 * global delegate: the Call functions test its answer mask, and Perform then turns the hook and
 * its untyped argument into a typed virtual call. An array delegate overrides those virtuals to
 * send the same hook through RespondsTo and Perform of each element, so one slot can serve several
 * receivers. Main view events bypass the delegate and go to a global list of listener and event
 * pairs.
 */
#include "Classes/RenderPluginDelegate.h"

#include <algorithm>
#include "Runtime/Core/LogAssert.h"

namespace
{
// Not owned, so it has to be reset with SetRenderDelegate(nullptr) before the delegate is
// destroyed.
RenderPluginDelegate* g_RenderDelegate = nullptr;

// One subscription: a listener that answers three events has three entries.
struct ViewListenerEntry
{
    ViewControllerListener* listener;
    MainViewEvent event;
};
std::vector<ViewListenerEntry> g_ViewListeners;

const MainViewEvent kViewEventOrder[4] = {MainViewEvent::kViewDidDisappear, MainViewEvent::kViewWillDisappear, MainViewEvent::kViewDidAppear,
                                          MainViewEvent::kViewWillAppear};
} // namespace

void RenderPluginDelegate::Perform(RenderHook hook, intptr_t argument)
{
    // The argument's meaning depends on the hook: a pointer for the first two, a plain number for
    // the orientation, ignored for the rest. The casts here must match what the callers pack into
    // it.
    switch (hook)
    {
        case RenderHook::kMainDisplayInited: MainDisplayInited(reinterpret_cast<TevloDisplaySurfaceBase*>(argument)); break;
        case RenderHook::kBeforeMainDisplaySurfaceRecreate: OnBeforeMainDisplaySurfaceRecreate(reinterpret_cast<RenderingSurfaceParams*>(argument)); break;
        case RenderHook::kAfterMainDisplaySurfaceRecreate: OnAfterMainDisplaySurfaceRecreate(); break;
        case RenderHook::kOrientationChange: OnOrientationChange(int(argument)); break;
        case RenderHook::kFrameResolved: OnFrameResolved(); break;
        case RenderHook::kDidBecomeActive: OnDidBecomeActive(); break;
        case RenderHook::kWillResignActive: OnWillResignActive(); break;
        case RenderHook::kDidReceiveMemoryWarning: OnDidReceiveMemoryWarning(); break;
        case RenderHook::kWillTerminate: OnWillTerminate(); break;
    }
}

void RenderPluginDelegate::MainDisplayInited(TevloDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    // Without a controller the surface is still kept, but no life cycle events are subscribed to.
    if (TevloAppController* controller = TevloAppController::GetInstance())
        controller->RegisterLifeCycleListener(this);
}

// All bits are set because the array can't know in advance what its elements answer; the filtering
// happens per element in CallSelectorOnArray.
RenderPluginArrayDelegate::RenderPluginArrayDelegate()
    : RenderPluginDelegate(~0u)
{
}

void RenderPluginArrayDelegate::CallSelectorOnArray(RenderHook hook, intptr_t argument)
{
    // This walks the live array, so a hook must not add or remove elements while it runs.
    for (RenderHookReceiver* element : m_DelegateArray)
    {
        if (element == nullptr)
            continue;
        if (dynamic_cast<RenderPluginDelegate*>(element) == nullptr)
            ErrorString("only render delegates can be added to RenderPluginArrayDelegate");
        if (element->RespondsTo(hook))
            element->Perform(hook, argument);
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(TevloDisplaySurfaceBase* surface)
{
    // The base runs first, so the array has its own surface and life cycle subscription before any
    // element hears the hook.
    RenderPluginDelegate::MainDisplayInited(surface);
    CallSelectorOnArray(RenderHook::kMainDisplayInited, reinterpret_cast<intptr_t>(surface));
}
void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    CallSelectorOnArray(RenderHook::kBeforeMainDisplaySurfaceRecreate, reinterpret_cast<intptr_t>(params));
}
void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate() { CallSelectorOnArray(RenderHook::kAfterMainDisplaySurfaceRecreate); }
void RenderPluginArrayDelegate::OnOrientationChange(int orientation) { CallSelectorOnArray(RenderHook::kOrientationChange, orientation); }
void RenderPluginArrayDelegate::OnFrameResolved() { CallSelectorOnArray(RenderHook::kFrameResolved); }
void RenderPluginArrayDelegate::OnDidBecomeActive() { CallSelectorOnArray(RenderHook::kDidBecomeActive); }
void RenderPluginArrayDelegate::OnWillResignActive() { CallSelectorOnArray(RenderHook::kWillResignActive); }
void RenderPluginArrayDelegate::OnDidReceiveMemoryWarning() { CallSelectorOnArray(RenderHook::kDidReceiveMemoryWarning); }
void RenderPluginArrayDelegate::OnWillTerminate() { CallSelectorOnArray(RenderHook::kWillTerminate); }

void SetRenderDelegate(RenderPluginDelegate* delegate) { g_RenderDelegate = delegate; }
RenderPluginDelegate* GetRenderDelegate() { return g_RenderDelegate; }

// Suits hooks without an argument; one that expects a pointer would receive null.
void CallRenderDelegate(RenderHook hook) { CallRenderDelegateWithArg(hook, 0); }

void CallRenderDelegateWithArg(RenderHook hook, intptr_t argument)
{
    RenderPluginDelegate* delegate = g_RenderDelegate;
    // A delegate built with the kFrameResolved bit has the mask 16 | 1 = 17. kOrientationChange is
    // bit 8, and 17 & 8 is 0, so that hook is dropped here.
    if (delegate != nullptr && delegate->RespondsTo(hook))
        delegate->Perform(hook, argument);
}

void NotifyRenderDelegateMainDisplayInited(TevloDisplaySurfaceBase* surface)
{
    // Needs no mask test, since the constructor always sets this hook's bit.
    if (g_RenderDelegate != nullptr)
        g_RenderDelegate->MainDisplayInited(surface);
}

const char* MainViewNotificationName(MainViewEvent event)
{
    switch (event)
    {
        case MainViewEvent::kViewDidDisappear: return "kTevloMainViewDidDisappear";
        case MainViewEvent::kViewWillDisappear: return "kTevloMainViewWillDisappear";
        case MainViewEvent::kViewDidAppear: return "kTevloMainViewDidAppear";
        case MainViewEvent::kViewWillAppear: return "kTevloMainViewWillAppear";
    }
    return "";
}

void RegisterViewControllerListener(ViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    // RespondsTo is asked only now, so a later change in its answers has no effect until the
    // listener registers again. Registering twice adds second entries, and the listener then hears
    // each event twice.
    for (MainViewEvent event : kViewEventOrder)
        if (listener->RespondsTo(event))
            g_ViewListeners.push_back(ViewListenerEntry{listener, event});
}

void UnregisterViewControllerListener(ViewControllerListener* listener)
{
    // Removes duplicates as well; an unknown listener changes nothing.
    g_ViewListeners.erase(std::remove_if(g_ViewListeners.begin(), g_ViewListeners.end(), [&](const ViewListenerEntry& e) { return e.listener == listener; }),
                          g_ViewListeners.end());
}

void PostMainViewNotification(MainViewEvent event)
{
    // A listener may register or unregister others: walk a copy.
    const std::vector<ViewListenerEntry> entries = g_ViewListeners;
    // A listener unregistered during this walk is still called from the copy if its turn is yet to
    // come, so it must stay alive until the post returns. One registered meanwhile first hears the
    // next post.
    for (const ViewListenerEntry& e : entries)
        if (e.event == event)
            e.listener->OnMainViewEvent(event);
}
