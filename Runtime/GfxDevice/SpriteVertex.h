#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"

// One vertex of a sprite's geometry as sprites hand it to dynamic batching.
struct SpriteVertex
{
    Vector3f position;
    Vector2f uv;
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are 20 bytes: position, uv");
