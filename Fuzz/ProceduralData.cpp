// Fuzzed bytes as a procedural object or a kit package. Byte 0 picks what
// the rest is: 0 a ProceduralMaterial, 1 a ProceduralTexture (read and
// awoken on the null device), 2 a SubstanceArchive, 3 a test-kit package
// pushed into a linker and linked, 4 linked-graph bytes given to the engine.
// Accepted baked pixels must be exactly what their description says.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Platform/ProceduralKit/TestKit.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

namespace
{
int Silence(int, const char*, va_list) { return 0; }

void Read(Object& object, const uint8_t* data, size_t size)
{
    MemoryCacheReader storage(data, size);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, size);
    object.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
}

void Link(ProceduralKit::TestKit& kit, const uint8_t* data, size_t size)
{
    std::vector<ProceduralKit::TestKit::Graph> graphs;
    const bool valid = ProceduralKit::TestKit::ReadPackage(data, size, graphs);
    // The test kit's linker looks UIDs up one by one: large packages are
    // only read, so that every input stays quick.
    size_t entries = 0;
    for (const auto& graph : graphs)
        entries += graph.inputs.size() + graph.outputs.size();
    if (entries > 256)
        return;
    ProceduralKit::LinkerContext* context = nullptr;
    ProceduralKit::LinkerHandle* handle = nullptr;
    kit.CreateLinkerContext(&context);
    kit.CreateLinkerHandle(&handle, context);
    // Twice, so that the second push renumbers.
    const int first = kit.PushPackage(handle, data, size);
    if ((first == 0) != valid)
        std::abort();
    kit.PushPackage(handle, data, size);
    for (const auto& graph : graphs)
        for (const auto& output : graph.outputs)
        {
            ProceduralKit::ChannelRecord record;
            for (int c = 0; c < 4; ++c)
                record.entries[c] = {output.uid, c, 0.0f, 1.0f};
            uint32_t uid = 0;
            kit.ShuffleOutput(handle, &uid, 0, 1, record);
        }
    kit.StartSelection(handle);
    for (const auto& graph : graphs)
        for (const auto& output : graph.outputs)
            kit.SelectOutput(handle, output.uid);
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (kit.Link(handle, &linked, &linkedSize) == 0)
    {
        ProceduralKit::Context* engine = kit.CreateContext(nullptr);
        ProceduralKit::Handle* h = nullptr;
        if (kit.CreateHandle(&h, engine, linked, linkedSize) != 0)
            std::abort();
        kit.ReleaseHandle(h);
        kit.ReleaseContext(engine);
    }
    kit.DestroyLinkerHandle(handle);
    kit.DestroyLinkerContext(context);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        InitializePlayerRuntime();
        SetConsolePrintIntercept(Silence);
        InstallSubstanceModule();
        RegisterAllClasses();
        Object::RegisterClassesAndBuildTables();
        Object::InitializeAllClasses();
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        started = true;
    }
    if (size < 1)
        return 0;
    const uint8_t choice = data[0] % 5;
    ++data;
    --size;
    static const int kClasses[3] = {ProceduralMaterial::kClassID, ProceduralTexture::kClassID, SubstanceArchive::kClassID};
    if (choice < 3)
    {
        Object* object = Object::Produce(kClasses[choice], 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            std::abort();
        object->Reset();
        Read(*object, data, size);
        if (auto* texture = dynamic_cast<ProceduralTexture*>(object))
        {
            const TextureParameters& p = texture->GetBakedParameters();
            if (p.width != 0 && CalculateMipLevelsSize(p.width, p.height, p.textureFormat, p.mipLevels) != texture->GetBakedData().size())
                std::abort();
            texture->AwakeFromLoad(kDidLoadFromDiskOnMainThreadAwakeMode);
        }
        Object::DestroyImmediate(object);
        return 0;
    }
    ProceduralKit::TestKit kit;
    if (choice == 3)
        Link(kit, data, size);
    else if (size > 0)
    {
        ProceduralKit::Context* engine = kit.CreateContext(nullptr);
        ProceduralKit::Handle* h = nullptr;
        if (kit.CreateHandle(&h, engine, data, size) == 0)
        {
            ProceduralKit::Description d;
            for (uint32_t i = 0; kit.GetOutputDescription(h, i, &d) == 0; ++i)
                kit.PushOutputs(h, 2, &d.uid, 1);
            kit.Start(h);
            kit.ReleaseHandle(h);
        }
        kit.ReleaseContext(engine);
    }
    return 0;
}
