#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Byte layout of serialized files. The header's integers are big-endian
// whatever the byte order of the rest of the file.
constexpr uint32_t kSerializedFileHeaderSize = 20;
constexpr uint32_t kSerializedFileVersion = 9;
constexpr uint32_t kSerializedFileNoMetadata = 0xFFFFFFFFu;
constexpr const char* kSerializedFileEngineVersion = "4.6.6f2";
// A stored class or type ID of 1012 stands for 1011.
constexpr int kOldPrefabClassID = 1012;
constexpr int kPrefabClassID = 1011;
// Block size and count of the file reader behind a serialized file.
constexpr size_t kSerializedFileBlockSize = 7168;
constexpr size_t kSerializedFileBlockCount = 2;
constexpr size_t kMemoryBlockStreamBlockSize = 102400;

struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianess = 0;
    uint8_t reserved[3] = {0, 0, 0};
};

// One entry of the object table, as kept in memory: byteStart is absolute
// (data offset + stored start).
struct SerializedObjectInfo
{
    int32_t localIdentifier = 0;
    int32_t byteStart = 0;
    int32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    int16_t isDestroyed = 0;
};

// One external file: the path by which the loader looks it up, relative to
// the data folder ("sharedassets0.assets", "library/tevlo default resources").
struct SerializedFileIdentifier
{
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
    std::string pathName;
};
