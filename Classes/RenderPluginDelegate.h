#pragma once
#include <cstdint>
#include <vector>
#include "Classes/TevloAppController.h"

struct RenderingSurfaceParams;
struct TevloDisplaySurfaceBase;

// Native plugins that render hear the shell through a render delegate set
// on the application delegate: when the main display's surface exists,
// around its rebuilds, at orientation changes and once a frame is resolved.
// Without a delegate every hook does nothing.

enum class RenderHook
{
    kMainDisplayInited,
    // Argument: the RenderingSurfaceParams* about to be used (the delegate
    // may change them).
    kBeforeMainDisplaySurfaceRecreate,
    kAfterMainDisplaySurfaceRecreate,
    // Argument: the engine orientation 1..4.
    kOrientationChange,
    kFrameResolved,
    kDidBecomeActive,
    kWillResignActive,
    kDidReceiveMemoryWarning,
    kWillTerminate,
};

// Anything a hook can be sent to: it tells which hooks it answers.
class RenderHookReceiver
{
public:
    virtual ~RenderHookReceiver() = default;
    virtual bool RespondsTo(RenderHook hook) const = 0;
    virtual void Perform(RenderHook hook, intptr_t argument) = 0;
};

// The bit of a hook in a delegate's set of answered hooks.
constexpr uint32_t RenderHookBit(RenderHook hook) { return 1u << uint32_t(hook); }

class RenderPluginDelegate : public RenderHookReceiver, public LifeCycleListener
{
public:
    // `answered`: the optional hooks this delegate implements (its
    // overrides below), as RenderHookBit values; mainDisplayInited is
    // always answered.
    explicit RenderPluginDelegate(uint32_t answered = 0)
        : m_Answered(answered | RenderHookBit(RenderHook::kMainDisplayInited))
    {
    }

    bool RespondsTo(RenderHook hook) const override { return (m_Answered & RenderHookBit(hook)) != 0; }
    void Perform(RenderHook hook, intptr_t argument) override;

    // Keeps the surface and starts hearing the application's life cycle.
    virtual void MainDisplayInited(TevloDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnOrientationChange(int) {}
    virtual void OnFrameResolved() {}
    virtual void OnDidBecomeActive() {}
    virtual void OnWillResignActive() {}
    virtual void OnDidReceiveMemoryWarning() {}
    virtual void OnWillTerminate() {}

    TevloDisplaySurfaceBase* GetMainDisplaySurface() const { return m_MainDisplaySurface; }

protected:
    uint32_t m_Answered;
    TevloDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Hands each hook on to the delegates of its array, in order. Not owned.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    RenderPluginArrayDelegate();
    std::vector<RenderHookReceiver*>& DelegateArray() { return m_DelegateArray; }

    void MainDisplayInited(TevloDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnOrientationChange(int orientation) override;
    void OnFrameResolved() override;
    void OnDidBecomeActive() override;
    void OnWillResignActive() override;
    void OnDidReceiveMemoryWarning() override;
    void OnWillTerminate() override;

    // Each element that answers the hook gets it; one that is no render
    // delegate is reported (and still called).
    void CallSelectorOnArray(RenderHook hook, intptr_t argument = 0);

private:
    std::vector<RenderHookReceiver*> m_DelegateArray;
};

// The application delegate's render delegate (not owned; null for none).
// The shell attaches none itself.
void SetRenderDelegate(RenderPluginDelegate* delegate);
RenderPluginDelegate* GetRenderDelegate();
// The hook to the render delegate when it answers it.
void CallRenderDelegate(RenderHook hook);
void CallRenderDelegateWithArg(RenderHook hook, intptr_t argument);
// Graphics are up: mainDisplayInited straight to the render delegate.
void NotifyRenderDelegateMainDisplayInited(TevloDisplaySurfaceBase* surface);

// The main view controller's appear and disappear events.
enum class MainViewEvent
{
    kViewDidDisappear,
    kViewWillDisappear,
    kViewDidAppear,
    kViewWillAppear,
};
// "kTevloMainViewDidDisappear", "kTevloMainViewWillDisappear",
// "kTevloMainViewDidAppear", "kTevloMainViewWillAppear".
const char* MainViewNotificationName(MainViewEvent event);
class ViewControllerListener
{
public:
    virtual ~ViewControllerListener() = default;
    virtual bool RespondsTo(MainViewEvent event) const = 0;
    virtual void OnMainViewEvent(MainViewEvent event) = 0;
};
// Subscribes the listener to the notifications of the events it answers;
// Unregister takes it off all four.
void RegisterViewControllerListener(ViewControllerListener* listener);
void UnregisterViewControllerListener(ViewControllerListener* listener);
// Posts the event's notification (with the root view controller as its
// object: here the listeners hear the event itself).
void PostMainViewNotification(MainViewEvent event);
