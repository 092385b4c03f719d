/*
 * Defines the block interface through which a CachedWriter reaches its destination, and a version
 * of it backed by a byte vector. The writer locks one block, fills the memory between the returned
 * pointers, unlocks it before locking another, and at the end passes the total size to
 * CompleteWriting.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "Runtime/Transfer/ByteVector.h"

// Storage behind a CachedWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(size_t size) = 0;
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
};

// Writes into a byte vector, grown 256 bytes at a time.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheWriter(ByteVector& data) : m_Data(&data) {}

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data->size(); }

private:
    // Not owned: the vector must outlive this object.
    ByteVector* m_Data;
};
