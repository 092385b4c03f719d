#pragma once
// The device a GL test draws through. Normally the real device itself; a
// second run of the pixel suites installs a hook that puts another device in
// front of it (one that replays every call on a render thread), so that the
// same draws are checked both ways. Test code stays on the device interface
// and reaches GL only inside a direct scope.
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

struct GLESTestDeviceHook
{
    // Takes the real device and answers the one to draw through.
    GfxDevice* (*wrap)(GfxDevice* real) = nullptr;
    // Frees what wrap answered, the real device with it.
    void (*destroy)(GfxDevice* device) = nullptr;
    // The real device behind what wrap answered.
    GfxDevice* (*real)(GfxDevice* device) = nullptr;
};

inline GLESTestDeviceHook& GetGLESTestDeviceHook()
{
    static GLESTestDeviceHook hook;
    return hook;
}

inline bool IsGLESTestDeviceWrapped() { return GetGLESTestDeviceHook().wrap != nullptr; }

inline GfxDevice* WrapGLESTestDevice(GfxDevice* real)
{
    const GLESTestDeviceHook& hook = GetGLESTestDeviceHook();
    return real != nullptr && hook.wrap != nullptr ? hook.wrap(real) : real;
}

// The device that talks to GL: the one drawn through unless another stands
// in front of it.
inline GfxDevice& GetGLESTestRealDevice(GfxDevice& device)
{
    const GLESTestDeviceHook& hook = GetGLESTestDeviceHook();
    GfxDevice* real = hook.real != nullptr ? hook.real(&device) : nullptr;
    return real != nullptr ? *real : device;
}

inline void DestroyGLESTestDevice(GfxDevice* device)
{
    if (device == nullptr)
        return;
    const GLESTestDeviceHook& hook = GetGLESTestDeviceHook();
    if (hook.destroy != nullptr)
        hook.destroy(device);
    else
        TEVLO_DELETE(device, kMemGfxDevice);
}

// GL calls from the test's own thread (reading pixels back, asking for the
// error state): a device that draws on another thread finishes what it was
// given and lends its context to this one for the scope.
class GLESTestDirectScope
{
public:
    explicit GLESTestDirectScope(GfxDevice& device) : m_Device(device)
    {
        if (IsGLESTestDeviceWrapped())
            m_Device.AcquireThreadOwnership();
    }
    ~GLESTestDirectScope()
    {
        if (IsGLESTestDeviceWrapped())
            m_Device.ReleaseThreadOwnership();
    }
    GLESTestDirectScope(const GLESTestDirectScope&) = delete;
    GLESTestDirectScope& operator=(const GLESTestDirectScope&) = delete;

private:
    GfxDevice& m_Device;
};

// The statistics of everything drawn so far. A device that draws elsewhere
// answers with what it had at its last synchronisation, so it synchronises,
// lets the render thread pass that point, and synchronises again.
inline const GfxDeviceStats& GetGLESTestFrameStats(GfxDevice& device)
{
    if (IsGLESTestDeviceWrapped())
    {
        device.SynchronizeStats();
        device.WaitOnCPUFence(device.InsertCPUFence());
        device.SynchronizeStats();
    }
    return device.GetFrameStats();
}
