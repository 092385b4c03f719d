#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/CachedReader.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

class CacheReaderBase;
class Object;

using SerializedObjectTable = std::vector<SerializedObjectInfo, StlAllocatorWithLabel<SerializedObjectInfo, kMemSerialization>>;
using SerializedExternalList = std::vector<SerializedFileIdentifier, StlAllocatorWithLabel<SerializedFileIdentifier, kMemSerialization>>;

// One open scene or asset file: header and metadata are read when it is
// opened, objects one at a time on request, each through a read transfer over
// exactly its own byte range.
class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // The resource images become the file's: they are released with it.
    bool InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t blockSize,
        size_t blockCount, uint32_t options, uint32_t baseOffset = 0);
    bool InitializeReadFromMemoryBlocks(uint8_t** blocks, size_t length, uint32_t baseOffset, uint32_t options);
    // Over any storage; the file takes ownership (allocate it with
    // TEVLO_NEW(..., kMemFile)).
    bool InitializeReadFromStorage(CacheReaderBase* storage, uint32_t options, uint32_t baseOffset = 0);

    // Produces (unless `object` is given) and reads the object of that local
    // identifier. A missing or destroyed entry leaves `object` untouched.
    void ReadObject(int32_t localIdentifier, int32_t instanceID, int creationMode, bool persistent,
        bool* didChangeLayout, Object*& object);

    int GetClassIDOfObject(int32_t localIdentifier) const;
    // Entries that are not destroyed and whose class has a factory.
    void GetAllFileIDs(std::vector<int32_t>& output) const;
    bool IsAvailable(int32_t localIdentifier) const;
    bool MarkObjectDestroyed(int32_t localIdentifier);
    void AddExternalRef(const std::string& pathName);

    const SerializedObjectInfo* FindObject(int32_t localIdentifier) const;
    const SerializedObjectTable& GetObjects() const { return m_Objects; }
    const SerializedExternalList& GetExternalRefs() const { return m_Externals; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsDirty() const { return m_IsDirty; }
    bool IsMemoryStream() const { return m_MemoryStream; }
    CacheReaderBase* GetStorage() { return m_Storage; }
    // The storage as every object's reader sees it.
    const CachedReadSource& GetReadSource() const { return m_ReadSource; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    bool ReadHeader();
    bool ReadMetadata(const uint8_t* data, size_t size, uint32_t version, int64_t dataOffset, int64_t dataEnd);
    int32_t FindIndex(int32_t localIdentifier) const;

    uint32_t m_BaseOffset = 0;
    SerializedObjectTable m_Objects;
    bool m_BigEndian = false;
    bool m_IsDirty = false;
    bool m_MemoryStream = false;
    uint32_t m_Options = 0;
    int m_TargetPlatform = -2;
    SerializedExternalList m_Externals;
    std::string m_EngineVersion;
    CacheReaderBase* m_Storage = nullptr;
    CachedReadBlockHold m_BlockHold;
    CachedReadSource m_ReadSource;
    ResourceImageGroup m_ResourceImages;
};

// True when an external path read from a file names something inside the
// data folder: relative, no ".." component.
bool IsValidExternalPathName(const std::string& pathName);
