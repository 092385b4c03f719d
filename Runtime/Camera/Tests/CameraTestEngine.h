#pragma once

// Starts the engine once per test binary the way the camera tests need it:
// the renderer, texture and camera modules, the player's classes and
// services, without a graphics device.
void EnsureCameraTestEngine();
