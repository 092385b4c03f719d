/*
 * Turns a row of points into a triangle strip that faces the camera. BuildLineStrip moves each
 * point into view space, offsets a vertex pair to either side, and colours it from a five-colour
 * gradient or a start and end colour. LinePointScratch provides storage for points, and an
 * installed function supplies the camera matrices.
 */
#include "Runtime/Meshes/LineBuilder.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/MemoryManager.h"

namespace
{
LineCameraFunction g_LineCamera = nullptr;

Vector3f ToView(const Matrix4x4f& m, const Vector3f& p) { return m.MultiplyPoint3(p); }

uint8_t LerpByte(uint8_t a, uint8_t b, float t)
{
    const float c = (float(a) / 255.0f) * (1.0f - t) + (float(b) / 255.0f) * t;
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

ColorRGBA32 TwoColor(const ColorRGBA32& s, const ColorRGBA32& e, float t)
{
    return ColorRGBA32(LerpByte(s.r, e.r, t), LerpByte(s.g, e.g, t), LerpByte(s.b, e.b, t), LerpByte(s.a, e.a, t));
}

// a + floor((b - a) x f / 256)
uint8_t GradientByte(uint8_t a, uint8_t b, uint32_t f)
{
    const int product = (int(b) - int(a)) * int(f);
    // Rounds down for negative products too, where plain division would round towards zero: from
    // 10 to 9 with f = 1 the step is -1, not 0.
    const int step = product >= 0 ? product / 256 : -((-product + 255) / 256);
    return uint8_t(int(a) + step);
}

ColorRGBA32 Gradient(const ColorRGBA32* g, float t)
{
    // The top two bits of the 18-bit value pick the segment and the next eight the fraction: t =
    // 0.3 gives 78642, so segment 1 and f = 51. The segment stops at 3, so s + 1 stays within five
    // colours.
    const uint32_t k = uint32_t(std::clamp(t, 0.0f, 1.0f) * 262143.0f);
    const uint32_t s = std::min<uint32_t>(k >> 16, 3);
    const uint32_t f = (k >> 8) & 255;
    return ColorRGBA32(GradientByte(g[s].r, g[s + 1].r, f), GradientByte(g[s].g, g[s + 1].g, f), GradientByte(g[s].b, g[s + 1].b, f),
                       GradientByte(g[s].a, g[s + 1].a, f));
}
} // namespace

void BuildLineStrip(const LineParameters& p, const Vector3f* points, int count)
{
    if (count < 2 || p.vertices == nullptr)
        return;
    LineVertex* out = p.vertices;
    Vector3f d(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        const float t = float(i) / float(count - 1);
        const Vector3f v = ToView(p.viewMatrix, points[i]);
        // The last point has no successor and keeps the direction of the segment before it.
        if (i < count - 1)
            d = v - ToView(p.viewMatrix, points[i + 1]);
        // The camera is the view-space origin, so the cross product of v and d is perpendicular to
        // the line of sight. For v = (0, 0, -5) and d = (-1, 0, 0) it gives (0, 5), normalized to
        // (0, 1).
        float sx = v.y * d.z - v.z * d.y, sy = v.z * d.x - v.x * d.z;
        const float len2 = sx * sx + sy * sy;
        // Zero when two points coincide or the line runs straight at the camera; the pair then
        // collapses onto the point.
        if (len2 != 0.0f)
        {
            const float len = std::sqrt(len2);
            sx /= len;
            sy /= len;
        }
        const float half = ((1.0f - t) * p.startWidth + t * p.endWidth) * 0.5f;
        const float ox = sx * half, oy = sy * half;
        const ColorRGBA32 c = p.gradient != nullptr ? Gradient(p.gradient, t) : TwoColor(p.m_StartColor, p.m_EndColor, t);
        out[0].position = Vector3f(v.x - ox, v.y - oy, v.z);
        out[0].color = c;
        out[0].uv[0] = t;
        out[0].uv[1] = 1.0f;
        out[1].position = Vector3f(v.x + ox, v.y + oy, v.z);
        out[1].color = c;
        out[1].uv[0] = t;
        out[1].uv[1] = 0.0f;
        out += 2;
        if (p.bounds != nullptr)
            p.bounds->Encapsulate(points[i]);
    }
}

LinePointScratch::LinePointScratch(int count) : m_Points(m_Stack)
{
    if (count > kStackPoints)
        m_Points = static_cast<Vector3f*>(TEVLO_MALLOC(kMemRenderer, sizeof(Vector3f) * size_t(count)));
}

LinePointScratch::~LinePointScratch()
{
    // Only a heap block is freed: 165 points still use the array, 166 do not.
    if (m_Points != m_Stack)
        TEVLO_FREE(kMemRenderer, m_Points);
}

void SetLineCameraFunction(LineCameraFunction function) { g_LineCamera = function; }

bool GetLineCameraMatrices(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld)
{
    return g_LineCamera != nullptr && g_LineCamera(worldToCamera, cameraToWorld);
}
