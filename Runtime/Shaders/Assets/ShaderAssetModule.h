#pragma once

// Records the classes of this folder (Shader, ScriptMapper) with the class
// factory and installs the shader services of engine start-up and shutdown
// (which install the shader runtime's seams). Call before the class tables
// are built.
void InstallShaderAssetModule();

// The deferred fallback of shaders whose programs failed (once per frame).
void ApplyFailedShaderFallbacks();
