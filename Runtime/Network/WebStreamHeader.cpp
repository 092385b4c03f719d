#include "Runtime/Network/WebStreamHeader.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Network/WWW.h"

namespace
{
// Reads stop at `end`; a failed read leaves the position where it was.
struct HeaderReader
{
    const uint8_t* at;
    const uint8_t* end;

    bool ReadU32(uint32_t& value)
    {
        if (end - at < 4)
            return false;
        value = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
        at += 4;
        return true;
    }
    bool ReadString(std::string& text)
    {
        const void* zero = std::memchr(at, 0, size_t(end - at));
        if (zero == nullptr)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(zero);
        text.assign(reinterpret_cast<const char*>(at), size_t(stop - at));
        at = stop + 1;
        return true;
    }
};
} // namespace

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    header.complete = false;
    if (begin == nullptr || end < begin)
        return kWebStreamHeaderNeedsMore;
    HeaderReader reader{begin, end};
    std::string signature;
    if (!reader.ReadString(signature))
        return kWebStreamHeaderNeedsMore;
    if (signature != "TevloWeb" && signature != "TevloRaw")
        return kWebStreamHeaderNotArchive;
    header.compressed = signature == "TevloWeb";
    if (!reader.ReadU32(header.version) || !reader.ReadString(header.firstText) || !reader.ReadString(header.secondText) ||
        !reader.ReadU32(header.reserved) || !reader.ReadU32(header.headerSize))
        return kWebStreamHeaderNeedsMore;
    if (uint64_t(end - begin) < header.headerSize)
        return kWebStreamHeaderNeedsMore;
    // The rest lies inside the header size, which says where the data begin:
    // a field that would run past it means this is no archive.
    const uint64_t consumed = uint64_t(reader.at - begin);
    if (consumed > header.headerSize)
        return kWebStreamHeaderNotArchive;
    reader.end = begin + header.headerSize;
    uint32_t levelCount = 0;
    if (!reader.ReadU32(header.levelsNeeded) || !reader.ReadU32(levelCount))
        return kWebStreamHeaderNotArchive;
    if (levelCount < header.levelsNeeded)
        return kWebStreamHeaderNotArchive;
    // Every level takes eight header bytes: a count the header cannot hold
    // is refused before anything is sized by it.
    if (levelCount > uint64_t(reader.end - reader.at) / 8)
        return kWebStreamHeaderNotArchive;
    header.levels.resize(levelCount);
    for (auto& level : header.levels)
        if (!reader.ReadU32(level.first) || !reader.ReadU32(level.second))
            return kWebStreamHeaderNotArchive;
    header.completeFileSize = 0;
    if (header.version >= 2)
    {
        if (!reader.ReadU32(header.completeFileSize))
            return kWebStreamHeaderNotArchive;
        uint32_t extra = 0;
        if (header.version >= 3 && !reader.ReadU32(extra))
            return kWebStreamHeaderNotArchive;
    }
    header.complete = true;
    return kWebStreamHeaderComplete;
}

const char* GetWebStreamHeaderSizeError(const WebStreamHeader& header)
{
    if (!header.complete)
        return kWWWArchiveHeaderError;
    if (header.compressed)
        return nullptr; // the LZMA header's size is checked by the reader
    // A stored archive's data size comes from the complete size, which a
    // version-1 header does not carry.
    if (header.version < 2 || header.completeFileSize < header.headerSize || header.completeFileSize == 0xFFFFFFFFu ||
        GetStoredDataSize(header) > kWebArchiveMaxDataSize)
        return kWWWArchiveHeaderError;
    return nullptr;
}

uint64_t GetStoredDataSize(const WebStreamHeader& header)
{
    return header.completeFileSize >= header.headerSize ? uint64_t(header.completeFileSize - header.headerSize) : 0;
}

uint64_t GetLastLevelEnd(const WebStreamHeader& header)
{
    uint64_t last = 0;
    for (const auto& level : header.levels)
        last = std::max<uint64_t>(last, level.second);
    return last;
}
