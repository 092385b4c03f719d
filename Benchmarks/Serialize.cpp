// Reading a serialized file of 10,000 small objects, beside a plain memcpy of
// the same bytes: the ratio of the two is the cost of the read transfers.
// Then the same objects read from the file on disk through the block cache,
// beside the read from memory: the cost of the blocks and their locks.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <cstring>
#include <string>
#include <vector>
#include <stdlib.h>
#include <unistd.h>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// A static fixture writes the objects once through BinaryWriteTransfer, packs them into one byte
// vector and opens those bytes twice: through a memory reader and as a temporary file on disk.
// Both read benchmarks pass their SerializedFile to the same loop, which walks the object table
// and reads each object from its own byte range. The memcpy benchmark copies the whole byte
// vector. The fixture is reached before the timed loops begin, so building it is not measured.
constexpr int kObjectCount = 10000;

// The fields of a small scene object: a name, a transform and a reference.
struct SmallObject
{
    std::string name;
    float position[3] = {1, 2, 3};
    float rotation[4] = {0, 0, 0, 1};
    int32_t layer = 0;
    bool active = true;
    int32_t reference = 0;
    // Writing and reading both run through this one template, so the field order here is the
    // stored layout. A field added or moved changes both directions together.
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        for (float& f : position)
            transfer.Transfer(f, "x");
        for (float& f : rotation)
            transfer.Transfer(f, "x");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(active, "m_IsActive");
        // The bool before this may leave the stream at an odd offset, so the reader has to skip
        // the same padding the writer put in before the reference.
        transfer.Align();
        transfer.TransferPPtrID(reference);
    }
};

struct Fixture
{
    Fixture()
    {
        InitializePlayerRuntime();
        std::vector<SerializedFileWriterObject> objects(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            SmallObject object;
            object.name = "Object " + std::to_string(i);
            // Layers repeat in 0..31 while references keep growing: object 33 gets layer 1,
            // reference 66 and local identifier 34.
            object.layer = i % 32;
            object.reference = i * 2;
            SerializedFileWriterObject& entry = objects[size_t(i)];
            entry.localIdentifier = i + 1;
            entry.classID = 1;
            entry.typeID = 1;
            MemoryCacheWriter storage(entry.data);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().InitWrite(storage);
            object.Transfer(transfer);
            // Has to come while storage is still alive, since both are locals of this pass of the
            // loop. The finished bytes stay behind in entry.data.
            transfer.GetCachedWriter().CompleteWriting();
        }
        BuildSerializedFileBytes(objects, {}, SerializedFileWriterLayout(), bytes);
        file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0);
        // mkstemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tevlo-serialize-bench-XXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0)
        {
            path = pattern;
            bool written = ::write(descriptor, bytes.data(), bytes.size()) == ssize_t(bytes.size());
            ::close(descriptor);
            // A short write counts as a failure, like a file that does not open. The empty path is
            // what tells BM_ReadSerializedObjectsFromFile to skip.
            if (!written || !onDisk.InitializeRead(path, ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0))
                path.clear();
        }
    }
    ~Fixture()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
    // Declared before file, so it is destroyed after the SerializedFile that was opened on it.
    ByteVector bytes;
    SerializedFile file;
    std::string path;
    SerializedFile onDisk;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void ReadAllObjects(benchmark::State& state, SerializedFile& file)
{
    const CachedReadSource& source = file.GetReadSource();
    // One object serves every read, so the string can reuse its storage.
    SmallObject object;
    for (auto _ : state)
    {
        for (const SerializedObjectInfo& info : file.GetObjects())
        {
            BinaryReadTransfer transfer(file.GetOptions(), 0);
            transfer.GetCachedReader().InitRead(source, size_t(info.byteStart), size_t(info.byteSize));
            object.Transfer(transfer);
            transfer.GetCachedReader().EndRead();
        }
        benchmark::DoNotOptimize(object.layer);
    }
    // Counts the whole file, tables included, just as the memcpy does, so the two rates can be
    // divided directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetFixture().bytes.size()));
}

void BM_ReadSerializedObjects(benchmark::State& state)
{
    NameBaseline(state, "BM_MemcpySameBytes", 15);
    ReadAllObjects(state, GetFixture().file);
}
BENCHMARK(BM_ReadSerializedObjects);

void BM_ReadSerializedObjectsFromFile(benchmark::State& state)
{
    NameBaseline(state, "BM_ReadSerializedObjects");
    Fixture& fixture = GetFixture();
    if (fixture.path.empty())
    {
        state.SkipWithError("the file could not be written");
        // SkipWithError does not leave the function, so the return is needed to keep the loop off
        // the unopened file.
        return;
    }
    ReadAllObjects(state, fixture.onDisk);
}
BENCHMARK(BM_ReadSerializedObjectsFromFile);

void BM_MemcpySameBytes(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> destination(fixture.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), fixture.bytes.data(), fixture.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes);
}

BENCHMARK_MAIN();
