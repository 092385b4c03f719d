#pragma once
#include <cstdint>
#include "Runtime/Core/Rect.h"

class Matrix4x4f;
class GfxDevice;

// A pixel rectangle as the device takes it.
struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
};

// Rounds the corners to the nearest pixel. Rectangles from scripts and files
// may hold NaN, infinities or huge values: every conversion saturates, and
// the size never goes below zero.
RectInt RectfToRectInt(const Rectf& rect);

// Mirrors a bottom-left-origin rectangle into a target `targetHeight` pixels
// high whose rows run top down, cut at the top edge.
RectInt FlipRectInTarget(const RectInt& rect, int32_t targetHeight);

// What the device needs flipped: nothing on the GL devices, whose origin is
// bottom left like the cameras'; the Metal device's rows run top down while
// it draws to its surface.
RectInt FlipScreenRectIfNeeded(const GfxDevice& device, const RectInt& rect);

// Rounds, flips where the device needs it and sets the viewport.
void SetGLViewport(GfxDevice& device, const Rectf& rect);

// Orthographic over the rectangle, near -1, far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView);
void LoadFullScreenOrthoMatrix(float zNear, float zFar, GfxDevice& device);

// The built-in camera clip planes (tevlo_CameraWorldClipPlanes0..5: left,
// right, bottom, top, near, far, normalised) of the device's current
// projection x view, for the shaders that clip in world space.
void SetCameraWorldClipPlanes(GfxDevice& device);

// Saves the device's view and projection (and world) matrices and puts them
// back when it goes, so that special drawing leaves the camera's state; the
// camera clip planes follow the restored matrices.
class DeviceMVPMatricesState
{
public:
    explicit DeviceMVPMatricesState(GfxDevice& device);
    ~DeviceMVPMatricesState();
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// The same for the view and projection matrices only.
class DeviceViewProjMatricesState
{
public:
    explicit DeviceViewProjMatricesState(GfxDevice& device);
    ~DeviceViewProjMatricesState();
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    GfxDevice& m_Device;
    float m_View[16];
    float m_Projection[16];
};
