/*
 * Turns float rectangles into device pixel rectangles, loads orthographic matrices and saves and
 * restores the device's transform state. A viewport is rounded first, flipped if the device needs
 * it, and only then set. The world-space camera clip planes are derived from the projection and
 * view the device holds at that moment, so the two state classes recompute them after putting
 * their matrices back, while the matrix loaders here leave them as they were.
 */
#include "Runtime/Camera/RenderUtilities.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Edges are rounded, not sizes, so rectangles that share an edge still share it in pixels. With x
// 1.6 and width 2.2 the near edge is floor(2.1) = 2, the far edge is 4.3 cut to 4, and the width
// is 2.
RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt out;
    out.x = FloorToIntSaturated(rect.x + 0.5f);
    out.y = FloorToIntSaturated(rect.y + 0.5f);
    // The far edges are truncated and a negative edge counts as 0, so a size
    // is never negative even when the near edge rounded past the far one.
    const int32_t right = FloatToIntSaturated(rect.x + rect.width + 0.5f, 0, INT32_MAX, 0);
    const int32_t top = FloatToIntSaturated(rect.y + rect.height + 0.5f, 0, INT32_MAX, 0);
    // The subtraction runs in 64 bits because a far edge of INT32_MAX less a very negative near
    // edge would overflow 32.
    const auto size = [](int64_t far, int64_t near) { return int32_t(std::clamp<int64_t>(far - near, 0, INT32_MAX)); };
    out.width = size(right, out.x);
    out.height = size(top, out.y);
    return out;
}

RectInt FlipRectInTarget(const RectInt& rect, int32_t targetHeight)
{
    // These are the two mirrored edges. In a target 100 high, y 10 and height 30 give 60 and 90,
    // so y 60, height 30; y 80 and height 30 give -10 and 20, cut to y 0, height 20.
    const int64_t a = int64_t(targetHeight) - rect.y - rect.height;
    const int64_t b = int64_t(targetHeight) - rect.y;
    RectInt out = rect;
    const int64_t y = std::max<int64_t>(0, std::min(a, b));
    out.y = int32_t(std::clamp<int64_t>(y, 0, INT32_MAX));
    out.height = int32_t(std::clamp<int64_t>(std::max(a, b) - y, 0, INT32_MAX));
    return out;
}

RectInt FlipScreenRectIfNeeded(const GfxDevice& device, const RectInt& rect)
{
    if (device.GetRenderer() != kGfxRendererMetal)
        return rect;
    return FlipRectInTarget(rect, device.GetCurrentTargetHeight());
}

void SetGLViewport(GfxDevice& device, const Rectf& rect)
{
    const RectInt r = FlipScreenRectIfNeeded(device, RectfToRectInt(rect));
    device.SetViewport(r.x, r.y, r.width, r.height);
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView)
{
    Matrix4x4f m;
    CalcPixelMatrix(rect, m);
    device.SetProjectionMatrix(m.GetPtr());
    // Without this the view matrix already on the device stays in force.
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
}

void LoadFullScreenOrthoMatrix(float zNear, float zFar, GfxDevice& device)
{
    // No device here uses half-texel offsets, so the box is exactly 0..1.
    Matrix4x4f m;
    m.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(m.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
}

DeviceMVPMatricesState::DeviceMVPMatricesState(GfxDevice& device) : m_Device(device)
{
    std::copy_n(device.GetWorldMatrix(), 16, m_World);
    std::copy_n(device.GetViewMatrix(), 16, m_View);
    std::copy_n(device.GetProjectionMatrix(), 16, m_Projection);
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // This comes last because it reads the projection and view back from the device.
    SetCameraWorldClipPlanes(m_Device);
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState(GfxDevice& device) : m_Device(device)
{
    std::copy_n(device.GetViewMatrix(), 16, m_View);
    std::copy_n(device.GetProjectionMatrix(), 16, m_Projection);
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    SetCameraWorldClipPlanes(m_Device);
}

void SetCameraWorldClipPlanes(GfxDevice& device)
{
    // The name is looked up on the first call only, and the index is kept for later ones.
    static const int kFirst = [] {
        int index = -1;
        FindBuiltinVectorParam("tevlo_CameraWorldClipPlanes0", index);
        return index;
    }();
    // The six planes take consecutive slots, so all of them must fit or none is written.
    if (kFirst < 0 || kFirst + 6 > kShaderVecCount)
        return;
    Matrix4x4f projection, view;
    std::copy_n(device.GetProjectionMatrix(), 16, projection.GetPtr());
    std::copy_n(device.GetViewMatrix(), 16, view.GetPtr());
    Plane planes[6];
    ExtractProjectionPlanes(projection * view, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(kFirst + i, planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);
}
