/*
 * Opens a serialized file from disk, from memory blocks or from a supplied storage, and answers
 * lookups in its object table. The ways of opening meet in InitializeReadFromStorage, which takes
 * over the storage and calls ReadHeader. That checks the fixed header, locates the metadata block
 * and passes a copy of it to ReadMetadata, which fills the object and external tables. Lookups by
 * local identifier then go through FindIndex, a binary search over the object table. When the
 * metadata is rejected, both tables are left empty.
 */
#include "Runtime/Serialize/SerializedFile.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/TransferFlags.h"

namespace
{
uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t SwapBytes16(uint16_t v)
{
    // The operands are promoted to int, so the cast has to drop the high bits: 0x1234 gives
    // 0x123412 and then 0x3412.
    return uint16_t((v >> 8) | (v << 8));
}

uint32_t ReadBigEndian32(const uint8_t* p)
{
    // Built from single bytes, so the result does not depend on the byte order or alignment of the
    // host: 00 00 00 09 gives 9.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Reads the metadata block; every read is bounded by the block's end, and
// once a read fails all further reads fail.
class MetadataCursor
{
public:
    // The cursor does not own the block, which must outlive it.
    MetadataCursor(const uint8_t* data, size_t size, bool swap) : m_Cursor(data), m_End(data + size), m_Swap(swap) {}

    size_t BytesLeft() const { return size_t(m_End - m_Cursor); }
    bool Failed() const { return m_Failed; }

    bool Read32(uint32_t& value)
    {
        if (!Take(&value, 4))
            return false;
        if (m_Swap)
            value = SwapBytes32(value);
        return true;
    }
    bool ReadInt32(int32_t& value)
    {
        uint32_t raw = 0;
        bool ok = Read32(raw);
        value = int32_t(raw);
        return ok;
    }
    bool ReadInt16(int16_t& value)
    {
        uint16_t raw = 0;
        if (!Take(&raw, 2))
            return false;
        value = int16_t(m_Swap ? SwapBytes16(raw) : raw);
        return true;
    }
    // Bytes up to a zero byte or the end of the block; the cursor then steps
    // over the zero byte.
    bool ReadString(std::string& value)
    {
        if (m_Failed)
            return false;
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(m_Cursor, 0, BytesLeft()));
        // A missing zero byte is not a failure: the string then runs to the end of the block. With
        // no bytes left the result is an empty string and true.
        const uint8_t* stop = zero != nullptr ? zero : m_End;
        value.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = zero != nullptr ? zero + 1 : m_End;
        return true;
    }

private:
    bool Take(void* destination, size_t size)
    {
        // Comparing with the bytes left avoids forming a pointer beyond the block. The destination
        // is zeroed on failure, so a caller that checks Failed() only after several reads holds
        // zeros and not uninitialised values.
        if (m_Failed || BytesLeft() < size)
        {
            m_Failed = true;
            std::memset(destination, 0, size);
            return false;
        }
        std::memcpy(destination, m_Cursor, size);
        m_Cursor += size;
        return true;
    }

    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};

bool IsExpectedEngineVersion(const std::string& version)
{
    size_t lineFeed = version.find('\n');
    // When the version has a line feed, only the text after it decides: it must be exactly "1",
    // whatever stands before.
    if (lineFeed != std::string::npos)
        return version.compare(lineFeed + 1, std::string::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}

int NormalizeClassID(int id)
{
    return id == kOldPrefabClassID ? kPrefabClassID : id;
}
}

bool IsValidExternalPathName(const std::string& pathName)
{
    if (!pathName.empty() && pathName[0] == '/')
        return false;
    size_t start = 0;
    // Each pass tests one component between slashes, so "a/../b" is refused while "a/..b" passes.
    // The <= lets the empty component after a trailing slash have its pass; an empty path is
    // accepted.
    while (start <= pathName.size())
    {
        size_t slash = pathName.find('/', start);
        size_t end = slash == std::string::npos ? pathName.size() : slash;
        if (end - start == 2 && pathName.compare(start, 2, "..") == 0)
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile()
{
    // The hold can keep a block of the storage locked, so it is released while the storage still
    // exists.
    m_BlockHold.Release();
    TEVLO_DELETE(m_Storage, kMemFile);
    ReleaseResourceImages(m_ResourceImages);
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t blockSize,
    size_t blockCount, uint32_t options, uint32_t baseOffset)
{
    // Stored before the file is opened, so the destructor releases the images even when opening
    // fails.
    m_ResourceImages = resourceImages;
    FileCacherRead* file = TEVLO_NEW(FileCacherRead, kMemFile)(path.c_str(), blockSize, blockCount);
    if (!file->IsOpen())
    {
        TEVLO_DELETE(file, kMemFile);
        return false;
    }
    return InitializeReadFromStorage(file, options, baseOffset);
}

bool SerializedFile::InitializeReadFromMemoryBlocks(uint8_t** blocks, size_t length, uint32_t baseOffset, uint32_t options)
{
    m_MemoryStream = true;
    CacheReaderBase* storage = TEVLO_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, length, kMemoryBlockStreamBlockSize);
    return InitializeReadFromStorage(storage, options, baseOffset);
}

bool SerializedFile::InitializeReadFromStorage(CacheReaderBase* storage, uint32_t options, uint32_t baseOffset)
{
    // Ownership of the new storage starts here, also when reading the header fails later. The hold
    // refers to the old storage and has to let go before that is deleted.
    m_BlockHold.Release();
    TEVLO_DELETE(m_Storage, kMemFile);
    m_Storage = storage;
    m_ReadSource = storage != nullptr ? CachedReadSource::Of(*storage) : CachedReadSource();
    // Objects read one after the other mostly start in the block the last
    // one ended in: it stays locked between them.
    if (m_ReadSource.memory == nullptr)
        m_ReadSource.hold = &m_BlockHold;
    // Base offset and options must be set before ReadHeader, which uses the first to find the
    // header and, through ReadMetadata, the second to decide on the version check.
    m_BaseOffset = baseOffset;
    m_Options = options | kSerializedFileTransfer;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    // All sizes and offsets are compared in 64 bits: none of the sums below
    // can wrap.
    const uint64_t base = m_BaseOffset;
    const uint64_t length = m_Storage->GetFileLength();
    // The length is tested first because the subtraction after it would wrap for a file shorter
    // than the header.
    if (length < kSerializedFileHeaderSize || base > length - kSerializedFileHeaderSize)
        return false;

    uint8_t raw[kSerializedFileHeaderSize];
    m_Storage->DirectRead(raw, size_t(base), sizeof(raw));
    SerializedFileHeader header;
    // The header fields are big-endian whatever byte order the metadata uses.
    header.metadataSize = ReadBigEndian32(raw + 0);
    header.fileSize = ReadBigEndian32(raw + 4);
    header.version = ReadBigEndian32(raw + 8);
    header.dataOffset = ReadBigEndian32(raw + 12);
    header.endianess = raw[16];

    if (header.metadataSize == kSerializedFileNoMetadata || header.version == 1 || header.version > kSerializedFileVersion)
        return false;

    uint64_t metadataStart;
    uint64_t metadataSize;
    int64_t dataOffset;
    int64_t dataEnd;
    uint8_t endianess;
    // Before version 9 the metadata stands at the end of the file, led by its endianness byte.
    // With base 0, file size 1000 and metadata size 200, that byte is at 800, the metadata fills
    // 801 to 999, and object data must end by 800. Object starts count from the start of the file.
    if (header.version < 9)
    {
        if (header.metadataSize == 0 || base + header.fileSize > length || header.metadataSize > header.fileSize)
            return false;
        uint64_t start = uint64_t(header.fileSize) - header.metadataSize;
        m_Storage->DirectRead(&endianess, size_t(base + start), 1);
        metadataStart = base + start + 1;
        metadataSize = header.metadataSize - 1;
        dataOffset = 0;
        dataEnd = int64_t(start);
    }
    else
    {
        if (base + header.fileSize > length || header.dataOffset > header.fileSize)
            return false;
        // The metadata must lie inside the file the header describes.
        if (uint64_t(kSerializedFileHeaderSize) + header.metadataSize > header.fileSize)
            return false;
        // From version 9 the metadata follows the header directly and object starts count from
        // dataOffset: with 4096, a start of 64 means 4160.
        endianess = header.endianess;
        metadataStart = base + kSerializedFileHeaderSize;
        metadataSize = header.metadataSize;
        dataOffset = header.dataOffset;
        dataEnd = header.fileSize;
    }
    if (endianess > 1)
        return false;
    if (endianess == 1)
    {
        // Object data of big-endian files is never read, so opening one would
        // only produce default objects.
        ErrorString("Failed to read file '" + m_Storage->GetPathName() + "' because it is a big-endian serialized file, which this platform cannot load.");
        return false;
    }
    m_BigEndian = false;

    uint8_t* metadata = static_cast<uint8_t*>(TEVLO_MALLOC(kMemSerialization, metadataSize == 0 ? 1 : size_t(metadataSize)));
    m_Storage->DirectRead(metadata, size_t(metadataStart), size_t(metadataSize));
    bool ok = ReadMetadata(metadata, size_t(metadataSize), header.version, dataOffset, dataEnd);
    // Freed before the result is looked at, so both outcomes release it. The tables hold copies of
    // the strings and do not point into this block.
    TEVLO_FREE(kMemSerialization, metadata);
    if (!ok)
    {
        ErrorString("Failed to read file '" + m_Storage->GetPathName() + "' because it is corrupted.");
        m_Objects.clear();
        m_Externals.clear();
        return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(const uint8_t* data, size_t size, uint32_t version, int64_t dataOffset, int64_t dataEnd)
{
    MetadataCursor cursor(data, size, m_BigEndian);

    // Fields are read strictly in file order, and the version decides which are present, so
    // skipping one would shift all that follow.
    if (version >= 7)
        cursor.ReadString(m_EngineVersion);
    if (version >= 8)
    {
        int32_t platform = 0;
        if (!cursor.ReadInt32(platform))
            return false;
        // Stored before the comparison, so the platform can still be queried after a mismatch.
        m_TargetPlatform = platform;
        if (platform != kSerializedTargetPlatform)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%d\n", platform);
            ErrorString(std::string("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                                    "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                                    "File's Build target is: ") + text);
            return false;
        }
    }

    int32_t typeTreeWord = 0;
    if (!cursor.ReadInt32(typeTreeWord))
        return false;
    if (typeTreeWord != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    int32_t longIdentifiers = 0;
    if (version >= 7 && !cursor.ReadInt32(longIdentifiers))
        return false;

    int32_t objectCount = 0;
    if (!cursor.ReadInt32(objectCount) || objectCount < 0)
        return false;
    const size_t entrySize = (longIdentifiers != 0 ? 8 : 4) + 3 * 4 + 2 * 2;
    // Bounds the count before memory is reserved for it. An entry takes 20 bytes, or 24 with long
    // identifiers, so 1000 bytes left allow at most 50 short entries.
    if (size_t(objectCount) > cursor.BytesLeft() / entrySize)
        return false;
    m_Objects.clear();
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        SerializedObjectInfo info;
        if (longIdentifiers != 0)
        {
            uint32_t first = 0;
            uint32_t second = 0;
            cursor.Read32(first);
            cursor.Read32(second);
            // Only the low 32 bits of a long identifier are kept; in little-endian data they are
            // the first word.
            info.localIdentifier = int32_t(m_BigEndian ? second : first);
        }
        else
            cursor.ReadInt32(info.localIdentifier);
        int32_t start = 0;
        cursor.ReadInt32(start);
        cursor.ReadInt32(info.byteSize);
        cursor.ReadInt32(info.typeID);
        cursor.ReadInt16(info.classID);
        cursor.ReadInt16(info.isDestroyed);
        // A failed read makes the later ones fail too, so one test covers the whole entry.
        if (cursor.Failed())
            return false;
        info.typeID = NormalizeClassID(info.typeID);
        info.classID = int16_t(NormalizeClassID(info.classID));

        int64_t absoluteStart = dataOffset + int64_t(start);
        // Start and end are compared in 64 bits, so large values cannot wrap past the test; an
        // object may end exactly at dataEnd. The position does not include m_BaseOffset, and it
        // must fit the int32 byteStart.
        if (absoluteStart < 0 || info.byteSize < 0 || absoluteStart + info.byteSize > dataEnd || absoluteStart > INT32_MAX)
            return false;
        info.byteStart = int32_t(absoluteStart);
        m_Objects.push_back(info);
    }

    // The engine version matters only for a file that has objects, carries no type trees and is
    // not marked as a builtin resources file.
    if (typeTreeWord == 0 && !m_Objects.empty() && (m_Options & kIsBuiltinResourcesFile) == 0 &&
        !IsExpectedEngineVersion(m_EngineVersion))
    {
        ErrorString("Invalid serialized file version. File: \"" + m_Storage->GetPathName() + "\". Expected version: " +
            kSerializedFileEngineVersion + ". Actual version: " + m_EngineVersion + ".");
        return false;
    }

    int32_t externalCount = 0;
    if (!cursor.ReadInt32(externalCount) || externalCount < 0)
        return false;
    const size_t minimumExternalSize = (version > 5 ? 1 : 0) + (version >= 5 ? 16 + 4 : 0) + 1;
    // Bounds the count before the resize. From version 6 an entry needs at least 1 + 20 + 1 = 22
    // bytes, so 220 bytes left allow at most 10; version 5 needs 21 and older ones 1.
    if (size_t(externalCount) > cursor.BytesLeft() / minimumExternalSize)
        return false;
    m_Externals.clear();
    m_Externals.resize(size_t(externalCount));
    for (SerializedFileIdentifier& external : m_Externals)
    {
        std::string ignored;
        // The value is not used, but it has to be read to bring the cursor to the GUID.
        if (version > 5)
            cursor.ReadString(ignored);
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                cursor.Read32(word);
            cursor.ReadInt32(external.type);
        }
        cursor.ReadString(external.pathName);
        if (cursor.Failed())
            return false;
        if (!IsValidExternalPathName(external.pathName))
        {
            ErrorString("The file '" + m_Storage->GetPathName() + "' refers to the external file '" + external.pathName +
                "', which is not a relative path inside the data folder.");
            return false;
        }
    }

    if (version > 4)
    {
        std::string ignored;
        cursor.ReadString(ignored);
    }
    return !cursor.Failed();
}

int32_t SerializedFile::FindIndex(int32_t localIdentifier) const
{
    // The binary search needs m_Objects in ascending order of local identifier. ReadMetadata keeps
    // the order of the file, and MarkObjectDestroyed inserts at the sorted place.
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
        [](const SerializedObjectInfo& info, int32_t id) { return info.localIdentifier < id; });
    if (found == m_Objects.end() || found->localIdentifier != localIdentifier)
        return -1;
    return int32_t(found - m_Objects.begin());
}

const SerializedObjectInfo* SerializedFile::FindObject(int32_t localIdentifier) const
{
    int32_t index = FindIndex(localIdentifier);
    // The pointer leads into the vector, so an insertion by MarkObjectDestroyed or a new opening
    // can invalidate it.
    return index >= 0 ? &m_Objects[size_t(index)] : nullptr;
}

int SerializedFile::GetClassIDOfObject(int32_t localIdentifier) const
{
    const SerializedObjectInfo* info = FindObject(localIdentifier);
    // A destroyed entry still reports its class; -1 means there is no entry at all.
    return info != nullptr ? info->classID : -1;
}

bool SerializedFile::IsAvailable(int32_t localIdentifier) const
{
    const SerializedObjectInfo* info = FindObject(localIdentifier);
    return info != nullptr && info->isDestroyed == 0;
}

bool SerializedFile::MarkObjectDestroyed(int32_t localIdentifier)
{
    m_IsDirty = true;
    int32_t index = FindIndex(localIdentifier);
    if (index >= 0)
    {
        m_Objects[size_t(index)].isDestroyed = 1;
        return true;
    }
    // An unknown identifier gets an entry of its own, so the destruction is remembered; false
    // tells the caller it was not in the table. With entries 1, 4 and 9, identifier 6 goes in
    // before 9 and keeps the order FindIndex relies on.
    SerializedObjectInfo info;
    info.localIdentifier = localIdentifier;
    info.isDestroyed = 1;
    auto position = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
        [](const SerializedObjectInfo& entry, int32_t id) { return entry.localIdentifier < id; });
    m_Objects.insert(position, info);
    return false;
}

void SerializedFile::AddExternalRef(const std::string& pathName)
{
    SerializedFileIdentifier external;
    external.pathName = pathName;
    // Appending leaves the positions of the earlier externals unchanged. A path added twice gets
    // two entries.
    m_Externals.push_back(external);
}
