// Reading a scene of 2,000 game objects with transforms (a tree four wide)
// through the object-model transfers, beside a plain memcpy of the same
// object bytes: the ratio is the cost of the class transfers.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Builds a scene file in memory once, opens it, and makes one target object for each entry. The
// read benchmark fills those same objects over and over, while the copy benchmark moves equally
// large pieces of the file's bytes into a flat buffer. Both report their rate from the same byte
// total, so the two can be compared directly.
constexpr int kGameObjectCount = 2000;

struct Fixture
{
    Fixture()
    {
        InitializePlayerRuntime();
        RegisterAllClasses();
        Object::RegisterClassesAndBuildTables();
        Object::InitializeAllClasses();
        {
            // The builder and its transforms end with this block; only the finished bytes go on to
            // the reader.
            DataFolderBuilder builder;
            std::vector<Transform*> transforms;
            for (int i = 0; i < kGameObjectCount; ++i)
            {
                // The parent index is always below i, so the parent already exists: objects 1 to 4
                // go under 0, and 5 to 8 under 1.
                Transform* parent = i == 0 ? nullptr : transforms[size_t((i - 1) / 4)];
                Transform* t = AddSceneGameObject(builder, "level0", ("Object " + std::to_string(i)).c_str(), parent);
                t->SetLocalPosition(Vector3f(float(i), 1, 2));
                transforms.push_back(t);
            }
            builder.BuildFile("level0", bytes);
        }
        file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0);
        // The objects that every iteration reads into, one per entry.
        for (const SerializedObjectInfo& info : file.GetObjects())
        {
            // Filled in table order, since the read loop pairs entry i with object i.
            objects.push_back(Object::Produce(info.classID, 0, kMemBaseObject, kCreateObjectDefault));
            objectBytes += size_t(info.byteSize);
        }
    }
    // Declared before the file that is read from it, and so destroyed after it.
    ByteVector bytes;
    SerializedFile file;
    std::vector<Object*> objects;
    size_t objectBytes = 0;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ReadSceneObjects(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const SerializedObjectTable& entries = fixture.file.GetObjects();
    for (auto _ : state)
    {
        // Reading into existing objects keeps their creation out of the timing.
        for (size_t i = 0; i < entries.size(); ++i)
            fixture.file.ReadObject(entries[i].localIdentifier, 0, kCreateObjectDefault, false, nullptr, fixture.objects[i]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.objectBytes));
    // Must match the function name of the other benchmark, under which BENCHMARK registers it.
    NameBaseline(state, "BM_MemcpySceneBytes");
}
BENCHMARK(BM_ReadSceneObjects);

void BM_MemcpySceneBytes(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const SerializedObjectTable& entries = fixture.file.GetObjects();
    // Counts back from the end of the file: with 500,000 bytes in all and 400,000 of objects,
    // copying starts at 100,000. From there the pieces are laid end to end by size alone.
    const size_t dataStart = fixture.bytes.size() - fixture.objectBytes;
    std::vector<uint8_t> destination(fixture.objectBytes);
    for (auto _ : state)
    {
        // One copy per object, as the reader makes one read per object.
        size_t offset = 0;
        for (const SerializedObjectInfo& info : entries)
        {
            std::memcpy(destination.data() + offset, fixture.bytes.data() + dataStart + offset, size_t(info.byteSize));
            offset += size_t(info.byteSize);
        }
        // Makes the compiler assume the memory is read, so the copies are not dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.objectBytes));
}
BENCHMARK(BM_MemcpySceneBytes);
}

BENCHMARK_MAIN();
