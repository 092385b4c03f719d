#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The header of a streamed web archive: the signature ("TevloWeb" for an
// LZMA-compressed data section, "TevloRaw" for a stored one), the format
// version and the levels whose data end at given offsets of the uncompressed
// data. Every integer is a big-endian u32; texts end with a zero byte.
struct WebStreamHeader
{
    uint32_t version = 0;
    std::string firstText;
    std::string secondText;
    uint32_t reserved = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0;
    uint32_t levelsNeeded = 0;
    // Per level: a value the engine does not read, and the end of the level's
    // data in the uncompressed data section.
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool complete = false;
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderNeedsMore = 1,
    kWebStreamHeaderNotArchive = 2,
};

// Parses the header from all bytes received so far, from the first one.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// The largest uncompressed data section an archive may announce.
constexpr uint64_t kWebArchiveMaxDataSize = 512ull << 20;

// A complete header whose sizes the readers cannot take: a stored archive
// without a usable complete size, or data past the cap. Null when the header
// is fine, else the text the stream fails with.
const char* GetWebStreamHeaderSizeError(const WebStreamHeader& header);
// The largest level end of the header: the data must reach it for every
// level to complete.
uint64_t GetLastLevelEnd(const WebStreamHeader& header);
// The uncompressed size of a stored archive's data (complete size minus
// header size); valid once GetWebStreamHeaderSizeError found no fault.
uint64_t GetStoredDataSize(const WebStreamHeader& header);
