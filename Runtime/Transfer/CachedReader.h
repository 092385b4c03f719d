#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Transfer/ResourceImage.h"

class CacheReaderBase;

// The block that a storage read block by block keeps locked between the
// objects read from it, so that the read of each object that starts in it
// asks the storage for nothing: readers borrow it, and the one that ends in
// another block hands its lock over when nobody borrows the held one.
// Whoever reads objects from the storage one after the other owns one (a
// serialized file does) and releases it before the storage goes away.
class CachedReadBlockHold
{
public:
    CachedReadBlockHold() = default;
    CachedReadBlockHold(const CachedReadBlockHold&) = delete;
    CachedReadBlockHold& operator=(const CachedReadBlockHold&) = delete;
    ~CachedReadBlockHold() { Release(); }

    // Unlocks the held block; nothing may borrow it then.
    void Release();
    bool IsHeld() const { return m_Storage != nullptr; }
    size_t GetBlock() const { return m_Block; }

private:
    friend class CachedReader;
    CacheReaderBase* m_Storage = nullptr;
    size_t m_Block = 0;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    int m_Borrowers = 0;
};

// What a reader asks of its storage, asked once per storage rather than once
// per object read from it: the answers stay the same while it is read.
struct CachedReadSource
{
    CacheReaderBase* storage = nullptr;
    // The whole storage in one memory area, or null when it comes in blocks.
    const uint8_t* memory = nullptr;
    size_t blockSize = 0;
    size_t length = 0;
    // log2 of blockSize when that is a power of two, else -1.
    int blockShift = -1;
    // Null, or the hold of a storage read block by block.
    CachedReadBlockHold* hold = nullptr;

    static CachedReadSource Of(CacheReaderBase& storage);
};

// Moves a cursor through one locked block of its storage. Primitive reads are
// a bounds test and a copy; only a read crossing the block end calls out.
// Reads outside [range start, range end) are reported once and read as zeros.
class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    ~CachedReader();

    void InitRead(CacheReaderBase& storage, size_t position, size_t size);
    void InitRead(const CachedReadSource& source, size_t position, size_t size);
    // The absolute position reached; releases the block (to the source's
    // hold, when it has one that is free to take it).
    size_t EndRead();

    template<class T>
    void Read(T& data)
    {
        if (size_t(m_CacheEnd - m_Cache) >= sizeof(T))
        {
            std::memcpy(&data, m_Cache, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            ReadAcrossBlocks(&data, sizeof(T));
    }
    // One byte; any non-zero byte is true.
    void ReadBool(bool& value)
    {
        uint8_t byte = 0;
        Read(byte);
        value = byte != 0;
    }
    void ReadAcrossBlocks(void* destination, size_t size);
    // Reads of any size; whole blocks go straight to the storage.
    void ReadDirect(void* destination, size_t size);
    void Skip(size_t size);
    void Align()
    {
        const size_t position = size_t(m_Cache - m_CacheStart) + m_BlockStart;
        const size_t padding = (4 - (position & 3)) & 3;
        if (size_t(m_CacheEnd - m_Cache) >= padding)
            m_Cache += padding;
        else
            Skip(padding);
    }

    size_t GetPosition() const
    {
        if (!m_HasBlock)
            return m_RangeStart;
        return size_t(m_Cache - m_CacheStart) + m_BlockStart;
    }
    void SetPosition(size_t position);
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the position and the end of the range.
    size_t GetBytesLeft() const;
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Reports (once) and enters the out-of-bounds state unless [position,
    // position + size) lies inside the storage and the range; true when it does.
    bool CheckReadRange(size_t position, size_t size);
    // The same for `size` bytes at the current position: counts read from the
    // stream are checked with it before anything is allocated for them.
    bool CheckBytesLeft(size_t size) { return CheckReadRange(GetPosition(), size); }
    // True when `size` bytes, and at least one more, lie in the held block:
    // they then lie inside the storage and the range, without asking either.
    bool FitsInHeldBlock(size_t size) const { return size < size_t(m_CacheEnd - m_Cache); }

    CacheReaderBase* GetCacher() { return m_Cacher; }

    void SetResourceImages(const ResourceImageGroup& group) { m_ResourceImages = group; }
    bool HasResourceImage(ResourceImageGroupIndex index) const { return m_ResourceImages.images[index] != nullptr; }
    // Class transfers pick the image their bulk data lives in.
    void SetActiveResourceImage(ResourceImageGroupIndex index)
    {
        m_ActiveResourceImage = m_ResourceImages.images[index];
        m_ResourceImageMode = true;
    }
    void ClearActiveResourceImage()
    {
        m_ActiveResourceImage = nullptr;
        m_ResourceImageMode = false;
    }
    // Set by SetActiveResourceImage even when that image is missing, so array
    // readers still read (count, offset) pairs and report the missing image.
    bool IsInResourceImageMode() const { return m_ResourceImageMode; }
    // Data of the active image at offset; null (with an error) when no image
    // is active or the range does not lie inside it.
    const uint8_t* GetResourceImageData(size_t offset, size_t size);
    bool GetStreamedResourceLocation(size_t offset, size_t size, StreamedResourceLocation& location);

private:
    void LockBlock(size_t block);
    // Takes [begin, end) as the block held, its end no further than the range's.
    void AdoptBlock(size_t block, uint8_t* begin, uint8_t* end);
    void UnlockBlock();
    void MoveTo(size_t position);
    void ReportOutOfRange(size_t position, size_t end);

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    // The end of the block as the storage handed it out (m_CacheEnd stops at
    // the range's end).
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    // The storage's one memory area, which is then held as a single block
    // that no call locks or unlocks; null for storages read block by block.
    const uint8_t* m_Memory = nullptr;
    size_t m_Block = 0;
    size_t m_BlockStart = 0; // m_Block * m_CacheSize
    int m_CacheShift = -1;   // log2 of m_CacheSize when that is a power of two
    bool m_HasBlock = false;
    // The block held is m_Hold's, borrowed: the reader never unlocks it.
    bool m_Borrowed = false;
    CachedReadBlockHold* m_Hold = nullptr;
    // The storage's length, taken at InitRead: every storage has a fixed
    // length while it is read, and the bounds test runs on every object.
    size_t m_FileLength = 0;
    size_t m_CacheSize = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ActiveResourceImage = nullptr;
    bool m_ResourceImageMode = false;
    ResourceImageGroup m_ResourceImages;
};
