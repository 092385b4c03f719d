#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

// Appends at a cursor inside one locked block of its storage; a write that
// crosses the block end moves on to the next block.
class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;
    ~CachedWriter();

    void InitWrite(CacheWriterBase& storage);

    template<class T>
    void Write(const T& data)
    {
        if (size_t(m_CacheEnd - m_Cache) >= sizeof(T))
        {
            std::memcpy(m_Cache, &data, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            WriteAcrossBlocks(&data, sizeof(T));
    }
    void WriteBool(bool value) { Write(uint8_t(value ? 1 : 0)); }
    void WriteAcrossBlocks(const void* source, size_t size);
    // Writes of any size.
    void Write(const void* source, size_t size);
    // Zero bytes up to the next multiple of 4 of the absolute position.
    void Align();

    size_t GetPosition() const;
    void SetPosition(size_t position);
    // Releases the block and gives the storage its final size.
    bool CompleteWriting();
    CacheWriterBase* GetCacheWriter() { return m_Storage; }

private:
    void LockBlock(size_t block);
    void UnlockBlock();

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    size_t m_Block = 0;
    bool m_HasBlock = false;
    size_t m_CacheSize = 0;
    CacheWriterBase* m_Storage = nullptr;
};
