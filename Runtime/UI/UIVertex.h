#pragma once
#include <cstddef>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"

namespace UI
{

// One UI vertex as graphics hand it to a canvas renderer and as the batcher
// writes it into a canvas mesh: 60 bytes, no padding. Quads are four
// vertices: bottom-left, top-left, top-right, bottom-right.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};

static_assert(sizeof(UIVertex) == 60, "a UI vertex is 60 bytes");
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
                  offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44,
              "the UI vertex fields follow each other without gaps");

} // namespace UI
