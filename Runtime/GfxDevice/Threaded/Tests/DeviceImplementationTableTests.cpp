// Which operations each device implements and which use the base behaviour,
// read from the classes themselves: `&Device::Op` names the class that
// declares the operation's final overrider along the device's own line, so
// an operation a device leaves to the interface shows up as such. A required
// operation has no base behaviour, so a device must implement it; the null
// device's generated defaults count only for the null device.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
enum class OpUse
{
    Implemented, // the device (or a class of its own line) defines it
    Base,        // the interface's base behaviour
    NullDefault, // the null device's generated do-nothing body
    Pure,        // nobody: only possible for an abstract class
    Absent,      // not an operation of this device's interface
};

template<class T>
struct MemberClass;
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...)>
{
    using type = C;
};
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const>
{
    using type = C;
};

template<class Declaring>
constexpr OpUse Classify(bool required)
{
    if constexpr (std::is_same_v<Declaring, GfxDevice> || std::is_same_v<Declaring, GfxThreadableDevice>)
        return required ? OpUse::Pure : OpUse::Base;
    else if constexpr (std::is_same_v<Declaring, GfxDeviceNullDefaults>)
        return OpUse::NullDefault;
    else
        return OpUse::Implemented;
}

#define GFX_OP_CLASSIFIER(order, command, kind, impl, ret, name, params, args)                                 \
    template<class D>                                                                                          \
    OpUse Use_##name()                                                                                         \
    {                                                                                                          \
        if constexpr (requires { &D::name; })                                                                  \
            return Classify<typename MemberClass<decltype(&D::name)>::type>(std::string_view(#impl) == "Required"); \
        else                                                                                                   \
            return OpUse::Absent;                                                                              \
    }
#define GFX_DEVICE_OP GFX_OP_CLASSIFIER
#define GFX_THREADABLE_OP GFX_OP_CLASSIFIER
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP

struct OpRow
{
    const char* name;
    bool required;
    OpUse use;
};

template<class D>
std::vector<OpRow> OperationsOf()
{
    std::vector<OpRow> rows;
#define GFX_OP_ROW(order, command, kind, impl, ret, name, params, args) \
    rows.push_back(OpRow{#name, std::string_view(#impl) == "Required", Use_##name<D>()});
#define GFX_DEVICE_OP GFX_OP_ROW
#define GFX_THREADABLE_OP GFX_OP_ROW
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP
    return rows;
}

struct DeviceRow
{
    const char* device;
    std::vector<OpRow> ops;
    bool nullDefaultsAreOwn; // the null device: its generated bodies are its own
    // Operations with a base behaviour that the device replaces.
    std::set<std::string> replacedBase;
};

// Real devices never inherit the null device's defaults: an operation they
// forget must fail to build, not draw nothing.
static_assert(!std::is_base_of_v<GfxDeviceNullDefaults, GfxDeviceGLES>);
static_assert(!std::is_base_of_v<GfxDeviceNullDefaults, GfxDeviceMetal>);
static_assert(!std::is_base_of_v<GfxDeviceNullDefaults, GfxDeviceClient>);
static_assert(!std::is_abstract_v<GfxDeviceGLES20> && !std::is_abstract_v<GfxDeviceGLES30> && !std::is_abstract_v<GfxDeviceMetal> &&
    !std::is_abstract_v<GfxDeviceClient> && !std::is_abstract_v<NullGfxDevice>);

std::set<std::string> Names(const char* text)
{
    std::set<std::string> names;
    std::string name;
    for (const char* c = text;; ++c)
    {
        if (*c == ' ' || *c == 0)
        {
            if (!name.empty())
                names.insert(name);
            name.clear();
            if (*c == 0)
                return names;
        }
        else
            name += *c;
    }
}

// Per device, the operations with a base behaviour that it replaces; every
// other one keeps the base. Required operations are all the device's own.
std::vector<DeviceRow> Devices()
{
    const char* const gles = "BeginExternalRendering EndExternalRendering SetInvertProjectionMatrix CreateGpuProgram "
                             "GetBackBufferColorSurface HandleInvalidState AcquireThreadOwnership ReleaseThreadOwnership "
                             "GetNativeTexturePointer CreateShaderParameters ";
    return {
        {"Null", OperationsOf<NullGfxDevice>(), true, Names("SetInvertProjectionMatrix GetCurrentTargetWidth GetCurrentTargetHeight")},
        {"GLES20", OperationsOf<GfxDeviceGLES20>(), false,
            Names((std::string(gles) + "GetDefaultRenderTextureFormat GetDefaultHDRRenderTextureFormat").c_str())},
        {"GLES30", OperationsOf<GfxDeviceGLES30>(), false, Names((std::string(gles) + "SetConstantBufferInfo ResolveDepthIntoTexture").c_str())},
        {"Metal", OperationsOf<GfxDeviceMetal>(), false,
            Names("SetInvertProjectionMatrix GetCurrentTargetWidth GetCurrentTargetHeight GetNativeGfxDevice GetNativeTexturePointer "
                  "IsCombinerModeSupported SetTextureForID RegisterNativeTexture")},
        // The client forwards nearly everything; what it keeps of the base
        // is answered on the calling side.
        {"ThreadedClient", OperationsOf<GfxDeviceClient>(), false,
            Names("BeginExternalRendering EndExternalRendering SetMaxBufferedFrames SetInvertProjectionMatrix RecordSetBlendState SetLODFade RecordSetMaterial RecordSetColor "
                  "SetMaterialProperties CreateGpuProgram SetShadersMainThread SetConstantBufferInfo RecordEnableFog BeginSkinning "
                  "SkinMesh EndSkinning BeginStaticBatching StaticBatchMesh EndStaticBatching BeginDynamicBatching DynamicBatchMesh "
                  "EndDynamicBatching DynamicBatchSprite AddBatchingStats SetRenderTargetsWithFlags IgnoreNextUnresolveOnActiveTargets "
                  "IgnoreNextUnresolveOnSurface ResolveDepthIntoTexture IsRenderTargetConfigValid CreateExternalTextureRecord "
                  "RegisterNativeTexture GetTexturePresentationSizes UploadTextureRawData PresentToTarget HandleInvalidState "
                  "ResetDynamicResources InsertCPUFence GetNextCPUFence WaitOnCPUFence AcquireThreadOwnership ReleaseThreadOwnership "
                  "SetActiveContext ResetFrameStats BeginFrameStats EndFrameStats SaveStats RestoreStats SynchronizeStats "
                  "GetDefaultRenderTextureFormat GetDefaultHDRRenderTextureFormat GetNativeGfxDevice GetNativeTexturePointer "
                  "GetTextureRecord IssueRenderEvent SetComputeBufferData GetComputeBufferData CopyComputeBufferCount "
                  "SetRandomWriteTargetTexture SetRandomWriteTargetBuffer ClearRandomWriteTargets CreateComputeProgram "
                  "DestroyComputeProgram CreateComputeConstantBuffers DestroyComputeConstantBuffers CreateComputeBuffer "
                  "DestroyComputeBuffer UpdateComputeConstantBuffers UpdateComputeResources DispatchComputeProgram DrawNullGeometry "
                  "DrawNullGeometryIndirect SetStereoTarget SetTargetDisplay")},
    };
}

const char* UseName(OpUse use)
{
    switch (use)
    {
    case OpUse::Implemented: return "implemented";
    case OpUse::Base: return "base";
    case OpUse::NullDefault: return "null default";
    case OpUse::Pure: return "none";
    case OpUse::Absent: return "absent";
    }
    return "?";
}

TEST(DeviceImplementationTable, EveryRequiredOperationIsImplementedByEveryDevice)
{
    for (const DeviceRow& device : Devices())
        for (const OpRow& op : device.ops)
        {
            if (!op.required || op.use == OpUse::Absent)
                continue;
            const bool own = op.use == OpUse::Implemented || (device.nullDefaultsAreOwn && op.use == OpUse::NullDefault);
            EXPECT_TRUE(own) << device.device << " " << op.name << ": " << UseName(op.use);
        }
}

TEST(DeviceImplementationTable, OperationsWithABaseBehaviourAreReplacedOnlyWhereTheDeviceSaysSo)
{
    for (const DeviceRow& device : Devices())
    {
        std::set<std::string> replaced;
        for (const OpRow& op : device.ops)
        {
            if (op.required)
                continue;
            EXPECT_TRUE(op.use == OpUse::Implemented || op.use == OpUse::Base || op.use == OpUse::Absent)
                << device.device << " " << op.name << ": " << UseName(op.use);
            if (op.use == OpUse::Implemented)
                replaced.insert(op.name);
        }
        EXPECT_EQ(replaced, device.replacedBase) << device.device;
    }
}

// The threaded client forwards every operation of the interface; only the
// render-thread operations are not its own.
TEST(DeviceImplementationTable, TheThreadedClientHasEveryOperationButTheRenderThreadOnes)
{
    for (const DeviceRow& device : Devices())
    {
        if (std::string(device.device) != "ThreadedClient")
            continue;
        for (const OpRow& op : device.ops)
        {
            const bool threadable = std::set<std::string>{"OnDeviceCreated", "IsCombinerModeSupported", "SetTextureCombinersThreadable",
                                        "SetShadersThreadable", "CreateShaderParameters", "SetTextureForID"}
                                        .count(op.name) != 0;
            if (threadable)
                EXPECT_EQ(op.use, OpUse::Absent) << op.name;
            else
                EXPECT_NE(op.use, OpUse::Absent) << op.name;
        }
    }
}

} // namespace
