#pragma once
#include "Classes/TevloAppControllerRendering.h"

// Metal chosen as the rendering API, as on a device that has it; the API
// the selection ended on.
inline int SelectMetalForTests()
{
    ResetRenderingAPISelection();
    RenderingAPIBackends backends;
    backends.metalEnabled = true;
    backends.loadMetal = [] { return true; };
    SetRenderingAPIBackends(backends);
    return SelectRenderingAPI();
}
