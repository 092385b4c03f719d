#pragma once

// Records the camera class with the class factory, makes the render manager
// with the graphics settings' class, and puts the cameras into the player's
// render step and under the pointer's mouse events. Call before the class
// tables are built.
void InstallCameraModule();
