#pragma once
#include <cstdint>

// The internal calls of TevloEngine.Display, declared once here: the host
// shell defines and registers them (the displays are the shell's), the
// script class calls them by name. `nativeDisplay` is the shell's handle of
// one display; a handle the shell does not know answers zero sizes and no
// buffers.

// A rendering buffer of a display as scripts hold it: the render texture's
// instance ID (0 for a display's own buffers) and the engine's surface.
struct DisplayRenderBuffer
{
    int32_t renderTextureInstanceID;
    void* bufferPtr;
};

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height);
void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height);
void Display_CUSTOM_GetRenderingBuffersImpl(void* nativeDisplay, DisplayRenderBuffer* color, DisplayRenderBuffer* depth);
void Display_CUSTOM_SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height);
void Display_CUSTOM_ActivateDisplayImpl(void* nativeDisplay);
