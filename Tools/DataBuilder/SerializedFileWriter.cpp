/*
 * Lays out one serialized file in memory: a header, a metadata block with the object table and the
 * external references, and the object bytes. Both public builders run the same Build, one keeping
 * the bytes and the other keeping the section offsets. Build sorts the objects and fixes their
 * aligned starts first, because the metadata stores those starts. From version 9 the metadata
 * precedes the data; below it the data comes first and the metadata ends the file. Header numbers
 * are big-endian and metadata numbers little-endian, whatever the layout's byte-order byte says.
 */
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Runtime/Core/FileUtilities.h"
#include <algorithm>
#include <cstring>

namespace
{
void PutBytes(ByteVector& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void PutLittle32(ByteVector& out, uint32_t value)
{
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    PutBytes(out, bytes, 4);
}

void PutLittle16(ByteVector& out, uint16_t value)
{
    uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    PutBytes(out, bytes, 2);
}

void PutBig32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// The terminator is written too, so "ab" takes three bytes and an empty text takes one. There is
// no length prefix, so a null inside the text would end it early for a reader that stops there.
void PutString(ByteVector& out, const std::string& text)
{
    PutBytes(out, text.c_str(), text.size() + 1);
}

// Rounds up to a multiple, which need not be a power of two: 13 with alignment 4 gives (13 + 3) /
// 4 * 4 = 16. Alignments 0 and 1 leave the value alone, which also keeps the division from meeting
// zero.
size_t AlignUp(size_t value, size_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

// The result points into the caller's vector, which must stay alive and unresized while the
// pointers are in use. The sort is stable, so objects with equal identifiers keep their input
// order and the output is repeatable.
std::vector<const SerializedFileWriterObject*> SortedObjects(const std::vector<SerializedFileWriterObject>& objects)
{
    std::vector<const SerializedFileWriterObject*> sorted;
    for (const SerializedFileWriterObject& object : objects)
        sorted.push_back(&object);
    std::stable_sort(sorted.begin(), sorted.end(), [](const SerializedFileWriterObject* a, const SerializedFileWriterObject* b) {
        return a->localIdentifier < b->localIdentifier;
    });
    return sorted;
}

// Object starts relative to the data, each aligned.
std::vector<size_t> LayOutObjects(const std::vector<const SerializedFileWriterObject*>& sorted, size_t alignment, size_t& dataSize)
{
    std::vector<size_t> starts;
    size_t at = 0;
    for (const SerializedFileWriterObject* object : sorted)
    {
        // With alignment 4, objects of 5 and 3 bytes start at 0 and 8, and the data size is 11:
        // gaps go before an object and never after the last one. An empty object takes no room, so
        // the next one can share its start.
        at = AlignUp(at, alignment);
        starts.push_back(at);
        at += object->data.size();
    }
    dataSize = at;
    return starts;
}

// Metadata proper (without the byte-order byte of files below version 9).
void BuildMetadata(const std::vector<const SerializedFileWriterObject*>& sorted, const std::vector<size_t>& starts,
    const std::vector<SerializedFileIdentifier>& externals, const SerializedFileWriterLayout& layout, size_t startBias,
    ByteVector& out, SerializedFileSections& sections, size_t sectionBase)
{
    const uint32_t version = layout.version;
    if (version >= 7)
        PutString(out, layout.engineVersion);
    if (version >= 8)
        PutLittle32(out, uint32_t(layout.targetPlatform));
    PutLittle32(out, uint32_t(layout.typeTreeWord));
    if (version >= 7)
        PutLittle32(out, layout.longIdentifiers ? 1u : 0u);
    // `out` holds only the metadata, so sectionBase, the file position of its first byte here,
    // turns the offsets into file offsets.
    sections.objectCountOffset = sectionBase + out.size();
    PutLittle32(out, uint32_t(sorted.size()));
    sections.firstObjectEntryOffset = sectionBase + out.size();
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const SerializedFileWriterObject& object = *sorted[i];
        PutLittle32(out, uint32_t(object.localIdentifier));
        // The identifier is written low word first, so a zero word after it widens it to 64 bits.
        if (layout.longIdentifiers)
            PutLittle32(out, 0);
        // The bias is 0 where starts count from the data section, and the data's file offset where
        // they count from the start of the file.
        PutLittle32(out, uint32_t(starts[i] + startBias));
        PutLittle32(out, uint32_t(object.data.size()));
        PutLittle32(out, uint32_t(object.typeID));
        PutLittle16(out, uint16_t(object.classID));
        PutLittle16(out, uint16_t(object.isDestroyed));
    }
    sections.externalCountOffset = sectionBase + out.size();
    PutLittle32(out, uint32_t(externals.size()));
    for (const SerializedFileIdentifier& external : externals)
    {
        // The record grew in steps: below version 5 it is the path alone, version 5 puts the guid
        // and type before it, and later versions put one more string ahead of those.
        if (version > 5)
            PutString(out, "");
        if (version >= 5)
        {
            for (uint32_t word : external.guid)
                PutLittle32(out, word);
            PutLittle32(out, uint32_t(external.type));
        }
        PutString(out, external.pathName);
    }
    if (version > 4)
        PutString(out, "");
}

void Build(const std::vector<SerializedFileWriterObject>& objects, const std::vector<SerializedFileIdentifier>& externals,
    const SerializedFileWriterLayout& layout, ByteVector& output, SerializedFileSections& sections)
{
    std::vector<const SerializedFileWriterObject*> sorted = SortedObjects(objects);
    size_t alignment = std::max<size_t>(layout.objectAlignment, 1);
    size_t dataSize = 0;
    std::vector<size_t> starts = LayOutObjects(sorted, alignment, dataSize);
    output.clear();

    if (layout.version >= 9)
    {
        // The metadata is built before anything is placed, because its size decides where the data
        // starts.
        ByteVector metadata;
        BuildMetadata(sorted, starts, externals, layout, 0, metadata, sections, kSerializedFileHeaderSize);
        sections.metadataStart = kSerializedFileHeaderSize;
        // Object starts are aligned only relative to the data, so the data itself must begin on a
        // multiple of the alignment for them to be aligned in the file. Small alignments are
        // raised to 16 here: with 4, the data still begins on a multiple of 16.
        size_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), std::max<size_t>(alignment, 16));
        size_t fileSize = dataOffset + dataSize;
        output.resize(dataOffset, 0);
        PutBig32(output.data() + 0, uint32_t(metadata.size()));
        PutBig32(output.data() + 4, uint32_t(fileSize));
        PutBig32(output.data() + 8, layout.version);
        PutBig32(output.data() + 12, uint32_t(dataOffset));
        output[16] = layout.endianess;
        std::memcpy(output.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
        // Growing the buffer fills it with zeros, so the gaps between objects have fixed contents.
        output.resize(fileSize, 0);
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // An empty vector may return a null pointer, which memcpy must not receive even for
            // zero bytes.
            if (!sorted[i]->data.empty())
                std::memcpy(output.data() + dataOffset + starts[i], sorted[i]->data.data(), sorted[i]->data.size());
        }
        sections.dataOffset = dataOffset;
        sections.fileSize = fileSize;
        return;
    }

    // Below version 9 the data follows the header and the metadata ends the
    // file; stored starts count from the file start.
    size_t dataOffset = AlignUp(kSerializedFileHeaderSize, alignment);
    size_t metadataStart = dataOffset + dataSize;
    ByteVector metadata;
    metadata.push_back(layout.endianess);
    // The byte-order byte pushed above comes before the metadata proper, hence the + 1 in the
    // section base. It does count in the metadata size stored in the header below.
    BuildMetadata(sorted, starts, externals, layout, dataOffset, metadata, sections, metadataStart + 1);
    size_t fileSize = metadataStart + metadata.size();
    output.resize(fileSize, 0);
    PutBig32(output.data() + 0, uint32_t(metadata.size()));
    PutBig32(output.data() + 4, uint32_t(fileSize));
    PutBig32(output.data() + 8, layout.version);
    PutBig32(output.data() + 12, 0);
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        if (!sorted[i]->data.empty())
            std::memcpy(output.data() + dataOffset + starts[i], sorted[i]->data.data(), sorted[i]->data.size());
    }
    std::memcpy(output.data() + metadataStart, metadata.data(), metadata.size());
    sections.metadataStart = metadataStart;
    sections.dataOffset = dataOffset;
    sections.fileSize = fileSize;
}
}

void BuildSerializedFileBytes(const std::vector<SerializedFileWriterObject>& objects,
    const std::vector<SerializedFileIdentifier>& externals, const SerializedFileWriterLayout& layout, ByteVector& output)
{
    SerializedFileSections sections;
    Build(objects, externals, layout, output, sections);
}

// Runs the full build and drops the bytes, so the offsets follow the same code as the written
// file. They fit a file only when objects, externals and layout are the same as those it was built
// from.
SerializedFileSections DescribeSerializedFileSections(const std::vector<SerializedFileWriterObject>& objects,
    const std::vector<SerializedFileIdentifier>& externals, const SerializedFileWriterLayout& layout)
{
    SerializedFileSections sections;
    ByteVector scratch;
    Build(objects, externals, layout, scratch, sections);
    return sections;
}

bool WriteBytesToFile(const std::string& path, const ByteVector& bytes)
{
    return WriteWholeFile(bytes.data(), bytes.size(), path);
}
