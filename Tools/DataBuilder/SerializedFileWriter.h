#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transfer/TransferFlags.h"

// One object's entry and its already-serialized bytes.
struct SerializedFileWriterObject
{
    int32_t localIdentifier = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    int16_t isDestroyed = 0;
    ByteVector data;
};

// What goes into the header and metadata. The defaults give the files this
// system reads; tests change single fields to build invalid files.
struct SerializedFileWriterLayout
{
    uint32_t version = kSerializedFileVersion;
    std::string engineVersion = kSerializedFileEngineVersion;
    int32_t targetPlatform = kSerializedTargetPlatform;
    int32_t typeTreeWord = 0;
    bool longIdentifiers = false;
    uint8_t endianess = 0;
    // Objects start at multiples of this inside the data.
    uint32_t objectAlignment = 4;
};

// Header, metadata and object data of one serialized file. Objects are
// written in ascending order of local identifier, each start aligned.
void BuildSerializedFileBytes(const std::vector<SerializedFileWriterObject>& objects,
    const std::vector<SerializedFileIdentifier>& externals, const SerializedFileWriterLayout& layout, ByteVector& output);

// Offsets inside the bytes that BuildSerializedFileBytes wrote, for tests that
// cut or patch a file at a section boundary.
struct SerializedFileSections
{
    size_t metadataStart = 0;
    size_t objectCountOffset = 0;
    size_t firstObjectEntryOffset = 0;
    size_t externalCountOffset = 0;
    size_t dataOffset = 0;
    size_t fileSize = 0;
};
SerializedFileSections DescribeSerializedFileSections(const std::vector<SerializedFileWriterObject>& objects,
    const std::vector<SerializedFileIdentifier>& externals, const SerializedFileWriterLayout& layout);

bool WriteBytesToFile(const std::string& path, const ByteVector& bytes);
