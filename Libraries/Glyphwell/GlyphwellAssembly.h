#pragma once

struct ScriptImage;

// "Glyphwell.dll": the distance-field text library's script classes
// (namespace Glyx). Registers once; later calls return the same image, null
// (with an error in the log) when the registration failed.
constexpr const char* kGlyphwellAssembly = "Glyphwell.dll";
ScriptImage* RegisterGlyphwellAssembly();
// The class registration itself, for hosts that register assemblies.
void RegisterGlyphwellClasses(ScriptImage* image);
