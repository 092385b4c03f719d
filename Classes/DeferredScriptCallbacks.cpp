/*
 * Turns requests from arbitrary threads into script calls made on the thread that runs the player
 * loop. A request only raises an atomic flag; the pass installed as a player loop step lowers the
 * raised flags and hands their indices to the invoker. Nothing is queued, so three banner clicks
 * between two passes give one call.
 */
#include "Classes/DeferredScriptCallbacks.h"
#include <atomic>
#include "Classes/NotificationStore.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// Raised by shell code on any thread, lowered by the frame.
std::atomic<bool> g_Flags[kDeferredScriptCallbackCount] = {};

void InvokeScriptMethod(int callback)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingMethodPtr method = nullptr;
    switch (callback)
    {
    case kDeferredDisplaysUpdated: method = classes.fireDisplaysUpdated; break;
    case kDeferredBannerWasClicked: method = classes.fireBannerWasClicked; break;
    case kDeferredBannerWasLoaded: method = classes.fireBannerWasLoaded; break;
    case kDeferredInterstitialWasLoaded: method = classes.fireInterstitialWasLoaded; break;
    default: break;
    }
    // The flag is already lowered here, so a request whose method was not found is dropped, not
    // retried.
    if (method == nullptr)
        return;
    ScriptingObjectPtr exception = nullptr;
    // Catching the exception here lets the pass go on to the remaining flags.
    ScriptingInvokeMethod(method, nullptr, static_cast<void**>(nullptr), &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

DeferredScriptInvoker g_Invoker = &InvokeScriptMethod;
} // namespace

void RequestDisplaysUpdatedCallback() { g_Flags[kDeferredDisplaysUpdated].store(true, std::memory_order_release); }
void RequestBannerWasClickedCallback() { g_Flags[kDeferredBannerWasClicked].store(true, std::memory_order_release); }
void RequestBannerWasLoadedCallback() { g_Flags[kDeferredBannerWasLoaded].store(true, std::memory_order_release); }
void RequestInterstitialWasLoadedCallback() { g_Flags[kDeferredInterstitialWasLoaded].store(true, std::memory_order_release); }

void InvokeDeferredScriptCallbacks()
{
    for (int i = 0; i < kDeferredScriptCallbackCount; ++i)
    {
        // Lowered before the call, so a request raised while the callback runs survives: for a
        // later index it is served in this pass, otherwise in the next.
        if (g_Flags[i].exchange(false, std::memory_order_acq_rel) && g_Invoker != nullptr)
            g_Invoker(i);
    }
    // Runs on every pass, even with no flag raised.
    RunRequestedUserAuthorizationCompletion();
}

void InstallDeferredScriptCallbacks() { GetPlayerLoopSteps().invokeDeferredScriptCallbacks = &InvokeDeferredScriptCallbacks; }

void SetDeferredScriptInvoker(DeferredScriptInvoker invoker) { g_Invoker = invoker != nullptr ? invoker : &InvokeScriptMethod; }
