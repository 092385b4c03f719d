#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector3.h"

// One vertex of a camera-facing ribbon: position, colour, uv (channels
// position, colour and uv 0, mask 0x0D).
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LineVertex) == 24);
constexpr uint32_t kLineVertexChannels = 0x0D;

// A ribbon through points, as the line and trail renderers describe it.
struct LineParameters
{
    LineVertex* vertices = nullptr;
    MinMaxAABB* bounds = nullptr;
    const ColorRGBA32* gradient = nullptr; // five colours, or null for start/end
    ColorRGBA32 m_StartColor;
    ColorRGBA32 m_EndColor;
    Matrix4x4f viewMatrix = Matrix4x4f::identity();
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// Writes 2 x count vertices (a triangle strip) for count >= 2 points, each
// pair offset sideways in view space by half the width there, and extends
// the parameters' box by every point. Fewer than 2 points write nothing.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);

// The points staged for a draw: on the stack up to 165 points, else on the
// heap.
class LinePointScratch
{
public:
    explicit LinePointScratch(int count);
    ~LinePointScratch();
    LinePointScratch(const LinePointScratch&) = delete;
    LinePointScratch& operator=(const LinePointScratch&) = delete;
    Vector3f* Get() { return m_Points; }
    bool OnHeap() const { return m_Points != m_Stack; }
    static constexpr int kStackPoints = 165;

private:
    Vector3f m_Stack[kStackPoints];
    Vector3f* m_Points;
};

// The matrices of the camera drawing now (world to camera and back); false
// without one. The camera module installs it.
using LineCameraFunction = bool (*)(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld);
void SetLineCameraFunction(LineCameraFunction function);
bool GetLineCameraMatrices(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld);
