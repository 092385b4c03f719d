#pragma once

namespace UI
{
class RectTransform;

// The two calls the canvas layer makes into scripts. The script API installs
// them; without a script runtime they stay null and nothing is called.
struct UIScriptCallbacks
{
    // Canvas.SendWillRenderCanvases(), before canvases are prepared.
    void (*sendWillRenderCanvases)() = nullptr;
    // RectTransform.SendReapplyDrivenProperties(rect transform).
    void (*sendReapplyDrivenProperties)(RectTransform& rectTransform) = nullptr;
};

void SetUIScriptCallbacks(const UIScriptCallbacks& callbacks);
const UIScriptCallbacks& GetUIScriptCallbacks();
} // namespace UI
