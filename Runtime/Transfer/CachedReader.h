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
    ~CachedReader()
    {
        if (m_HasBlock)
            UnlockBlock();
    }

    void InitRead(CacheReaderBase& storage, size_t position, size_t size);
    // Every object of a storage in memory starts the same way, in line: its
    // one block at once, which ends where the range or the storage ends.
    void InitRead(const CachedReadSource& source, size_t position, size_t size)
    {
        if (m_HasBlock || source.memory == nullptr || position > source.length)
        {
            InitReadFromStorage(source, position, size);
            return;
        }
        m_Cacher = source.storage;
        m_Memory = source.memory;
        m_CacheSize = source.blockSize;
        m_FileLength = source.length;
        m_CacheShift = source.blockShift;
        m_Hold = nullptr;
        m_RangeStart = position;
        m_RangeEnd = position > SIZE_MAX - size ? SIZE_MAX : position + size;
        m_OutOfBounds = false;
        m_ActiveResourceImage = nullptr;
        // The reader never writes through these pointers.
        uint8_t* begin = const_cast<uint8_t*>(m_Memory);
        m_Block = 0;
        m_BlockStart = 0;
        m_HasBlock = true;
        m_CacheStart = begin;
        m_BlockEnd = begin + m_FileLength;
        m_CacheEnd = begin + (m_RangeEnd < m_FileLength ? m_RangeEnd : m_FileLength);
        m_Cache = begin + position;
    }
    // The absolute position reached; releases the block (to the source's
    // hold, when it has one that is free to take it). A read of a storage in
    // memory that stayed in bounds ends in line.
    size_t EndRead()
    {
        if (m_Memory != nullptr && m_HasBlock && !m_Borrowed)
        {
            const size_t position = size_t(m_Cache - m_CacheStart) + m_BlockStart;
            if (m_OutOfBounds || (position <= m_FileLength && position <= m_RangeEnd && position >= m_RangeStart))
            {
                m_HasBlock = false;
                m_Cache = m_CacheStart = m_CacheEnd = s_NoBlock;
                return position;
            }
        }
        return EndReadChecked();
    }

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
    // Reads of any size; whole blocks go straight to the storage. A read
    // inside the held block is a copy, in line.
    void ReadDirect(void* destination, size_t size)
    {
        if (size_t(m_CacheEnd - m_Cache) >= size)
        {
            if (size != 0)
            {
                std::memcpy(destination, m_Cache, size);
                m_Cache += size;
            }
            return;
        }
        ReadDirectAcrossBlocks(destination, size);
    }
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
    // Where a reader with no block stands: nothing lies between its ends.
    static uint8_t s_NoBlock[4];

    void InitReadFromStorage(const CachedReadSource& source, size_t position, size_t size);
    size_t EndReadChecked();
    void ReadDirectAcrossBlocks(void* destination, size_t size);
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
