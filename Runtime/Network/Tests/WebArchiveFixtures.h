#pragma once
// Streamed archives built by the tests: the header, the directory and the
// files, stored or compressed with liblzma's own encoder (independent of the
// decoder under test).
#include <lzma.h>
#include <cstdint>
#include <string>
#include <vector>

namespace webarchive_fixtures
{
struct ArchiveFile
{
    std::string name;
    std::string bytes;
};

inline void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

// The uncompressed data: the directory, then every file in order. `ends`
// receives each file's end offset.
inline std::string BuildData(const std::vector<ArchiveFile>& files, std::vector<uint32_t>* ends = nullptr)
{
    size_t directorySize = 4;
    for (const ArchiveFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    std::string out;
    PutU32(out, uint32_t(files.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const ArchiveFile& file : files)
    {
        out += file.name;
        out.push_back('\0');
        PutU32(out, offset);
        PutU32(out, uint32_t(file.bytes.size()));
        offset += uint32_t(file.bytes.size());
        if (ends != nullptr)
            ends->push_back(offset);
    }
    for (const ArchiveFile& file : files)
        out += file.bytes;
    return out;
}

struct HeaderSpec
{
    bool compressed = false;
    uint32_t version = 3;
    uint32_t levelsNeeded = 0;
    std::vector<uint32_t> levelEnds;
    uint32_t extraHeaderBytes = 0;
    // Set from the data section unless given.
    bool overrideCompleteSize = false;
    uint32_t completeSize = 0;
    bool overrideHeaderSize = false;
    uint32_t headerSize = 0;
    bool overrideLevelCount = false;
    uint32_t levelCount = 0;
};

inline std::string BuildHeader(const HeaderSpec& spec, size_t dataSize)
{
    std::string body;
    body += spec.compressed ? std::string("TevloWeb\0", 9) : std::string("TevloRaw\0", 9);
    PutU32(body, spec.version);
    body += std::string("first\0second\0", 13);
    PutU32(body, 0x5EE5u);
    const size_t headerSizeAt = body.size();
    PutU32(body, 0);
    PutU32(body, spec.levelsNeeded);
    PutU32(body, spec.overrideLevelCount ? spec.levelCount : uint32_t(spec.levelEnds.size()));
    for (uint32_t end : spec.levelEnds)
    {
        PutU32(body, 7);
        PutU32(body, end);
    }
    const size_t completeAt = body.size();
    if (spec.version >= 2)
        PutU32(body, 0);
    if (spec.version >= 3)
        PutU32(body, 0xABCDu);
    body.append(spec.extraHeaderBytes, '\x55');
    const uint32_t headerSize = spec.overrideHeaderSize ? spec.headerSize : uint32_t(body.size());
    std::string patch;
    PutU32(patch, headerSize);
    body.replace(headerSizeAt, 4, patch);
    if (spec.version >= 2)
    {
        patch.clear();
        PutU32(patch, spec.overrideCompleteSize ? spec.completeSize : uint32_t(body.size() + dataSize));
        body.replace(completeAt, 4, patch);
    }
    return body;
}

// The LZMA stream as the archive carries it: 5 property bytes, the 8-byte
// uncompressed size, the compressed data (liblzma's encoder marks the size
// unknown; the real one is written in its place).
inline std::string CompressLzma(const std::string& data, uint32_t dictionarySize = 1u << 20, int preset = 1)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, uint32_t(preset));
    options.dict_size = dictionarySize;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    lzma_ret result;
    do
        result = lzma_code(&stream, LZMA_FINISH);
    while (result == LZMA_OK);
    const size_t written = out.size() - stream.avail_out;
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        return {};
    out.resize(written);
    uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
        out[5 + i] = char((size >> (8 * i)) & 0xFF);
    return out;
}

inline std::string BuildArchive(HeaderSpec spec, const std::string& data)
{
    const std::string section = spec.compressed ? CompressLzma(data) : data;
    return BuildHeader(spec, section.size()) + section;
}

// Three levels with two needed: each level one file of `perLevel` bytes.
inline std::vector<ArchiveFile> PatternFiles(size_t count, size_t perLevel)
{
    std::vector<ArchiveFile> files;
    for (size_t i = 0; i < count; ++i)
    {
        std::string bytes(perLevel, '\0');
        for (size_t j = 0; j < perLevel; ++j)
            bytes[j] = char((j * 31 + i * 7) & 0xFF);
        files.push_back({"level" + std::to_string(i), bytes});
    }
    return files;
}
} // namespace webarchive_fixtures
