#pragma once

// Records the renderer classes with the class factory and puts the renderers'
// queue pass into the player loop. Call before the class tables are built.
void InstallRendererModule();
