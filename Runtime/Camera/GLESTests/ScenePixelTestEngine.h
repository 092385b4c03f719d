#pragma once

// Starts the engine once per test binary for the suites that draw scenes
// loaded from data: the shader-asset, material, renderer, texture, camera
// and physics modules, the player's classes and services, without a graphics device, and
// the shader runtime's seams that a start without graphics leaves out (the
// texture stages need them). Nothing happens when another suite of the
// binary has started the camera classes already.
void EnsureScenePixelTestEngine();
