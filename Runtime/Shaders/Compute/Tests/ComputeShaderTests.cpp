/*
 * Checks how a ComputeShader is written, read back and turned into per-kernel binding tables and
 * one block of constant-buffer storage. Most tests start from FillSample's shader and take one of
 * two paths. RoundTrip goes through the data builder and the serialized-file reader; NewShader
 * works on the object or its raw bytes directly, so those tests call AwakeFromLoad themselves once
 * the data is in place. ComputeDevice counts programs and buffers where their lifetime matters. A
 * test destroys the shader it gets at its end, while the device or resource image that shader uses
 * still exists.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Runtime/Shaders/Compute/Tests/ComputeTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The one file of each build: RoundTrip creates the shader in it and reads the same name back.
const char* const kFile = "sharedassets0.assets";

std::string TempPath(const char* name)
{
    // The environment variable picks the folder, with /tmp as the fallback. mkdir makes just the
    // last path level and its result is ignored, since a folder that already exists is fine; one
    // that could not be made shows up when the test asserts that its file was written.
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    // The process ID keeps test processes that run at the same time from writing over each other's
    // files.
    return folder + "/compute-" + std::to_string(::getpid()) + "-" + name;
}

// Equal text gives an equal `index`, so tests can build a name afresh and compare it with, or look
// it up in, a loaded shader.
FastPropertyName Name(const char* text) { return FastPropertyName(text); }

ComputeShaderResource Resource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name = Name(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderCB Buffer(const char* name, int32_t byteSize)
{
    ComputeShaderCB buffer;
    buffer.name = Name(name);
    buffer.byteSize = byteSize;
    return buffer;
}

// Copies the bytes as a pointer range, so the kernel owns its code and does not depend on `bytes`
// after the call. An empty vector gives an empty range and therefore a kernel with no code.
void SetCode(ComputeShaderKernel& kernel, std::vector<uint8_t> bytes) { kernel.code.assign(bytes.data(), bytes.data() + bytes.size()); }

// Two buffers and two kernels: one that uses most of the tables (and a
// buffer the shader does not have), one that uses nothing.
void FillSample(ComputeShader& shader)
{
    shader.SetName("Blur");
    ComputeShaderCB params = Buffer("Params", 16);
    ComputeShaderParam scale;
    scale.name = Name("_Scale");
    // Type 1, offset 4 and column count 3 differ from one another, so fields read back in the
    // wrong order would fail the round-trip checks.
    scale.type = 1;
    scale.offset = 4;
    scale.arraySize = 1;
    scale.rowCount = 1;
    scale.colCount = 3;
    params.params.push_back(scale);
    // Assigning replaces the whole list, as for the kernels below, so a shader can be filled again
    // after a refused load. The sizes fix the storage layout the tests expect: Globals at 0,
    // Params at 48, 64 bytes in total.
    shader.GetConstantBuffers() = {Buffer("Globals", 48), params};

    ComputeShaderKernel main;
    main.name = Name("CSMain");
    // The order differs from the shader's own (Globals, then Params) on purpose: a table built by
    // position instead of by name would put bind point 3 in entry 0, where 1 belongs.
    main.cbs = {Resource("Params", 3), Resource("Missing", 5), Resource("Globals", 1)};
    main.textures = {Resource("_Src", 2), Resource("_Noise", 7)};
    // The two values differ so that the packed form shows which half each one lands in.
    main.builtinSamplers = {ComputeShaderBuiltinSampler{5, 9}};
    main.inBuffers = {Resource("_In", 4)};
    main.outBuffers = {Resource("_Out", 0), Resource("_Out2", 1)};
    SetCode(main, {1, 2, 3, 4, 5});
    ComputeShaderKernel clear;
    clear.name = Name("Clear");
    shader.GetKernels() = {main, clear};
}

// Makes an empty shader without loading anything: no tables exist until AwakeFromLoad runs. The
// caller has to destroy it.
ComputeShader* NewShader()
{
    return static_cast<ComputeShader*>(Object::Produce(ComputeShader::kClassID, 0, kMemShader, kCreateObjectDefault));
}

// Through the data builder and the serialized-file reader.
ComputeShader* RoundTrip(const std::function<void(ComputeShader&)>& fill)
{
    // The builder and the shader filled here serve to produce the file's bytes. The shader
    // returned is a second object, created from those bytes, and it outlives the builder.
    DataFolderBuilder builder;
    ComputeShader* shader = builder.Create<ComputeShader>(kFile);
    if (shader == nullptr)
        return nullptr;
    fill(*shader);
    // The cast also turns a failed read, or an object of another class, into null, so one null
    // check in the test covers each way to fail.
    return dynamic_cast<ComputeShader*>(ReadBuiltObject(builder, kFile));
}

// Serializes the shader alone, with no file header around it, so byte offsets in the result count
// from the shader's own first field. InitWrite has to come before the transfer, and the bytes are
// complete only after CompleteWriting.
ByteVector Write(ComputeShader& shader)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    shader.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// A device that has compute: distinct handles, and a count of what is alive.
class ComputeDevice : public NullGfxDevice
{
public:
    // Copies the code, as the caller's memory may be gone when the test looks. The counter is
    // raised before use, so the first handle is 1 and no handle is null; programs and buffers
    // share it, so no two handles of one device are equal.
    ComputeProgramHandle CreateComputeProgram(const UInt8* code, size_t codeSize) override
    {
        codes.emplace_back(code, code + codeSize);
        ++livePrograms;
        return reinterpret_cast<ComputeProgramHandle>(uintptr_t(++lastHandle));
    }
    // Takes the handle by reference and clears it, so destroying the same handle variable twice
    // lowers the count once.
    void DestroyComputeProgram(ComputeProgramHandle& handle) override
    {
        if (handle != nullptr)
            --livePrograms;
        handle = nullptr;
    }
    // Fills one handle and records one size per buffer. The sizes are a history that destruction
    // does not shorten, while liveBuffers follows what exists now.
    void CreateComputeConstantBuffers(unsigned count, const UInt32* sizes, ConstantBufferHandle* out) override
    {
        for (unsigned i = 0; i < count; ++i)
        {
            out[i] = reinterpret_cast<ConstantBufferHandle>(uintptr_t(++lastHandle));
            bufferSizes.push_back(sizes[i]);
        }
        liveBuffers += int(count);
    }
    // Null entries are not counted. Unlike the program version this leaves the handles as they
    // were, so a caller that destroys the same array twice drives liveBuffers below the expected
    // value and the test sees it.
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles) override
    {
        for (unsigned i = 0; i < count; ++i)
            liveBuffers -= handles[i] != nullptr ? 1 : 0;
    }

    // One entry per program ever created, in creation order, with an empty entry for a kernel
    // without code.
    std::vector<std::vector<uint8_t>> codes;
    std::vector<UInt32> bufferSizes;
    int livePrograms = 0;
    int liveBuffers = 0;
    int lastHandle = 0;
};

// Installs the device for one test; the engine's device is none again after.
class ScopedComputeDevice
{
public:
    // The engine's global device pointer takes the new device, and resetting it in the destructor
    // ends the device's life. `device` must not be used after that, and shaders that hold programs
    // have to be destroyed while the scope is still open.
    ScopedComputeDevice() : device(TEVLO_NEW(ComputeDevice, kMemGfxDevice)()) { SetGfxDevice(device); }
    ~ScopedComputeDevice() { SetGfxDevice(nullptr); }
    ComputeDevice* device;
};
} // namespace

// Follows the sample through build, read and AwakeFromLoad, then compares the serialized fields
// first and the derived tables second.
TEST(ComputeShader, RoundTripPreparesTablesAndStorage)
{
    LogCapture log;
    ComputeShader* shader = RoundTrip(&FillSample);
    ASSERT_NE(shader, nullptr);
    // A kernel that names a buffer the shader lacks loads without a message; the sample's
    // "Missing" entry relies on this.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_STREQ(shader->GetName(), "Blur");

    ASSERT_EQ(shader->GetConstantBuffers().size(), 2u);
    const ComputeShaderCB& params = shader->GetConstantBuffers()[1];
    EXPECT_STREQ(params.name.GetName(), "Params");
    EXPECT_EQ(params.byteSize, 16);
    ASSERT_EQ(params.params.size(), 1u);
    EXPECT_STREQ(params.params[0].name.GetName(), "_Scale");
    EXPECT_EQ(params.params[0].type, 1);
    EXPECT_EQ(params.params[0].offset, 4);
    EXPECT_EQ(params.params[0].colCount, 3);

    ASSERT_EQ(shader->GetKernels().size(), 2u);
    const ComputeShaderKernel& main = shader->GetKernels()[0];
    EXPECT_EQ(main.name.index, Name("CSMain").index);
    ASSERT_EQ(main.code.size(), 5u);
    EXPECT_EQ(main.code.data()[4], 5);
    // This load uses no resource image, so the kernel must hold its own copy of the code.
    EXPECT_FALSE(main.code.IsExternal());
    EXPECT_EQ(shader->FindKernel(Name("Clear").index), 1);
    EXPECT_EQ(shader->FindKernel(Name("Nothing").index), -1);

    ASSERT_EQ(shader->GetKernelCount(), 2);
    const ComputeKernelBindings* table = shader->GetKernelBindings(0);
    ASSERT_NE(table, nullptr);
    // No device here: the base behaviour, no program.
    EXPECT_EQ(table->program, nullptr);
    // "Globals" is the shader's buffer 0, "Params" buffer 1; "Missing" matches none.
    EXPECT_EQ(table->cbBindPoints[0], 1);
    EXPECT_EQ(table->cbBindPoints[1], 3);
    for (int i = 2; i < kMaxComputeConstantBuffers; ++i)
        EXPECT_EQ(table->cbBindPoints[i], -1) << i;
    EXPECT_EQ(table->textureBindPoints[0], 2);
    EXPECT_EQ(table->textureBindPoints[1], 7);
    // The second value fills the low 16 bits and the first the high 16: {5, 9} becomes 9 + 5 *
    // 65536 = 327689.
    EXPECT_EQ(table->builtinSamplers[0], 9u | (5u << 16));
    EXPECT_EQ(table->inBufferBindPoints[0], 4);
    EXPECT_EQ(table->outBufferBindPoints[0], 0);
    EXPECT_EQ(table->outBufferBindPoints[1], 1);
    for (int i = 0; i < kMaxComputeResources; ++i)
    {
        // What is bound starts at 0, unlike the constant-buffer bind points, whose unused entries
        // are -1.
        EXPECT_EQ(table->boundTextures[i], 0);
        EXPECT_EQ(table->boundInBuffers[i], 0);
        EXPECT_EQ(table->boundOutBuffers[i], 0);
        EXPECT_EQ(table->boundOutTextures[i], 0);
    }
    // The "Clear" kernel lists no resources but still gets a table, with no buffer entry in use.
    const ComputeKernelBindings* empty = shader->GetKernelBindings(1);
    ASSERT_NE(empty, nullptr);
    for (int i = 0; i < kMaxComputeConstantBuffers; ++i)
        EXPECT_EQ(empty->cbBindPoints[i], -1);
    // Index 2 is one past the last kernel and yields null instead of a table.
    EXPECT_EQ(shader->GetKernelBindings(2), nullptr);

    const ComputeConstantBufferStorage& storage = shader->GetConstantBufferStorage();
    EXPECT_EQ(storage.count, 2);
    EXPECT_EQ(storage.offsets[0], 0u);
    // Buffers are packed in shader order: the second starts where the 48 bytes of the first end,
    // and 48 + 16 gives the total of 64.
    EXPECT_EQ(storage.offsets[1], 48u);
    EXPECT_EQ(storage.sizes[1], 16u);
    EXPECT_EQ(storage.totalSize, 64u);
    // A fresh block has no buffer marked dirty and, as the loop below checks, holds zeros
    // throughout.
    EXPECT_EQ(storage.dirtyMask, 0u);
    ASSERT_NE(storage.data, nullptr);
    for (size_t i = 0; i < storage.totalSize; ++i)
        EXPECT_EQ(storage.data[i], 0) << i;
    Object::DestroyImmediate(shader);
}

TEST(ComputeShader, WithoutConstantBuffersEveryBufferEntryIsUnusedAndTheBlockEmpty)
{
    ComputeShader* shader = RoundTrip([](ComputeShader& s) {
        // The kernel keeps its three buffer names, but the shader has no buffer left for them to
        // match, so the load succeeds with unused entries.
        FillSample(s);
        s.GetConstantBuffers().clear();
    });
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetKernelCount(), 2);
    for (int i = 0; i < kMaxComputeConstantBuffers; ++i)
        EXPECT_EQ(shader->GetKernelBindings(0)->cbBindPoints[i], -1);
    EXPECT_EQ(shader->GetConstantBufferStorage().count, 0);
    EXPECT_EQ(shader->GetConstantBufferStorage().totalSize, 0u);
    // A block of zero bytes is represented by a null pointer, so code that uses the storage has to
    // look at count or totalSize first.
    EXPECT_EQ(shader->GetConstantBufferStorage().data, nullptr);
    Object::DestroyImmediate(shader);
}

TEST(ComputeShader, KernelCodeIsACountAndBytesThenAlignment)
{
    struct Case
    {
        std::vector<uint8_t> code;
        size_t size; // of the whole object
    };
    // Name (4), kernel count (4), "K" (4 + 4), five empty lists (20), code,
    // constant-buffer count (4).
    const Case cases[] = {{{}, 44}, {{7}, 48}, {{1, 2, 3, 4, 5}, 52}, {{1, 2, 3, 4}, 48}};
    for (const Case& c : cases)
    {
        ComputeShader* shader = NewShader();
        ComputeShaderKernel kernel;
        kernel.name = Name("K");
        SetCode(kernel, c.code);
        shader->GetKernels().push_back(kernel);
        const ByteVector bytes = Write(*shader);
        ASSERT_EQ(bytes.size(), c.size) << c.code.size();
        // No case has -1 bytes, so the check can't pass on a value the copy failed to overwrite.
        int32_t count = -1;
        // The code count follows the name (4), the kernel count (4), "K" (8) and five list counts
        // (20), which puts it at byte 36 and the code itself at 40.
        std::memcpy(&count, bytes.data() + 36, 4);
        EXPECT_EQ(count, int32_t(c.code.size()));
        if (!c.code.empty())
        {
            EXPECT_EQ(0, std::memcmp(bytes.data() + 40, c.code.data(), c.code.size()));
        }
        // The constant-buffer count follows the padding.
        std::memcpy(&count, bytes.data() + bytes.size() - 4, 4);
        EXPECT_EQ(count, 0);
        Object::DestroyImmediate(shader);
    }
}

TEST(ComputeShader, AssetsThatOverrunTheTablesAreRefusedAtLoad)
{
    // Makes n resources named _R0, _R1 and so on, each bound at its own number, so entry 15 of a
    // correct table holds 15.
    auto many = [](size_t n) {
        std::vector<ComputeShaderResource> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(Resource(("_R" + std::to_string(i)).c_str(), int32_t(i)));
        return list;
    };
    // Copies by iterators because a kernel's lists need not have the same type as the vector that
    // `many` returns.
    auto assign = [](auto& target, const std::vector<ComputeShaderResource>& list) { target.assign(list.begin(), list.end()); };
    struct Case
    {
        const char* what;
        std::function<void(ComputeShader&)> change;
        // A part of the expected log text, so a case can leave out the kernel name or the limit.
        const char* message; // null: accepted
    };
    // Each limit is tried just past its edge: 17 where 16 fit, and 65536 + 16 = 65552 bytes where
    // 65536 do. Two sizes of INT32_MAX add up to 4294967294, too much for a signed 32-bit total;
    // each is also over the single-buffer limit, yet the message expected is the one about the
    // sum.
    const Case cases[] = {
        {"16 of every kind",
            [&](ComputeShader& s) {
                ComputeShaderKernel& k = s.GetKernels()[0];
                assign(k.cbs, many(16));
                assign(k.textures, many(16));
                k.builtinSamplers.assign(16, ComputeShaderBuiltinSampler{1, 2});
                assign(k.inBuffers, many(16));
                assign(k.outBuffers, many(16));
                s.GetConstantBuffers().clear();
                // The shader's buffers get the same names as the kernel's entries, so all 16 match
                // and the last table entry is filled.
                for (const ComputeShaderResource& r : many(16))
                    s.GetConstantBuffers().push_back(Buffer(r.name.GetName(), 4));
            },
            nullptr},
        {"17 constant buffers", [](ComputeShader& s) { s.GetConstantBuffers().assign(17, Buffer("B", 4)); },
            "it has 17 constant buffers (at most 16)"},
        {"17 kernel buffers", [&](ComputeShader& s) { assign(s.GetKernels()[0].cbs, many(17)); },
            "kernel 'CSMain' has 17 constant buffers (at most 16)"},
        {"17 textures", [&](ComputeShader& s) { assign(s.GetKernels()[1].textures, many(17)); },
            "kernel 'Clear' has 17 textures"},
        {"17 samplers", [](ComputeShader& s) { s.GetKernels()[0].builtinSamplers.assign(17, ComputeShaderBuiltinSampler{}); },
            "17 built-in samplers"},
        {"17 input buffers", [&](ComputeShader& s) { assign(s.GetKernels()[0].inBuffers, many(17)); }, "17 input buffers"},
        {"17 output buffers", [&](ComputeShader& s) { assign(s.GetKernels()[0].outBuffers, many(17)); }, "17 output buffers"},
        {"negative size", [](ComputeShader& s) { s.GetConstantBuffers()[1].byteSize = -16; },
            "constant buffer 'Params' has the negative size -16"},
        {"sizes that overflow",
            [](ComputeShader& s) { s.GetConstantBuffers() = {Buffer("A", INT32_MAX), Buffer("B", INT32_MAX)}; },
            "add up to more than"},
        {"a buffer larger than a device binds", [](ComputeShader& s) { s.GetConstantBuffers()[1].byteSize = 65536 + 16; },
            "constant buffer 'Params' declares 65552 bytes (at most 65536)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The sample is filled first and then changed, so the change is the one thing that can get
        // the shader refused.
        ComputeShader* shader = RoundTrip([&](ComputeShader& s) {
            FillSample(s);
            c.change(s);
        });
        // A refused shader still comes back as an object; it is emptied, not replaced by null.
        ASSERT_NE(shader, nullptr);
        if (c.message == nullptr)
        {
            EXPECT_EQ(log.Count(), 0u);
            ASSERT_EQ(shader->GetKernelCount(), 2);
            // Entry 15 is the last one the tables have, and `many` bound it at 15.
            EXPECT_EQ(shader->GetKernelBindings(0)->cbBindPoints[15], 15);
            EXPECT_EQ(shader->GetKernelBindings(0)->outBufferBindPoints[15], 15);
            // 16 buffers of 4 bytes each.
            EXPECT_EQ(shader->GetConstantBufferStorage().totalSize, 64u);
        }
        else
        {
            EXPECT_TRUE(log.Contains("Compute shader 'Blur' is refused: ")) << log.AllText();
            EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
            // Refusal drops the serialized lists along with the tables, so nothing can later index
            // a list that is longer than its table.
            EXPECT_EQ(shader->GetKernelCount(), 0);
            EXPECT_TRUE(shader->GetKernels().empty());
            EXPECT_TRUE(shader->GetConstantBuffers().empty());
            EXPECT_EQ(shader->GetConstantBufferStorage().data, nullptr);
        }
        Object::DestroyImmediate(shader);
    }
}

TEST(ComputeShader, TruncatedOrCorruptDataIsReadWithinItsBytes)
{
    ComputeShader* source = NewShader();
    FillSample(*source);
    const ByteVector good = Write(*source);
    Object::DestroyImmediate(source);

    std::vector<ByteVector> inputs;
    // One input for each possible cut, from no bytes at all to one byte short of the whole, so the
    // data ends once inside or between each pair of fields.
    for (size_t size = 0; size < good.size(); ++size)
        inputs.emplace_back(good.begin(), good.begin() + ptrdiff_t(size));
    // The kernel count, and the first kernel's buffer count.
    for (size_t at : {size_t(8), size_t(24)})
    {
        ByteVector corrupt = good;
        const int32_t huge = INT32_MAX;
        std::memcpy(corrupt.data() + at, &huge, 4);
        inputs.push_back(corrupt);
    }
    // The messages are not compared, because a cut input may be refused at different points; what
    // matters is that the load returns within its bounds.
    LogCapture log;
    for (const ByteVector& input : inputs)
    {
        ComputeShader* shader = NewShader();
        MemoryCacheReader storage(input);
        BinaryReadTransfer read;
        // The reader is given the input's own length as its end, so a count that promises more has
        // to be stopped by the read code.
        read.GetCachedReader().InitRead(storage, 0, input.size());
        shader->Transfer(read);
        read.GetCachedReader().EndRead();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        // The complete sample has 2 kernels and 48 + 16 = 64 bytes of storage, so damaged data
        // must never produce more than that.
        EXPECT_LE(shader->GetKernels().size(), 2u);
        EXPECT_LE(shader->GetConstantBufferStorage().totalSize, 64u);
        Object::DestroyImmediate(shader);
    }
}

TEST(ComputeShader, ReloadLeavesOneSetOfTablesAndDestructionReleasesIt)
{
    ScopedComputeDevice scoped;
    ComputeDevice& device = *scoped.device;
    ComputeShader* shader = NewShader();
    FillSample(*shader);
    // Loads twice without a destruction in between, as a reload does. The second call has to
    // release the programs and buffers of the first before it makes its own.
    shader->AwakeFromLoad(kDidLoadFromDisk);
    shader->AwakeFromLoad(kDidLoadFromDisk);

    // Two kernels on each of two loads. Entries 2 and 3 belong to the second load: the code of
    // CSMain and the empty code of Clear.
    EXPECT_EQ(device.codes.size(), 4u);
    EXPECT_EQ(device.codes[2], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(device.codes[3].empty());
    // Four programs were created but two are alive, which shows that the first load's were
    // destroyed; the buffers below follow the same count.
    EXPECT_EQ(device.livePrograms, 2);
    EXPECT_EQ(device.liveBuffers, 2);
    EXPECT_EQ(device.bufferSizes, (std::vector<UInt32>{48, 16, 48, 16}));
    ASSERT_EQ(shader->GetKernelCount(), 2);
    EXPECT_NE(shader->GetKernelBindings(0)->program, nullptr);
    // Each kernel has its own program, including the one with no code.
    EXPECT_NE(shader->GetKernelBindings(0)->program, shader->GetKernelBindings(1)->program);
    EXPECT_NE(shader->GetConstantBufferStorage().handles[1], nullptr);
    EXPECT_EQ(shader->GetConstantBufferStorage().totalSize, 64u);

    // A reload that is refused releases what the last one made.
    shader->GetConstantBuffers()[0].byteSize = -1;
    // Starts capturing here so that the count of one covers the refused reload alone.
    LogCapture log;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(device.livePrograms, 0);
    EXPECT_EQ(device.liveBuffers, 0);

    // The refusal emptied the shader's lists, so they are filled again before the next load.
    FillSample(*shader);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(device.livePrograms, 2);
    // Has to happen before `scoped` ends: the shader gives its programs and buffers back through
    // the installed device.
    Object::DestroyImmediate(shader);
    EXPECT_EQ(device.livePrograms, 0);
    EXPECT_EQ(device.liveBuffers, 0);
}

TEST(ComputeShader, KernelCodeInResourceImageModeBorrowsTheImageBytes)
{
    const std::string path = TempPath("image");
    // Eight bytes, each different from the others, so a four-byte code can start at 0 to 4 and
    // still end inside the image.
    const ByteVector image = {10, 11, 12, 13, 14, 15, 16, 17};
    ASSERT_TRUE(WriteBytesToFile(path + ".res", image));

    struct Case
    {
        int32_t offset;
        bool accepted;
    };
    // A code of 4 bytes at offset 2 covers bytes 2 to 5, and at 4 it ends exactly with the image.
    // Offset 5 would need a ninth byte, and -4 lies before the start.
    const Case cases[] = {{2, true}, {4, true}, {5, false}, {-4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        // In the image mode the stream's code bytes are (count, offset): a
        // four-byte code whose bytes spell the offset.
        ComputeShader* source = NewShader();
        FillSample(*source);
        uint8_t offsetBytes[4];
        // Takes the offset in the machine's own byte order. For offset 2 the stream holds the
        // count 4 followed by the bytes of the integer 2, which the image mode reads as four bytes
        // from image position 2.
        std::memcpy(offsetBytes, &c.offset, 4);
        SetCode(source->GetKernels()[0], {offsetBytes[0], offsetBytes[1], offsetBytes[2], offsetBytes[3]});
        SetCode(source->GetKernels()[1], {9, 8});
        const ByteVector bytes = Write(*source);
        Object::DestroyImmediate(source);

        ResourceImageGroup group = OpenResourceImages(path);
        ComputeShader* shader = NewShader();
        LogCapture log;
        {
            MemoryCacheReader storage(bytes);
            BinaryReadTransfer read;
            read.GetCachedReader().InitRead(storage, 0, bytes.size());
            read.GetCachedReader().SetResourceImages(group);
            // Has to be set after InitRead and before the transfer, so that the first code array
            // is looked up in the image.
            read.GetCachedReader().SetActiveResourceImage(kResourceImageResource);
            shader->Transfer(read);
            EXPECT_FALSE(read.GetCachedReader().IsInResourceImageMode());
            read.GetCachedReader().EndRead();
        }
        shader->AwakeFromLoad(kDidLoadFromDisk);
        if (c.accepted)
        {
            EXPECT_EQ(log.Count(), 0u) << log.AllText();
            ASSERT_EQ(shader->GetKernels().size(), 2u);
            const ComputeShaderKernel& kernel = shader->GetKernels()[0];
            EXPECT_TRUE(kernel.code.IsExternal());
            ASSERT_EQ(kernel.code.size(), 4u);
            // Comparing addresses, not contents, proves that the kernel points into the image and
            // made no copy.
            EXPECT_EQ(kernel.code.data(), group.images[kResourceImageResource]->GetData() + c.offset);
            // The mode ends with the first array: the next kernel's code is in the stream.
            EXPECT_FALSE(shader->GetKernels()[1].code.IsExternal());
            EXPECT_EQ(shader->GetKernels()[1].code.size(), 2u);
            EXPECT_EQ(shader->GetKernelCount(), 2);
        }
        else
        {
            EXPECT_TRUE(log.Contains("is refused: the code of kernel 'CSMain' could not be read")) << log.AllText();
            // A bad offset in one kernel refuses the whole shader, including the second kernel,
            // whose code is plain stream data.
            EXPECT_EQ(shader->GetKernelCount(), 0);
        }
        // The borrowed bytes live as long as the image.
        Object::DestroyImmediate(shader);
        ReleaseResourceImages(group);
    }
}

TEST(ComputeShader, TypeTreeNamesEveryStructure)
{
    ComputeShader* shader = NewShader();
    TypeTree tree;
    // Runs the shader's own Transfer code to describe its layout instead of moving data, so the
    // tree can't list fields the reader and writer do not handle.
    TypeTreeTransfer describe(0, tree, shader, sizeof(ComputeShader));
    describe.TransferRoot(*shader, "ComputeShader");
    // The root node is called "Base", and the name passed to TransferRoot ends up as its type.
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "ComputeShader");
    struct Expected
    {
        const char* path;
        const char* type;
    };
    // A path joins node names with dots. A vector has a child "Array" whose child "data" describes
    // one element, so the fields of a kernel are found below kernels.Array.data.
    const Expected expected[] = {
        {"m_Name", "string"},
        {"kernels", "vector"},
        {"kernels.Array.data", "ComputeShaderKernel"},
        {"kernels.Array.data.name", "FastPropertyName"},
        {"kernels.Array.data.name.name", "string"},
        {"kernels.Array.data.cbs.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.cbs.Array.data.bindPoint", "int"},
        {"kernels.Array.data.textures.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.builtinSamplers.Array.data", "ComputeShaderBuiltinSampler"},
        {"kernels.Array.data.builtinSamplers.Array.data.sampler", "int"},
        {"kernels.Array.data.inBuffers.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.outBuffers.Array.data", "ComputeShaderResource"},
        {"kernels.Array.data.code", "vector"},
        {"kernels.Array.data.code.Array.data", "UInt8"},
        {"constantBuffers.Array.data", "ComputeShaderCB"},
        {"constantBuffers.Array.data.byteSize", "int"},
        {"constantBuffers.Array.data.params.Array.data", "ComputeShaderParam"},
        {"constantBuffers.Array.data.params.Array.data.colCount", "int"},
    };
    for (const Expected& e : expected)
    {
        const TypeTree* node = FindTypeTreeNodeByPath(tree, e.path);
        // Stops the test at an unknown path, because the next line reads through the pointer.
        ASSERT_NE(node, nullptr) << e.path;
        EXPECT_EQ(node->m_Type, e.type) << e.path;
    }
    const TypeTree* code = FindTypeTreeNodeByPath(tree, "kernels.Array.data.code");
    // The flag sits on the code array's node and keeps the raw bytes out of the editor's display.
    EXPECT_NE(code->m_MetaFlag & kHideInEditorMask, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "kernels.Array.data.code.Array.data")->m_ByteSize, 1);
    Object::DestroyImmediate(shader);
}
