// Sprite pixels come from texture data: any alpha pattern, size and setting
// must trace, simplify and tessellate without a crash, a hang or a bad index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Core/SpriteOutline.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    // Up to 32 x 32: the same edges are reached as with larger sprites, at
    // twice the inputs a second (tracing and simplifying grow faster than the
    // pixel count).
    int width = data[0] % 33;
    int height = data[1] % 33;
    float simplification = data[2] >= 200 ? -1.0f : float(data[2]) / 199.0f;
    bool detectHoles = (data[3] & 1) != 0;
    int extrude = (data[3] >> 1) % 5;
    float offset = float(data[4] % 4) * 0.5f;
    data += 5;
    size -= 5;

    // One bit of input per pixel: opaque or clear.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        if (i / 8 < size && (data[i / 8] >> (i % 8)) & 1)
            pixels[i * 4 + 3] = 255;

    OutlineSet set;
    GenerateOutline(set, pixels.data(), width, height, simplification, 0, detectHoles, extrude, offset);
    OutlineArray<Vector2f> vertices;
    OutlineArray<int32_t> indices;
    TriangulateOutline(set, vertices, indices);
    for (int32_t index : indices)
        if (index < 0 || size_t(index) >= vertices.size())
            std::abort();
    return 0;
}
