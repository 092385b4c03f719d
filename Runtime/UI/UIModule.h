#pragma once

// Records the canvas layer's classes (canvas renderer, canvas group, rect
// transform, canvas) as the UI engine module. The canvas class's initialiser
// makes the canvas manager, which fills the player loop's six UI hooks.
void InstallUIModule();
