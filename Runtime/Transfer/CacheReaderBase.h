#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Transfer/ByteVector.h"

// Storage behind a CachedReader, handed out one block at a time.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies bytes bypassing the block cache. Bytes past the end of the storage
    // are never read: they come out as zeros.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // end = begin + min(block size, length - block x block size); a block past
    // the end of the storage is empty.
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Start of the whole storage when it is one memory area, else null.
    virtual const uint8_t* GetAddressOfMemory();
    // The whole storage when it lies in one memory area that stays put while
    // it is read, else null: readers then read it in place, block bounds and
    // locks aside. Unlike GetAddressOfMemory, asking is never an error.
    virtual const uint8_t* GetContiguousMemory() const = 0;
};

// A file read through at most `maxBlocks` cached blocks.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, size_t blockSize, size_t maxBlocks);
    ~FileCacherRead() override;

    bool IsOpen() const { return m_File >= 0; }
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }
    // Only the cached blocks are in memory.
    const uint8_t* GetContiguousMemory() const override { return nullptr; }

private:
    struct Block
    {
        uint8_t* data = nullptr;
        int lockCount = 0;
        uint64_t stamp = 0;
    };
    void EvictOneUnlocked();
    size_t ReadFromFile(void* destination, size_t position, size_t size);

    std::string m_Path;
    int m_File = -1;
    size_t m_FileSize = 0;
    size_t m_BlockSize;
    size_t m_MaxBlocks;
    uint64_t m_LockStamp = 0;
    std::map<size_t, Block> m_Blocks;
};

// Blocks already in memory (downloaded archives): `blocks[i]` holds block i.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }
    // The blocks lie wherever they were downloaded to.
    const uint8_t* GetContiguousMemory() const override { return nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};

// A byte vector read in 256-byte blocks. The vector must outlive the reader.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheReader(const ByteVector& data) : m_Data(data.data()), m_Length(data.size()) {}
    MemoryCacheReader(const uint8_t* data, size_t length) : m_Data(data), m_Length(length) {}

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() override { return m_Data; }
    const uint8_t* GetContiguousMemory() const override { return m_Data; }

private:
    const uint8_t* m_Data;
    size_t m_Length;
    int m_LockCount = 0;
};
