#pragma once
#include <cstdint>
#include "Platform/Metal/MetalObjects.h"

// The layer a view renders into under Metal: it hands out one drawable per
// frame, each with a texture of the drawable size in the layer's pixel
// format, from a small pool (a drawable is free again once nothing but the
// pool holds it). With every drawable in use, or before a device and a size
// are set, nextDrawable answers null, as the platform's layer does when it
// times out. Main thread only.
class CAMetalLayer
{
public:
    static constexpr int kMaximumDrawableCount = 3;

    void setDevice(const MTLRef<MTLDevice>& device) { m_Device = device; }
    const MTLRef<MTLDevice>& device() const { return m_Device; }
    void setPixelFormat(MTLPixelFormat format) { m_PixelFormat = format; }
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setFramebufferOnly(bool only) { m_FramebufferOnly = only; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setBackgroundColor(float r, float g, float b, float a);
    const float* backgroundColor() const { return m_Background; }
    // A new size drops the pool: later drawables have the new size.
    void setDrawableSize(uint64_t width, uint64_t height);
    uint64_t drawableWidth() const { return m_Width; }
    uint64_t drawableHeight() const { return m_Height; }

    MTLRef<MTLDrawable> nextDrawable();

    // Tests: the next `count` requests answer null as if the layer timed out.
    void failNextDrawables(int count) { m_FailCount = count > 0 ? count : 0; }
    int drawablesHandedOut() const { return m_HandedOut; }

private:
    MTLRef<MTLDevice> m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    float m_Background[4] = {0, 0, 0, 0};
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
    int m_FailCount = 0;
    int m_HandedOut = 0;
    MTLRef<MTLDrawable> m_Pool[kMaximumDrawableCount];
};
