/*
 * Turns a serialized list of kernels and constant buffers into state the graphics device can use.
 * The Transfer templates move the lists through the serializer, with property names travelling as
 * text. AwakeFromLoad then drops the state of any earlier load, asks FindRefusalReason whether the
 * lists fit the fixed tables, and either empties them or calls PrepareDeviceState. That order
 * matters, because preparation writes into fixed arrays without bounds checks of its own. Kernel
 * tables and the kernel list share one index, so a result of FindKernel can be passed to
 * GetKernelBindings.
 */
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include <algorithm>
#include <climits>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The sizes and handles arrays are passed to the device as plain pointers, so the types must be
// identical and not merely equal in size. A mismatch stops the build here.
static_assert(std::is_same_v<ComputeProgramHandleValue, ComputeProgramHandle>);
static_assert(std::is_same_v<ComputeConstantBufferHandleValue, ConstantBufferHandle>);
static_assert(std::is_same_v<ComputeTextureIDValue, TextureID>);
static_assert(std::is_same_v<ComputeBufferIDValue, ComputeBufferID>);
static_assert(std::is_same_v<uint32_t, UInt32>);

namespace
{
// Both flags compare the exact transfer type, so the type tree and remap transfers count as
// neither reading nor writing.
template<class TransferFunction>
constexpr bool kIsReading = std::is_same_v<TransferFunction, BinaryReadTransfer>;
template<class TransferFunction>
constexpr bool kIsWriting = std::is_same_v<TransferFunction, BinaryWriteTransfer>;

// A property name is stored as its text: ids are not stable across runs.
struct SerializedPropertyName
{
    std::string name;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};

// Writing looks the text up from the id, and reading makes the id from the text. Any other
// transfer passes an empty string that only describes the field, and leaves the id untouched.
template<class TransferFunction>
void TransferPropertyName(FastPropertyName& id, const char* fieldName, TransferFunction& transfer)
{
    SerializedPropertyName text;
    if constexpr (kIsWriting<TransferFunction>)
        text.name = id.GetName();
    transfer.Transfer(text, fieldName);
    if constexpr (kIsReading<TransferFunction>)
        id.Init(text.name.c_str());
}

// Zero for bound resources and the program, -1 for unused constant buffers;
// bind-point slots past a list's end are zero too.
ComputeKernelBindings EmptyKernelBindings()
{
    // The arrays have no initializers in the struct, so an array that is not filled here would
    // hold indeterminate values.
    ComputeKernelBindings table;
    // Zero can be a real bind point, so an unused constant buffer needs a value of its own.
    std::fill(std::begin(table.cbBindPoints), std::end(table.cbBindPoints), -1);
    std::fill(std::begin(table.textureBindPoints), std::end(table.textureBindPoints), 0);
    std::fill(std::begin(table.boundTextures), std::end(table.boundTextures), 0);
    std::fill(std::begin(table.builtinSamplers), std::end(table.builtinSamplers), 0u);
    std::fill(std::begin(table.inBufferBindPoints), std::end(table.inBufferBindPoints), 0);
    std::fill(std::begin(table.boundInBuffers), std::end(table.boundInBuffers), 0);
    std::fill(std::begin(table.outBufferBindPoints), std::end(table.outBufferBindPoints), 0);
    std::fill(std::begin(table.boundOutBuffers), std::end(table.boundOutBuffers), 0);
    std::fill(std::begin(table.boundOutTextures), std::end(table.boundOutTextures), 0);
    return table;
}

// Returns an empty string when the list fits. Sixteen entries pass; seventeen textures give "has
// 17 textures (at most 16)".
template<class List>
std::string CheckResourceCount(const List& list, const ComputeShaderKernel& kernel, const char* kind)
{
    if (list.size() <= size_t(kMaxComputeResources))
        return std::string();
    return "kernel '" + std::string(kernel.name.GetName()) + "' has " + std::to_string(list.size()) + " " + kind +
        " (at most " + std::to_string(kMaxComputeResources) + ")";
}
} // namespace

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(name, "name", transfer);
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(name, "name", transfer);
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    // A failed read is only recorded here; FindRefusalReason later turns the flag into a refusal
    // of the whole asset.
    if constexpr (kIsReading<TransferFunction>)
        codeInvalid = !transfer.TransferByteArray(code);
    else if constexpr (kIsWriting<TransferFunction>)
        transfer.TransferByteArray(code);
    else
    {
        // Transfers that neither read nor write see the code as an empty byte list, which gives
        // them the field's shape without touching the real bytes.
        ComputeShaderVector<uint8_t> description;
        transfer.Transfer(description, "code", kHideInEditorMask);
    }
    // The code can have any byte length, so the stream is realigned before the next field.
    transfer.Align();
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(name, "name", transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(name, "name", transfer);
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

ComputeShader::ComputeShader(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

ComputeShader::~ComputeShader() { ReleaseDeviceState(); }

// Only the two lists are serialized. Tables, handles and storage are rebuilt from them by
// AwakeFromLoad.
template<class TransferFunction>
void ComputeShader::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

TEVLO_IMPLEMENT_TRANSFERS(ComputeShader);

// The range check uses the prepared count, so every index gives null before a load and after a
// refusal. The pointer is valid until the next AwakeFromLoad or the shader's destruction, since
// both release the tables.
const ComputeKernelBindings* ComputeShader::GetKernelBindings(int kernel) const
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return nullptr;
    return &m_KernelBindings[size_t(kernel)];
}

int ComputeShader::FindKernel(int32_t nameID) const
{
    for (size_t i = 0; i < m_Kernels.size(); ++i)
    {
        if (m_Kernels[i].name.index == nameID)
            return int(i);
    }
    return -1;
}

void ComputeShader::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // This must come before the new lists are judged: a refused reload would otherwise keep the
    // programs and buffers of the previous load.
    ReleaseDeviceState();
    const std::string reason = FindRefusalReason();
    if (!reason.empty())
    {
        ErrorStringObject("Compute shader '" + std::string(GetName()) + "' is refused: " + reason, GetInstanceID());
        // Emptied lists agree with the kernel count of zero, so FindKernel returns -1 instead of
        // an index that has no table.
        m_Kernels.clear();
        m_ConstantBuffers.clear();
        return;
    }
    PrepareDeviceState();
}

// Reports the first problem found. An empty result is the precondition of PrepareDeviceState,
// whose array indices and 32-bit offsets rely on these limits.
std::string ComputeShader::FindRefusalReason() const
{
    if (m_ConstantBuffers.size() > size_t(kMaxComputeConstantBuffers))
        return "it has " + std::to_string(m_ConstantBuffers.size()) + " constant buffers (at most " +
            std::to_string(kMaxComputeConstantBuffers) + ")";
    // The sum is 64-bit so that it can pass INT32_MAX and be compared, where a 32-bit sum would
    // overflow first.
    int64_t total = 0;
    for (const ComputeShaderCB& buffer : m_ConstantBuffers)
    {
        if (buffer.byteSize < 0)
            return "constant buffer '" + std::string(buffer.name.GetName()) + "' has the negative size " +
                std::to_string(buffer.byteSize);
        total += buffer.byteSize;
        // Offsets and sizes reach the device as 32-bit values.
        if (total > INT32_MAX)
            return "its constant buffers add up to more than " + std::to_string(INT32_MAX) + " bytes";
    }
    // A second pass, so an excessive total is reported ahead of a single oversized buffer. One
    // buffer of 70000 bytes passes the loop above and is refused here.
    for (const ComputeShaderCB& buffer : m_ConstantBuffers)
    {
        if (buffer.byteSize > kMaxComputeConstantBufferSize)
            return "constant buffer '" + std::string(buffer.name.GetName()) + "' declares " + std::to_string(buffer.byteSize) +
                " bytes (at most " + std::to_string(kMaxComputeConstantBufferSize) + ")";
    }
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        // Each later check runs only while no problem is known, so the message names the kernel's
        // first fault.
        std::string problem = CheckResourceCount(kernel.cbs, kernel, "constant buffers");
        if (problem.empty())
            problem = CheckResourceCount(kernel.textures, kernel, "textures");
        if (problem.empty())
            problem = CheckResourceCount(kernel.builtinSamplers, kernel, "built-in samplers");
        if (problem.empty())
            problem = CheckResourceCount(kernel.inBuffers, kernel, "input buffers");
        if (problem.empty())
            problem = CheckResourceCount(kernel.outBuffers, kernel, "output buffers");
        if (problem.empty() && kernel.codeInvalid)
            problem = "the code of kernel '" + std::string(kernel.name.GetName()) + "' could not be read";
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

// Expects released state, because it overwrites handles and the data pointer without freeing them.
// Without a device the tables and storage are still built, and the handles stay null.
void ComputeShader::PrepareDeviceState()
{
    GfxDevice* device = GetGfxDevicePtr();
    m_KernelCount = int(m_Kernels.size());
    m_KernelBindings.assign(m_Kernels.size(), EmptyKernelBindings());
    for (size_t i = 0; i < m_Kernels.size(); ++i)
    {
        const ComputeShaderKernel& kernel = m_Kernels[i];
        ComputeKernelBindings& table = m_KernelBindings[i];
        if (device != nullptr)
            table.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // Slots follow the shader's buffer list, not the kernel's. If the shader lists A, B, C and
        // the kernel uses only C at bind point 0, slot 2 becomes 0 and slots 0 and 1 stay -1. A
        // name the shader does not list is skipped, and the first of two equal names is taken.
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            for (size_t l = 0; l < m_ConstantBuffers.size(); ++l)
            {
                if (m_ConstantBuffers[l].name.index == cb.name.index)
                {
                    table.cbBindPoints[l] = cb.bindPoint;
                    break;
                }
            }
        }
        // Unlike constant buffers, these resources keep the kernel's own order: slot k belongs to
        // entry k.
        for (size_t k = 0; k < kernel.textures.size(); ++k)
            table.textureBindPoints[k] = kernel.textures[k].bindPoint;
        for (size_t k = 0; k < kernel.builtinSamplers.size(); ++k)
        {
            const ComputeShaderBuiltinSampler& sampler = kernel.builtinSamplers[k];
            // Bind point 3 with sampler 2 packs to 0x00020003. The mask keeps the sign bits of a
            // negative bind point out of the sampler half.
            table.builtinSamplers[k] = (uint32_t(sampler.bindPoint) & 0xFFFFu) | (uint32_t(sampler.sampler) << 16);
        }
        for (size_t k = 0; k < kernel.inBuffers.size(); ++k)
            table.inBufferBindPoints[k] = kernel.inBuffers[k].bindPoint;
        for (size_t k = 0; k < kernel.outBuffers.size(); ++k)
            table.outBufferBindPoints[k] = kernel.outBuffers[k].bindPoint;
    }

    m_CBStorage.count = int(m_ConstantBuffers.size());
    size_t total = 0;
    for (size_t l = 0; l < m_ConstantBuffers.size(); ++l)
    {
        // Each buffer starts where the previous one ends: sizes 64, 16 and 32 give offsets 0, 64
        // and 80 and a total of 112.
        m_CBStorage.offsets[l] = UInt32(total);
        m_CBStorage.sizes[l] = UInt32(m_ConstantBuffers[l].byteSize);
        total += size_t(m_ConstantBuffers[l].byteSize);
    }
    m_CBStorage.totalSize = total;
    m_CBStorage.dirtyMask = 0;
    // The total is zero when there are no buffers or all are empty; the pointer is then null and
    // ReleaseDeviceState has nothing to free.
    m_CBStorage.data = total != 0 ? static_cast<uint8_t*>(TEVLO_CALLOC(kMemShader, 1, total)) : nullptr;
    if (device != nullptr && m_CBStorage.count != 0)
        device->CreateComputeConstantBuffers(unsigned(m_CBStorage.count), m_CBStorage.sizes, m_CBStorage.handles);
}

// Can be called repeatedly, and before anything was prepared. The CPU-side memory is freed even
// when there is no device.
void ComputeShader::ReleaseDeviceState()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr)
    {
        for (ComputeKernelBindings& table : m_KernelBindings)
            device->DestroyComputeProgram(table.program);
        // Uses the stored count, not the list's size, because a reload may already have replaced
        // the list.
        if (m_CBStorage.count != 0)
            device->DestroyComputeConstantBuffers(unsigned(m_CBStorage.count), m_CBStorage.handles);
    }
    m_KernelBindings.clear();
    m_KernelBindings.shrink_to_fit();
    m_KernelCount = 0;
    if (m_CBStorage.data != nullptr)
        TEVLO_FREE(kMemShader, m_CBStorage.data);
    // Clears the freed pointer, the count and the handles, so another release cannot free or
    // destroy them twice.
    m_CBStorage = ComputeConstantBufferStorage();
}
