/*
 * Moves a read cursor through a storage that is either one memory area or a series of blocks
 * locked one at a time. InitRead fixes the range and places the cursor, the inline reads of the
 * header advance it, and the slower functions here take over at a block end or a bound. A range
 * violation empties the visible part of the block, so later reads yield zeros until the next
 * InitRead. EndRead gives the block back or passes its lock to a hold that successive readers
 * share.
 */
#include "Runtime/Transfer/CachedReader.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Transfer/CacheReaderBase.h"

uint8_t CachedReader::s_NoBlock[4] = {};

namespace
{
// Clamps instead of wrapping: 16 + SIZE_MAX would wrap to 15, a small end that could pass the
// range test.
size_t SaturatingAdd(size_t a, size_t b)
{
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}
}

CachedReadSource CachedReadSource::Of(CacheReaderBase& storage)
{
    CachedReadSource source;
    source.storage = &storage;
    source.memory = storage.GetContiguousMemory();
    source.blockSize = storage.GetCacheSize();
    source.length = storage.GetFileLength();
    // A power of two has a single bit set: 256 & 255 is 0, so the shift is 8, while 768 & 767 is
    // 512 and gives -1. Zero is ruled out first because the builtin's result is undefined for it.
    source.blockShift = source.blockSize != 0 && (source.blockSize & (source.blockSize - 1)) == 0 ? __builtin_ctzll(source.blockSize) : -1;
    return source;
}

void CachedReadBlockHold::Release()
{
    if (m_Storage == nullptr)
        return;
    m_Storage->UnlockCacheBlock(m_Block);
    m_Storage = nullptr;
    m_Begin = m_End = nullptr;
}

void CachedReader::LockBlock(size_t block)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    if (m_Memory != nullptr)
    {
        // The reader never writes through these pointers.
        block = 0;
        begin = const_cast<uint8_t*>(m_Memory);
        end = begin + m_FileLength;
    }
    else if (m_Hold != nullptr && m_Hold->m_Storage == m_Cacher && m_Hold->m_Block == block)
    {
        begin = m_Hold->m_Begin;
        end = m_Hold->m_End;
        // Borrowing takes no lock of its own; the count keeps EndReadChecked from releasing the
        // hold while this reader uses it.
        m_Borrowed = true;
        ++m_Hold->m_Borrowers;
    }
    else
        m_Cacher->LockCacheBlock(block, &begin, &end);
    AdoptBlock(block, begin, end);
}

void CachedReader::AdoptBlock(size_t block, uint8_t* begin, uint8_t* end)
{
    // The unclipped end is kept because a hold that takes this block over may lend it to a reader
    // with another range.
    m_BlockEnd = end;
    m_Block = block;
    m_BlockStart = block * m_CacheSize;
    m_HasBlock = true;
    m_CacheStart = begin;
    // The fast path tests only the block end, so the end never lies past the
    // range: a read beyond the range always takes the checked path.
    size_t blockStart = m_BlockStart;
    size_t length = size_t(end - begin);
    // With 256-byte blocks and a range ending at 300, block 1 starts at 256 and shows 44 bytes;
    // block 2 starts at 512, past the range, and shows none.
    if (m_RangeEnd <= blockStart)
        length = 0;
    else if (m_RangeEnd - blockStart < length)
        length = m_RangeEnd - blockStart;
    m_CacheEnd = begin + length;
}

void CachedReader::UnlockBlock()
{
    if (!m_HasBlock)
        return;
    if (m_Borrowed)
    {
        --m_Hold->m_Borrowers;
        m_Borrowed = false;
    }
    else if (m_Memory == nullptr)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_HasBlock = false;
}

void CachedReader::InitRead(CacheReaderBase& storage, size_t position, size_t size)
{
    InitRead(CachedReadSource::Of(storage), position, size);
}

void CachedReader::InitReadFromStorage(const CachedReadSource& source, size_t position, size_t size)
{
    // Must come before the fields change: the old block is given back through the old storage,
    // block number and hold.
    UnlockBlock();
    m_Cacher = source.storage;
    m_Memory = source.memory;
    m_CacheSize = source.blockSize;
    m_FileLength = source.length;
    m_CacheShift = source.blockShift;
    m_Hold = source.memory == nullptr ? source.hold : nullptr;
    m_RangeStart = position;
    m_RangeEnd = SaturatingAdd(position, size);
    m_OutOfBounds = false;
    m_ActiveResourceImage = nullptr;
    // A position past the storage's end does not qualify, so that SetPosition below reports it.
    if (m_Memory != nullptr && position <= m_FileLength)
    {
        // Every object of a storage in memory starts here: its one block at
        // once, which ends where the range or the storage ends.
        uint8_t* begin = const_cast<uint8_t*>(m_Memory);
        m_Block = 0;
        m_BlockStart = 0;
        m_HasBlock = true;
        m_CacheStart = begin;
        m_BlockEnd = begin + m_FileLength;
        m_CacheEnd = begin + std::min(m_FileLength, m_RangeEnd);
        m_Cache = begin + position;
        return;
    }
    m_Cache = m_CacheStart = m_CacheEnd = s_NoBlock;
    SetPosition(position);
}

size_t CachedReader::EndReadChecked()
{
    size_t position = GetPosition();
    CheckReadRange(position, 0);
    // Only a block this reader locked itself can be handed over, and only to a hold nobody
    // borrows, since Release unlocks the older block.
    if (m_HasBlock && !m_Borrowed && m_Hold != nullptr && m_Memory == nullptr && m_Hold->m_Borrowers == 0)
    {
        // The next object most likely starts in the block this one ended in:
        // the hold keeps it locked in place of its older block.
        m_Hold->Release();
        m_Hold->m_Storage = m_Cacher;
        m_Hold->m_Block = m_Block;
        // The whole block, not only its part inside this reader's range.
        m_Hold->m_Begin = m_CacheStart;
        m_Hold->m_End = m_BlockEnd;
        // The hold now owns the lock, so UnlockBlock below must find nothing to do.
        m_HasBlock = false;
    }
    UnlockBlock();
    m_Cache = m_CacheStart = m_CacheEnd = s_NoBlock;
    return position;
}

size_t CachedReader::GetBytesLeft() const
{
    size_t position = GetPosition();
    size_t end = std::min(m_RangeEnd, m_Cacher != nullptr ? m_FileLength : 0);
    return position < end ? end - position : 0;
}

bool CachedReader::CheckReadRange(size_t position, size_t size)
{
    // After one failure every check fails without a further report, until InitRead clears the
    // flag.
    if (m_OutOfBounds)
        return false;
    size_t end = SaturatingAdd(position, size);
    if (end <= m_FileLength && end <= m_RangeEnd && position >= m_RangeStart)
        return true;
    ReportOutOfRange(position, end);
    return false;
}

void CachedReader::ReportOutOfRange(size_t position, size_t end)
{
    size_t fileLength = m_FileLength;
    std::string path;
    char text[64];
    // Each broken bound gets its own message, so a read that ends past both the storage and the
    // range logs two.
    auto report = [&](const char* relation, size_t limit) {
        if (path.empty())
            path = m_Cacher->GetPathName();
        std::snprintf(text, sizeof(text), "%zu %s %zu]", end, relation, limit);
        ErrorString("The file '" + path + "' is corrupted! Remove it and launch tevlo again!\n[Position out of bounds! " + text);
        m_OutOfBounds = true;
        // From now on every read takes the checked path and yields zeros: a
        // small read must not pick up the bytes a larger one was refused.
        m_CacheEnd = m_Cache;
    };
    if (end > fileLength)
        report(">", fileLength);
    if (end > m_RangeEnd)
        report(">", m_RangeEnd);
    if (position < m_RangeStart)
        report("<", m_RangeStart);
}

// Does no bounds check itself: callers pass positions that CheckReadRange has already accepted.
void CachedReader::MoveTo(size_t position)
{
    if (m_Memory != nullptr)
    {
        // One block holds the whole storage (its end included).
        if (!m_HasBlock)
            LockBlock(0);
        m_Cache = m_CacheStart + position;
        return;
    }
    // Inside the block already held (its end excluded): no division, no lock.
    if (m_HasBlock && position - m_BlockStart < m_CacheSize && position >= m_BlockStart)
    {
        m_Cache = m_CacheStart + (position - m_BlockStart);
        return;
    }
    // In 256-byte blocks position 700 lies in block 2, as 700 >> 8 is 2. Position 512 of a
    // 512-byte storage also gives 2, a block past the end, so the next test steps back to block 1
    // and the cursor lands on its end.
    size_t block = m_CacheShift >= 0 ? position >> m_CacheShift : position / m_CacheSize;
    // The end of a storage that fills its last block stays in that block.
    if (block != 0 && block * m_CacheSize == position && position >= m_FileLength)
        --block;
    if (!m_HasBlock || block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cache = m_CacheStart + (position - block * m_CacheSize);
}

void CachedReader::SetPosition(size_t position)
{
    if (!CheckReadRange(position, 0))
        return;
    MoveTo(position);
}

void CachedReader::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    // The whole size is checked before any byte is copied, so a refused read gives all zeros, not
    // a valid beginning followed by zeros.
    if (!CheckReadRange(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    while (size != 0)
    {
        // For 10 bytes at position 250 of 256-byte blocks, the first pass copies 6; the second
        // finds no bytes left, moves to position 256 in block 1 and copies the other 4.
        size_t piece = std::min(size, size_t(m_CacheEnd - m_Cache));
        if (piece == 0)
        {
            MoveTo(position);
            piece = std::min(size, size_t(m_CacheEnd - m_Cache));
            if (piece == 0)
            {
                // The storage handed out less than its length promised.
                std::memset(out, 0, size);
                return;
            }
        }
        std::memcpy(out, m_Cache, piece);
        m_Cache += piece;
        out += piece;
        size -= piece;
        position += piece;
    }
}

void CachedReader::ReadDirectAcrossBlocks(void* destination, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (!CheckReadRange(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // For 1000 bytes at position 200 with 256-byte blocks, 56 bytes are copied to reach the
    // boundary at 256, DirectRead fetches three whole blocks (768 bytes), and the last 176 are
    // copied from the block at 1024.
    size_t offsetInBlock = position % m_CacheSize;
    if (offsetInBlock != 0)
    {
        size_t piece = std::min(size, m_CacheSize - offsetInBlock);
        ReadAcrossBlocks(out, piece);
        out += piece;
        size -= piece;
        position += piece;
    }
    size_t wholeBlocks = size / m_CacheSize * m_CacheSize;
    if (wholeBlocks != 0)
    {
        m_Cacher->DirectRead(out, position, wholeBlocks);
        out += wholeBlocks;
        size -= wholeBlocks;
        position += wholeBlocks;
        // DirectRead does not move this reader's cursor; without this step the remaining bytes
        // would be read from the old position.
        MoveTo(position);
    }
    if (size != 0)
        ReadAcrossBlocks(out, size);
}

void CachedReader::Skip(size_t size)
{
    if (size_t(m_CacheEnd - m_Cache) >= size)
        m_Cache += size;
    else
        SetPosition(SaturatingAdd(GetPosition(), size));
}

const uint8_t* CachedReader::GetResourceImageData(size_t offset, size_t size)
{
    if (m_ActiveResourceImage == nullptr)
    {
        ErrorString("Resource image for '" + m_Cacher->GetPathName() + "' couldn't be loaded!");
        return nullptr;
    }
    if (m_ActiveResourceImage->GetData() == nullptr || !m_ActiveResourceImage->ContainsRange(offset, size))
    {
        ErrorString("The file '" + m_ActiveResourceImage->GetPath() + "' is corrupted! Remove it and launch tevlo again!\n[Resource data out of bounds!]");
        return nullptr;
    }
    // Points into the image itself, not to a copy, so it is valid only as long as the image's
    // data.
    return m_ActiveResourceImage->GetData() + offset;
}

bool CachedReader::GetStreamedResourceLocation(size_t offset, size_t size, StreamedResourceLocation& location)
{
    if (m_ActiveResourceImage == nullptr)
    {
        ErrorString("Resource image for '" + m_Cacher->GetPathName() + "' couldn't be loaded!");
        return false;
    }
    // Unlike GetResourceImageData, this accepts an image whose GetData is null, because it hands
    // out only a path, an offset and a size.
    if (!m_ActiveResourceImage->ContainsRange(offset, size))
    {
        ErrorString("The file '" + m_ActiveResourceImage->GetPath() + "' is corrupted! Remove it and launch tevlo again!\n[Resource data out of bounds!]");
        return false;
    }
    location.offset = offset;
    location.size = size;
    location.path = m_ActiveResourceImage->GetPath();
    return true;
}
