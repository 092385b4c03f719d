#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The one interface everything in the engine draws through. The operations,
// their order and their kinds are listed once in GfxDeviceOperations.h; this
// class is generated from that list. README.md maps the names other parts of
// the design use for the same operations onto these.

struct GfxIntPair
{
    int32_t first = 0;
    int32_t second = 0;
};

// The 40-byte record a present may carry; no caller passes one here.
struct GfxPresentTarget;

// Device-side data of a program set, owned by the set and freed through the
// device (DestroyGpuProgramSetData). Back ends allocate it under kMemShader.
class GpuProgramSetData
{
public:
    virtual ~GpuProgramSetData() = default;
};

#define GFX_DECLARE_Required(ret, name, params) virtual ret name params = 0;
#define GFX_DECLARE_Base(ret, name, params) virtual ret name params;

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) GFX_DECLARE_##impl(ret, name, params)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP

    // Shared state and functions (not part of the operation list).
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    // This device as one that can run behind a threaded client, or null
    // (a threaded client itself is none): what a cast would answer, known
    // from construction, so that every pass need not ask the type system.
    class GfxThreadableDevice* AsThreadable() const { return m_Threadable; }
    // Set before a threaded client starts driving this device: from then on
    // the device runs on the render thread and main-thread work around its
    // calls is the client's.
    void SetDrivenByClient(bool driven) { m_DrivenByClient = driven; }
    bool IsDrivenByClient() const { return m_DrivenByClient; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int32_t GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetSavedStats() { return m_SavedStats; }

    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    BuiltinShaderParamIndices& GetBuiltinParamIndices() { return m_BuiltinParamIndices; }
    // The per-draw built-in index record of each stage kind; all point at the
    // device's own record until a program is bound.
    BuiltinShaderParamIndices* const* GetStageBuiltinParamIndices() const { return m_StageBuiltinParamIndices; }

    // The inverse scale of the object being drawn, which normal matrices of
    // normalisation mode 1 use. Not an operation: it changes with every object
    // and no back end replaces it.
    void SetObjectInverseScale(float invScale) { m_ObjectInverseScale = invScale; }
    float GetObjectInverseScale() const { return m_ObjectInverseScale; }

    // The device's copy of the last SetMaterialProperties block, which the
    // next draw consumes.
    GfxPropertyBlockView GetMaterialProperties() const;
    void ClearMaterialProperties();

    // Vertex buffers of this device; every back end's CreateVBO registers and
    // DeleteVBO unregisters.
    void RegisterVBO(VBO* vbo);
    void UnregisterVBO(VBO* vbo);
    void RecreateAllVBOs();
    void MarkAllVBOsLost();
    int GetVBOCount() const;

    // Re-creates resources after a lost context: bit 4 textures, bit 2
    // shaders, bit 1 render textures. The subsystems that own them register
    // their reload functions.
    static void ReloadGfxResources(int32_t mask);

    // Writes light i's four built-in vectors from a fixed-function light under
    // the current view matrix.
    void SetupVertexLightParams(int32_t light, const GfxVertexLight& data);

    // Binds one fixed-function stage's texture (fragment stage) and, for
    // units 0-7, its transform.
    void SetTextureFromTexEnv(int32_t unit, int32_t samplerUnit, const Prismcode::TextureBinding& binding);

    // Adjusts a projection to a back end's clip-space convention in place.
    static void CalculateDeviceProjection(float matrix[16], bool usesGLConventions, bool invertY);

    // The capacity of the shared static-batch index buffer: callers end a
    // static batch before its indices would pass it.
    static UInt32 GetStaticBatchMaxIndices();

protected:
    // The reset every constructor performs (back ends call it again while
    // they construct).
    void ResetBaseState();
    // Updates the built-in view, projection and view-projection values.
    void SetBuiltinViewMatrix(const float matrix[16]);
    void SetBuiltinProjectionMatrix(const float matrix[16]);

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    BuiltinShaderParamIndices m_BuiltinParamIndices;
    BuiltinShaderParamIndices* m_StageBuiltinParamIndices[kShaderTypeCount];
    bool m_InvertProjectionMatrix = false;
    GfxDeviceRenderer m_Renderer = kGfxRendererNone;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int32_t m_MaxBufferedFrames = 1;
    class GfxThreadableDevice* m_Threadable = nullptr;
    bool m_DrivenByClient = false;
    RenderSurfaceHandle m_BackBufferColor = nullptr;
    RenderSurfaceHandle m_BackBufferDepth = nullptr;
    float m_ObjectInverseScale = 1.0f;
    ListBase m_VBOList;

    // The device's copy of the last SetMaterialProperties block.
    struct MaterialPropertiesCopy;
    MaterialPropertiesCopy* m_MaterialProperties = nullptr;

    // The CPU skinning queue and the static and dynamic batch builders
    // (GfxDeviceBatching.cpp); made at first use.
    struct BatchingState;
    BatchingState* m_Batching = nullptr;
    BatchingState& GetBatchingState();
    void DestroyBatchingState();
};

#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args)
#define GFX_THREADABLE_OP(order, command, kind, impl, ret, name, params, args) GFX_DECLARE_##impl(ret, name, params)

// A device that can run on a render thread behind a threaded client. Every
// back end of this system is one.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice() { m_Threadable = this; }
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
};

#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP

// The main device (what everything draws through) and the real device (the
// object that talks to the API: the same unless a threaded client sits in
// front of it).
bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice& GetMainGfxDevice();
GfxDevice& GetRealGfxDevice();
GfxDevice* GetGfxDevicePtr();
// Stores the main device and takes ownership of it; a device it replaces is
// destroyed (null destroys the current one).
void SetGfxDevice(GfxDevice* device);
void SetRealGfxDevice(GfxDevice* device);
bool IsRealGfxDeviceThreadOwner();
void SetRenderThreadToCurrent();
// Destroys the real device when one was set apart from the main device.
void DestroyRealGfxDevice();

// Creates the main device on the calling thread and prints its renderer,
// vendor and version lines. A batch-mode session, or a shell that names no
// rendering API, gets the null device; otherwise the back end of the shell's
// rendering API (GfxDeviceSetup.h).
bool InitializeGfxDevice();
// Destroys the real and the main device.
void DestroyGfxDevice();

enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreadedClient = 2,
};
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Render-event callbacks that IssueRenderEvent calls, bracketed by external
// rendering on the real device. Entries may be empty.
using GfxRenderEventCallback = void (*)(int32_t eventID);
void RegisterGfxRenderEventCallback(GfxRenderEventCallback callback);
void UnregisterGfxRenderEventCallback(GfxRenderEventCallback callback);

// Called by the shell's present hook with the device after PresentFrame.
using GfxPresentHook = void (*)(GfxDevice& device);
void SetGfxPresentHook(GfxPresentHook hook);
void CallGfxPresentHook(GfxDevice& device);
// Runs on the main thread as a present begins, before the present reaches
// the device that draws (behind a threaded client: before it is queued), so
// that what it draws through the main device is part of the frame.
void SetGfxBeforePresentHook(GfxPresentHook hook);
void CallGfxBeforePresentHook(GfxDevice& device);

// Resource reloads after a lost context (ReloadGfxResources). Each subsystem
// registers its own function; none is registered by default.
enum GfxReloadMask
{
    kGfxReloadRenderTextures = 1,
    kGfxReloadShaders = 2,
    kGfxReloadTextures = 4,
    // Buffers a subsystem builds for itself from its own data (terrain
    // patches): dropped, to be built again at their next draw.
    kGfxReloadDeviceBuffers = 8,
    kGfxReloadAll = 15,
};
using GfxReloadFunction = void (*)();
void SetGfxReloadFunction(GfxReloadMask which, GfxReloadFunction function);
