#pragma once

struct ScriptImage;

// Registers "ShowcaseScripts.dll": `ShowcaseCapture`, a script on the render
// showcase's camera that asks for a screenshot named "showcase.png" (in the
// documents folder) on its fourth update and says so ("Showcase: ...").
// Registers once.
ScriptImage* RegisterShowcaseScriptsAssembly();
constexpr const char* kShowcaseScriptsAssembly = "ShowcaseScripts.dll";
constexpr const char* kShowcaseCaptureClassName = "ShowcaseCapture";
constexpr const char* kShowcaseScreenshotFile = "showcase.png";
