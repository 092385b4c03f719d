#pragma once
#include <atomic>
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

struct TextureCombinerDesc;
class VBO;

// What the client hands out in place of the real device's objects, which may
// not exist yet. Commands carry these records; whoever creates the real
// object (the client directly, or the worker) stores it in the record, and
// only that side reads it back afterwards.

struct ClientBlendState : DeviceBlendState
{
    explicit ClientBlendState(const BlendStateDesc& d) : DeviceBlendState(d) {}
    const DeviceBlendState* real = nullptr;
};
struct ClientDepthState : DeviceDepthState
{
    explicit ClientDepthState(const DepthStateDesc& d) : DeviceDepthState(d) {}
    const DeviceDepthState* real = nullptr;
};
struct ClientStencilState : DeviceStencilState
{
    explicit ClientStencilState(const StencilStateDesc& d) : DeviceStencilState(d) {}
    const DeviceStencilState* real = nullptr;
};
struct ClientRasterState : DeviceRasterState
{
    explicit ClientRasterState(const RasterStateDesc& d) : DeviceRasterState(d) {}
    const DeviceRasterState* real = nullptr;
};

enum SurfaceUnresolveState : int32_t
{
    kUnresolveNothing = 0,
    kUnresolveCleared = 1,
    kUnresolveRendered = 2,
    kUnresolveContents = 3,
};

class ClientRenderSurface : public RenderSurfaceBase
{
public:
    // Null: the real device's back buffer.
    RenderSurfaceHandle real = nullptr;
    int32_t depthFormat = 0;
    int32_t unresolveState = kUnresolveNothing;
};

struct ClientTextureCombiners
{
    TextureCombinersHandle real = nullptr;
    TextureCombinerDesc* descriptions = nullptr;
    int32_t count = 0;
};

struct ComputeProgramCell
{
    ComputeProgramHandle real = nullptr;
};
struct ConstantBufferCell
{
    ConstantBufferHandle real = nullptr;
    UInt32 size = 0;
};

// Values one, two, three and five come from the real record; the
// destination buffer is the client's own proxy, which the real record
// receives only when it skins.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* r) : real(r) {}
    int32_t GetVertexCount() const override { return real->GetVertexCount(); }
    uint32_t GetChannelMap() const override { return real->GetChannelMap(); }
    int32_t GetStride() const override { return real->GetStride(); }
    int32_t GetBonesPerVertex() const override { return real->GetBonesPerVertex(); }
    void SetVertexCount(int32_t count) override { real->SetVertexCount(count); }
    void SetChannelMap(uint32_t channels) override { real->SetChannelMap(channels); }
    void SetStride(int32_t stride) override { real->SetStride(stride); }
    void SetBonesPerVertex(int32_t bones) override { real->SetBonesPerVertex(bones); }
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int32_t, const float[][16]) override {}
    void SkinOnGPU(bool) override {}
    bool CanSkinOnGPU() const override { return real->CanSkinOnGPU(); }

    GPUSkinningInfo* real;
};

// The real object behind a client record; null stays null.
inline const DeviceBlendState* ToReal(const DeviceBlendState* s) { return s ? static_cast<const ClientBlendState*>(s)->real : nullptr; }
inline const DeviceDepthState* ToReal(const DeviceDepthState* s) { return s ? static_cast<const ClientDepthState*>(s)->real : nullptr; }
inline const DeviceStencilState* ToReal(const DeviceStencilState* s) { return s ? static_cast<const ClientStencilState*>(s)->real : nullptr; }
inline const DeviceRasterState* ToReal(const DeviceRasterState* s) { return s ? static_cast<const ClientRasterState*>(s)->real : nullptr; }
inline RenderSurfaceHandle ToReal(RenderSurfaceHandle s) { return s ? static_cast<ClientRenderSurface*>(s)->real : nullptr; }
inline GPUSkinningInfo* ToReal(GPUSkinningInfo* s) { return s ? static_cast<ClientGPUSkinningInfo*>(s)->real : nullptr; }
