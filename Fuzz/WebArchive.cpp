// A streamed web archive is outside input: its header, its directory and its
// LZMA data go through the header parser and the memory readers in deliveries
// of any size. Nothing may crash or read outside a buffer; every listed file
// lies inside the decoded data and is read whole; the readers give back all
// they allocated.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Network/FileStream.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Network/WebStreamHeader.h"

namespace
{
ByteVector g_Seeds[2];

// Decoding stops here: a few bytes of LZMA can stand for hundreds of
// megabytes, which would only measure the decoder's speed.
constexpr uint64_t kDecodeLimit = 8u << 20;

ByteVector MakeSeed(bool compressed)
{
    using namespace webarchive_fixtures;
    const std::string data = BuildData({{"a", std::string(300, 'a')}, {"dir/b", "bbbb"}, {"c", std::string(70000, 'c')}});
    HeaderSpec spec;
    spec.compressed = compressed;
    spec.levelsNeeded = 1;
    spec.levelEnds = {400, uint32_t(data.size())};
    const std::string archive = BuildArchive(spec, data);
    return ByteVector(archive.begin(), archive.end());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    g_Seeds[0] = MakeSeed(false);
    g_Seeds[1] = MakeSeed(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Byte 0: the delivery size; byte 1: which seed; the rest as FuzzBytesOverSeed.
    const size_t split = size_t(data[0]) * 97 + 1;
    const ByteVector bytes = FuzzBytesOverSeed(data + 2, size - 2, g_Seeds[data[1] & 1]);
    const uint8_t* begin = bytes.data();
    const uint8_t* end = begin + bytes.size();

    // The parser sees every prefix a download would show it.
    WebStreamHeader header;
    int result = kWebStreamHeaderNeedsMore;
    for (size_t at = std::min(split, bytes.size()); result == kWebStreamHeaderNeedsMore; at = std::min(at + split, bytes.size()))
    {
        result = ParseWebStreamHeader(header, begin, begin + at);
        if (at == bytes.size())
            break;
    }
    if (result != kWebStreamHeaderComplete || GetWebStreamHeaderSizeError(header) != nullptr)
        return 0;
    if (header.levels.size() > (bytes.size() / 8) + 1 || header.headerSize > bytes.size())
        abort();

    const uint64_t before = GetWebArchiveMemoryInUse();
    {
        std::unique_ptr<FileStream> reader;
        if (header.compressed)
            reader = std::make_unique<CompressedFileStreamMemory>();
        else
        {
            auto stored = std::make_unique<UncompressedFileStream>();
            stored->SetExpectedSize(GetStoredDataSize(header));
            reader = std::move(stored);
        }
        const uint8_t* at = begin + header.headerSize;
        bool first = true;
        while (at < end && !reader->HasError() && reader->GetProcessedSize() < kDecodeLimit)
        {
            // The web stream hands over whole buffers at first.
            const size_t n = std::min<size_t>(size_t(end - at), first ? std::max<size_t>(split, 13) : split);
            reader->ProcessData(at, n);
            at += n;
            first = false;
            reader->ParseDirectoryFromFirstBlock(true);
        }
        if (reader->GetProcessedSize() <= reader->GetExpectedSize())
            reader->Finish();
        else
            reader->Abort();
        uint64_t sum = 0;
        for (const FileStreamEntry& entry : reader->CopyFiles())
        {
            if (entry.offset > entry.end || entry.end > reader->GetProcessedSize() || entry.end > reader->GetExpectedSize())
                abort();
            if (entry.blocks != nullptr)
                VisitWebArchiveBlocks(entry.blocks, entry.offset, entry.end, [&](const uint8_t* p, size_t n) {
                    for (size_t i = 0; i < n; i += 4096)
                        sum += p[i];
                    if (n > 0)
                        sum += p[n - 1];
                });
        }
        (void)sum;
    }
    if (GetWebArchiveMemoryInUse() != before)
        abort();
    return 0;
}
