#pragma once

namespace UI
{
class RectTransform;

// The two calls the canvas layer makes into scripts, by class and method
// name in "TevloEngine.dll"; exceptions are logged. Without a script
// manager, or without the classes, nothing is called.
void SendWillRenderCanvasesToScripts();
void SendReapplyDrivenPropertiesToScripts(RectTransform& rectTransform);
} // namespace UI
