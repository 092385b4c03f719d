#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Transfer/ByteArray.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

// The fixed table sizes: constant buffers per shader, and resources of each
// kind per kernel. Assets that need more are refused at load.
constexpr int kMaxComputeConstantBuffers = 16;
constexpr int kMaxComputeResources = 16;
// The largest constant buffer a device binds; a file that declares more would
// only make the asset reserve memory no kernel can use.
constexpr int32_t kMaxComputeConstantBufferSize = 65536;

// The device's handle and id types, spelled here so that this header does
// not bring the device's enumerations to every includer (the .cpp checks
// that they agree).
using ComputeProgramHandleValue = void*;
using ComputeConstantBufferHandleValue = void*;
using ComputeTextureIDValue = int32_t;
using ComputeBufferIDValue = int32_t;

template<class T>
using ComputeShaderVector = std::vector<T, StlAllocatorWithLabel<T, kMemShader>>;

struct ComputeShaderResource
{
    FastPropertyName name;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    ComputeShaderVector<ComputeShaderResource> cbs;
    ComputeShaderVector<ComputeShaderResource> textures;
    ComputeShaderVector<ComputeShaderBuiltinSampler> builtinSamplers;
    ComputeShaderVector<ComputeShaderResource> inBuffers;
    ComputeShaderVector<ComputeShaderResource> outBuffers;
    ByteArrayWithLabel<kMemShader> code;
    // Not serialized: the last read found the code's bytes unusable.
    bool codeInvalid = false;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    ComputeShaderVector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One kernel's binding table. The program handle is a device pointer, so it
// has its own field rather than a 32-bit slot in front of the bind points.
struct ComputeKernelBindings
{
    ComputeProgramHandleValue program = nullptr;
    // Per constant buffer of the shader, by position: the bind point at which
    // this kernel uses it, -1 when it does not.
    int32_t cbBindPoints[kMaxComputeConstantBuffers];
    int32_t textureBindPoints[kMaxComputeResources];
    ComputeTextureIDValue boundTextures[kMaxComputeResources];
    // Bind point in the low 16 bits, sampler in the high 16 bits.
    uint32_t builtinSamplers[kMaxComputeResources];
    int32_t inBufferBindPoints[kMaxComputeResources];
    ComputeBufferIDValue boundInBuffers[kMaxComputeResources];
    int32_t outBufferBindPoints[kMaxComputeResources];
    ComputeBufferIDValue boundOutBuffers[kMaxComputeResources];
    ComputeTextureIDValue boundOutTextures[kMaxComputeResources];
};

// Every constant buffer of a shader, back to back in one zero-filled block.
struct ComputeConstantBufferStorage
{
    uint8_t* data = nullptr;
    size_t totalSize = 0;
    uint32_t dirtyMask = 0;
    int count = 0;
    uint32_t offsets[kMaxComputeConstantBuffers] = {};
    uint32_t sizes[kMaxComputeConstantBuffers] = {};
    ComputeConstantBufferHandleValue handles[kMaxComputeConstantBuffers] = {};
};

// An asset of precompiled compute kernels. After loading it prepares one
// binding table per kernel and the constant-buffer storage, and asks the
// graphics device for a program per kernel and a device object per buffer.
class ComputeShader : public NamedObject
{
public:
    TEVLO_CLASS(ComputeShader, NamedObject)
    ComputeShader(MemoryLabel label, ObjectCreationMode mode);
    ~ComputeShader() override;
    // Rebuilds the run-time state from the lists, or refuses the asset (an
    // error, the lists emptied, nothing prepared) when they do not fit.
    void AwakeFromLoad(int awakeMode) override;

    TEVLO_DECLARE_TRANSFERS();

    ComputeShaderVector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    const ComputeShaderVector<ComputeShaderKernel>& GetKernels() const { return m_Kernels; }
    ComputeShaderVector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    const ComputeShaderVector<ComputeShaderCB>& GetConstantBuffers() const { return m_ConstantBuffers; }

    // Prepared state: one table per kernel after a successful load.
    int GetKernelCount() const { return m_KernelCount; }
    const ComputeKernelBindings* GetKernelBindings(int kernel) const;
    const ComputeConstantBufferStorage& GetConstantBufferStorage() const { return m_CBStorage; }
    // The first kernel with that name id, or -1.
    int FindKernel(int32_t nameID) const;

private:
    template<class TransferFunction> void TransferFields(TransferFunction& transfer);
    // Empty when the lists fit the tables, else what is wrong with them.
    std::string FindRefusalReason() const;
    void PrepareDeviceState();
    void ReleaseDeviceState();

    ComputeShaderVector<ComputeShaderKernel> m_Kernels;
    ComputeShaderVector<ComputeShaderCB> m_ConstantBuffers;

    int m_KernelCount = 0;
    ComputeShaderVector<ComputeKernelBindings> m_KernelBindings;
    ComputeConstantBufferStorage m_CBStorage;
};
