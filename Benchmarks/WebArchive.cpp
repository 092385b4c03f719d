// Streamed web archives: decoding a 32 MiB archive through the memory reader
// beside liblzma's own decoder of the same stream, the stored reader's copy
// beside a memcpy of the same bytes, and the CRC check beside zlib's crc32
// over the same files.
#include <lzma.h>
#include <zlib.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Network/FileStream.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"

namespace
{
using namespace webarchive_fixtures;

constexpr size_t kDataSize = 32u << 20;
constexpr size_t kChunk = 131072; // what the web stream hands its reader

// Data that compresses about as well as serialized levels do: runs of
// structure between stretches of noise.
struct Archive
{
    std::string data;
    std::string lzma;
    std::vector<ArchiveFile> files;
    uint32_t crc = 0;
};

// Built on first use and then shared read-only, so the engine and its baselines work on identical
// bytes.
const Archive& GetArchive()
{
    static const Archive archive = [] {
        Archive a;
        // The fixed start gives the same archive on each run. It must not be 0, because the shifts
        // and XORs below would then yield 0 for ever.
        uint32_t state = 12345;
        for (int i = 0; i < 32; ++i)
        {
            // Each file is 1 MiB less 64 bytes, which leaves 2,048 bytes of the 32 MiB for what
            // BuildData adds around the contents. Throughput is therefore counted from data.size()
            // and not from kDataSize.
            std::string bytes(kDataSize / 32 - 64, '\0');
            for (size_t j = 0; j < bytes.size(); ++j)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Of every three 64-byte stretches the first is noise and the other two are a
                // pattern: bytes 0 to 63 are random, 64 to 191 regular, 192 to 255 random again.
                // The pattern repeats every 64 bytes and is shifted by the file number; in file 2,
                // byte 64 is (448 + 2) & 0x3F = 2.
                bytes[j] = (j / 64) % 3 == 0 ? char(state >> 24) : char((j * 7 + i) & 0x3F);
            }
            a.files.push_back({"file" + std::to_string(i), bytes});
        }
        a.data = BuildData(a.files);
        a.lzma = CompressLzma(a.data, 1u << 23, 1);
        // The checksum is carried from file to file in order and covers the file contents alone,
        // without the rest of the archive.
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const ArchiveFile& file : a.files)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size()));
        a.crc = uint32_t(crc);
        return a;
    }();
    return archive;
}

// The last piece may be shorter than kChunk, and an empty section feeds nothing.
void FeedInChunks(FileStream& reader, const std::string& section)
{
    for (size_t at = 0; at < section.size(); at += kChunk)
        reader.ProcessData(reinterpret_cast<const uint8_t*>(section.data()) + at, std::min(kChunk, section.size() - at));
}

void DecodeEngine(benchmark::State& state)
{
    NameBaseline(state, "Decode/liblzma", 1.3);
    const Archive& archive = GetArchive();
    for (auto _ : state)
    {
        // Each pass needs a new reader, since a reader takes in one stream from its start. Its
        // setup and teardown are part of the time measured.
        CompressedFileStreamMemory reader;
        FeedInChunks(reader, archive.lzma);
        if (reader.GetProcessedSize() != archive.data.size() || reader.HasError())
            state.SkipWithError("the archive did not decode");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}

void DecodeBaseline(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    std::vector<uint8_t> out(kWebArchiveOutputBufferSize);
    for (auto _ : state)
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
        {
            state.SkipWithError("no decoder");
            break;
        }
        size_t produced = 0;
        lzma_ret result = LZMA_OK;
        for (size_t at = 0; at < archive.lzma.size() && result == LZMA_OK; at += kChunk)
        {
            stream.next_in = reinterpret_cast<const uint8_t*>(archive.lzma.data()) + at;
            stream.avail_in = std::min(kChunk, archive.lzma.size() - at);
            // The decoder can stop with input left over when the output buffer is full. The buffer
            // is then offered again from its start, so earlier output is overwritten and just its
            // length is added to produced.
            while (stream.avail_in > 0 && result == LZMA_OK)
            {
                stream.next_out = out.data();
                stream.avail_out = out.size();
                result = lzma_code(&stream, LZMA_RUN);
                produced += out.size() - stream.avail_out;
                benchmark::DoNotOptimize(out.data());
            }
        }
        lzma_end(&stream);
        // The end of the stream and a decoding error both leave the loops through result, so the
        // total size is what tells a complete decode from a broken one.
        if (produced != archive.data.size())
            state.SkipWithError("liblzma did not decode the archive");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}

void CopyEngine(benchmark::State& state)
{
    NameBaseline(state, "Copy/memcpy");
    const Archive& archive = GetArchive();
    for (auto _ : state)
    {
        UncompressedFileStream reader;
        reader.SetExpectedSize(archive.data.size());
        FeedInChunks(reader, archive.data);
        benchmark::DoNotOptimize(reader.GetProcessedSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}

void CopyBaseline(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    // One destination for every pass: the reader's blocks come from the
    // engine allocator, which hands back the pages of the pass before.
    std::unique_ptr<uint8_t[]> destination(new uint8_t[archive.data.size()]);
    // Writing the buffer once maps its pages before timing starts, so the first pass does not pay
    // for page faults.
    std::memset(destination.get(), 0, archive.data.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < archive.data.size(); at += kChunk)
            std::memcpy(destination.get() + at, archive.data.data() + at, std::min(kChunk, archive.data.size() - at));
        benchmark::DoNotOptimize(destination.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}

void CRCEngine(benchmark::State& state)
{
    NameBaseline(state, "CRC/zlib");
    const Archive& archive = GetArchive();
    // The reader is filled once, outside the loop. The order matters: the directory can be parsed
    // only after the data has arrived, and the expected CRC must be set before CheckCRC compares
    // against it.
    UncompressedFileStream reader;
    reader.SetExpectedSize(archive.data.size());
    FeedInChunks(reader, archive.data);
    reader.ParseDirectoryFromFirstBlock(false);
    reader.SetRequestedCRC(archive.crc);
    for (auto _ : state)
    {
        reader.CheckCRC();
        if (reader.HasError())
            state.SkipWithError("the CRC did not match");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}

void CRCBaseline(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    for (auto _ : state)
    {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const ArchiveFile& file : archive.files)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.data.size()));
}
} // namespace

// The names given here replace the function names, and the strings passed to NameBaseline must
// match them exactly.
BENCHMARK(DecodeEngine)->Name("Decode/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeBaseline)->Name("Decode/liblzma")->Unit(benchmark::kMillisecond);
BENCHMARK(CopyEngine)->Name("Copy/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(CopyBaseline)->Name("Copy/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(CRCEngine)->Name("CRC/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(CRCBaseline)->Name("CRC/zlib")->Unit(benchmark::kMillisecond);

// A hand-written main takes the place of the library's macro because the player runtime has to be
// up before the first benchmark and shut down after the last.
int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownPlayerRuntime();
    return 0;
}
