#pragma once
#include <cstdint>
#include <limits>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/UI/UIVertex.h"

namespace UI
{

enum CanvasElementMaskKind : int32_t
{
    kElementPlain = 0,
    kElementMask = 1,
    kElementUnmask = 2,
};

// One thing a canvas draws: a canvas renderer's own element, the unmask
// element of a mask, or the placeholder of a nested canvas. Elements live in
// the canvas's element array and are addressed by index; the batcher reads
// them, the renderer's sync writes them.
struct CanvasElement
{
    // 0 = none: an element without a material or without vertices draws
    // nothing, unless it is a nested-canvas placeholder.
    int32_t material = 0;
    // Instance ID of the texture drawn as "_MainTex".
    int32_t texture = 0;
    // Own element index for a renderer's element; the index of the mask's
    // element for an unmask element (-1 when that is not registered).
    int32_t orderAnchor = 0;
    // Canvas world-to-local times the renderer's local-to-world.
    Matrix4x4f matrix = Matrix4x4f::identity();
    // Bounds of the vertex positions, empty (+inf, -inf) without vertices.
    Vector3f boundsMin = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity());
    Vector3f boundsMax = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity());
    // The bounds through the matrix, x and y only: the footprint in canvas space.
    Rectf rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Product of the canvas-group alphas between the renderer and its canvas.
    float groupAlpha = 1.0f;
    // The renderer's vertex buffer, not owned. Whoever reallocates that
    // buffer rewrites this pointer and the count at once.
    const UIVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    int32_t maskKind = kElementPlain;
    // True for the placeholder of a nested canvas.
    bool nestedCanvas = false;
    // Instance ID of the nested canvas a placeholder stands for, 0 otherwise:
    // canvases are held by ID, so a destroyed one resolves to none.
    int32_t nestedCanvasID = 0;
};

} // namespace UI
