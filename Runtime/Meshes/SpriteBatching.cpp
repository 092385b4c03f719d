/*
 * Cuts a sequence of sprites greedily into consecutive runs within the index and vertex limits.
 */
#include "Runtime/Meshes/SpriteBatching.h"

void PlanSpriteBatches(const SpriteGeometrySize* sizes, size_t count, std::vector<SpriteBatchRange>& out)
{
    out.clear();
    size_t start = 0;
    uint64_t indices = 0, vertices = 0;
    size_t i = 0;
    while (i < count)
    {
        const uint64_t ni = sizes[i].indexCount, nv = sizes[i].vertexCount;
        if (indices + ni <= kSpriteBatchMaxIndices && vertices + nv <= kSpriteBatchMaxVertices)
        {
            indices += ni;
            vertices += nv;
            ++i;
            continue;
        }
        // A sprite that does not fit first closes the open run, then is tried again without
        // advancing. Index counts 1500, 600 and 3000 give {0, 1}, {1, 1} and {2, 1}, the last one
        // alone.
        if (indices == 0)
        {
            // Too large for any run: alone, through the same batch path. What
            // rode along before it (empty sprites) draws nothing.
            out.push_back(SpriteBatchRange{i, 1, uint32_t(ni), uint32_t(nv)});
            start = ++i;
            continue;
        }
        out.push_back(SpriteBatchRange{start, i - start, uint32_t(indices), uint32_t(vertices)});
        indices = 0;
        vertices = 0;
        start = i;
    }
    // Trailing sprites without indices draw nothing and get no run.
    if (start != count && indices != 0)
        out.push_back(SpriteBatchRange{start, count - start, uint32_t(indices), uint32_t(vertices)});
}
