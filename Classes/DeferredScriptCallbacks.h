#pragma once

// Script callbacks that shell code outside the frame asks for; the player
// loop makes them at a safe point of the next frame, once per frame however
// often each was asked for.
enum DeferredScriptCallback : int
{
    kDeferredDisplaysUpdated = 0,
    kDeferredBannerWasClicked = 1,
    kDeferredBannerWasLoaded = 2,
    kDeferredInterstitialWasLoaded = 3,
    kDeferredScriptCallbackCount = 4,
};

void RequestDisplaysUpdatedCallback();
void RequestBannerWasClickedCallback();
void RequestBannerWasLoadedCallback();
void RequestInterstitialWasLoadedCallback();

// In the fixed order above: each raised flag calls its script method (an
// exception is logged, not passed on); every flag is then cleared.
void InvokeDeferredScriptCallbacks();
void InstallDeferredScriptCallbacks();

// Who is called for a flag; by default the script methods looked up at
// start-up. Tests count calls here.
using DeferredScriptInvoker = void (*)(int callback);
void SetDeferredScriptInvoker(DeferredScriptInvoker invoker);
