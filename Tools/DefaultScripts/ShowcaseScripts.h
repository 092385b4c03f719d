#pragma once

struct ScriptImage;

// Registers "ShowcaseScripts.dll": `ShowcaseCapture`, a script on the render
// showcase's camera that asks for a screenshot named "showcase.png" (in the
// documents folder) on its fourth update and says so ("Showcase: ...");
// `ShowcaseClickCounter`, whose `Count` (a button's click list calls it)
// adds one to its `clicks` and shows "Clicked <clicks>" in the text of its
// `label` component; `ShowcaseEditCounter`, whose `Count` (an input field's
// end-edit list calls it) adds one to its `edits`.
// Registers once.
ScriptImage* RegisterShowcaseScriptsAssembly();
constexpr const char* kShowcaseScriptsAssembly = "ShowcaseScripts.dll";
constexpr const char* kShowcaseCaptureClassName = "ShowcaseCapture";
constexpr const char* kShowcaseClickCounterClassName = "ShowcaseClickCounter";
constexpr const char* kShowcaseEditCounterClassName = "ShowcaseEditCounter";
constexpr const char* kShowcaseScreenshotFile = "showcase.png";
