// The records of engine assets and components inside a save: a single
// value of each kind and a list of them, read from the same bytes. A record
// that reads must write back to bytes that read again the same way.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/Vaultkeep/Vx2Records.h"

namespace
{
Vx2Settings MemorySettings()
{
    Vx2Settings settings;
    settings.saveLocation = Vx2Settings::Memory;
    return settings;
}

template<class T>
void ReadRecord(const uint8_t* data, size_t size)
{
    {
        Vx2Reader reader(data, size, MemorySettings());
        T value;
        if (!Vx2Body::ReadElement(reader, value))
            return;
        Vx2Writer writer(reader.settings);
        Vx2Body::WriteElement(writer, value);
        Vx2Bytes bytes;
        writer.Stream().ReadAllBytes(bytes);
        Vx2Reader again(bytes.data(), bytes.size(), reader.settings);
        T back;
        if (!Vx2Body::ReadElement(again, back))
            abort();
    }
    {
        Vx2Reader reader(data, size, MemorySettings());
        std::vector<T> list;
        Vx2Body::ReadArray(reader, list);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the record kind.
    const uint8_t kind = data[0] % 10;
    ++data;
    --size;
    switch (kind)
    {
    case 0: ReadRecord<Vx2TextureRecord>(data, size); break;
    case 1: ReadRecord<Vx2MeshRecord>(data, size); break;
    case 2: ReadRecord<Vx2MaterialRecord>(data, size); break;
    case 3: ReadRecord<Vx2TransformRecord>(data, size); break;
    case 4: ReadRecord<Vx2BoxColliderRecord>(data, size); break;
    case 5: ReadRecord<Vx2CapsuleColliderRecord>(data, size); break;
    case 6: ReadRecord<Vx2SphereColliderRecord>(data, size); break;
    case 7: ReadRecord<Vx2MeshColliderRecord>(data, size); break;
    case 8: ReadRecord<Vx2SkinnedMeshRendererRecord>(data, size); break;
    default: ReadRecord<Vx2SpriteRecord>(data, size); break;
    }
    return 0;
}
