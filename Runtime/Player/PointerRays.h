#pragma once
#include <cstdint>
#include "Runtime/Core/Vector3.h"

class Object;

// What the mouse events for scripts ask of the cameras: for each enabled
// camera, in the render manager's order (the cameras that draw to the screen
// by ascending depth, then those that draw into render textures), the facts
// of its hit test through the pointer. The camera module registers the
// provider; with none registered there is no camera and no mouse event.
struct PointerCameraRay
{
    // The camera component (its script object is the event's camera).
    Object* camera = nullptr;
    bool rendersToTexture = false;
    // The camera's pixel rectangle: x, y, width, height.
    float pixelRect[4] = {};
    uint32_t eventMask = 0;
    uint32_t cullingMask = 0;
    // 1 sky box, 2 solid colour, 3 depth only, 4 nothing.
    int32_t clearFlags = 0;
    float nearClipPlane = 0;
    float farClipPlane = 0;
    // The camera's ray through the pointer.
    Vector3f rayOrigin;
    Vector3f rayDirection;
    // The camera's GUI layer: whether it has one, and the game object of the
    // GUI element under the pointer (null: none).
    bool hasGUILayer = false;
    Object* guiHit = nullptr;
};

// Fills up to `capacity` records for the pointer at `pointer` (screen
// pixels) and answers how many cameras there are; a caller with too small a
// buffer asks again with a larger one.
using PointerRayProvider = int (*)(const Vector3f& pointer, PointerCameraRay* out, int capacity);
void SetPointerRayProvider(PointerRayProvider provider);
PointerRayProvider GetPointerRayProvider();
