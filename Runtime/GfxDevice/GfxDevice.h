#pragma once

// The graphics device every renderer draws through. Only the operations the
// player's frame needs are here; the real devices add the rest. Headless runs
// use NullGfxDevice, which keeps the frame bookkeeping and draws nothing.
class GfxDevice
{
public:
    virtual ~GfxDevice();

    virtual const char* GetRendererName() const = 0;
    virtual const char* GetVendorName() const = 0;
    virtual const char* GetVersionName() const = 0;

    // Whether the frame is handed over at the end of PlayerLoop (true on every
    // device of this system) or at the start of the next one.
    virtual bool PresentsAtFrameEnd() const { return true; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    virtual void PresentFrame();
    virtual bool IsValidState() { return true; }
    // True when rendering may go on.
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetFrameStats() {}
    virtual void SetStereoTarget(int eye) { m_StereoEye = eye; }
    virtual void BeginPluginRendering() {}
    virtual void EndPluginRendering() {}

    bool IsInsideFrame() const { return m_InsideFrame; }
    int GetStereoTarget() const { return m_StereoEye; }
    int GetPresentedFrameCount() const { return m_PresentedFrames; }

protected:
    bool m_InsideFrame = false;
    int m_StereoEye = 0;
    int m_PresentedFrames = 0;
};

class NullGfxDevice : public GfxDevice
{
public:
    const char* GetRendererName() const override { return "Null Device"; }
    const char* GetVendorName() const override { return "Tevlo"; }
    const char* GetVersionName() const override { return "NullGfxDevice 1.0"; }
};

// Called by PresentFrame with the device; the host shell installs it.
using GfxPresentHook = void (*)(GfxDevice& device);
void SetGfxPresentHook(GfxPresentHook hook);

bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice& GetRealGfxDevice();
// Takes ownership; null destroys the current device.
void SetGfxDevice(GfxDevice* device);

// Creates the main device on the calling thread (the null device until the
// real devices are built) and prints its renderer, vendor and version lines.
bool InitializeGfxDevice();
void DestroyGfxDevice();
