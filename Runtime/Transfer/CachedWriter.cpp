/*
 * Copies values into the locked block of a CacheWriterBase and moves to the next block when one is
 * full. InitWrite must come first, as it picks the storage and locks block 0; writes then advance
 * the cursor, and CompleteWriting unlocks the block and passes the position reached as the size.
 * The destructor only unlocks.
 */
#include "Runtime/Transfer/CachedWriter.h"
#include <algorithm>
#include "Runtime/Transfer/CacheWriterBase.h"

CachedWriter::~CachedWriter()
{
    UnlockBlock();
}

void CachedWriter::LockBlock(size_t block)
{
    m_Storage->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    m_Block = block;
    m_HasBlock = true;
}

void CachedWriter::UnlockBlock()
{
    if (!m_HasBlock)
        return;
    m_Storage->UnlockCacheBlock(m_Block);
    m_HasBlock = false;
}

void CachedWriter::InitWrite(CacheWriterBase& storage)
{
    UnlockBlock();
    m_Storage = &storage;
    m_CacheSize = storage.GetCacheSize();
    LockBlock(0);
    m_Cache = m_CacheStart;
}

size_t CachedWriter::GetPosition() const
{
    if (!m_HasBlock)
        return 0;
    return size_t(m_Cache - m_CacheStart) + m_Block * m_CacheSize;
}

void CachedWriter::SetPosition(size_t position)
{
    size_t block = position / m_CacheSize;
    if (!m_HasBlock || block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cache = m_CacheStart + (position - block * m_CacheSize);
}

void CachedWriter::WriteAcrossBlocks(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size != 0)
    {
        size_t piece = std::min(size, size_t(m_CacheEnd - m_Cache));
        if (piece == 0)
        {
            // At the end of a full block the position already names the next one: 256 bytes into
            // block 0 gives position 256, so SetPosition locks block 1.
            SetPosition(GetPosition());
            piece = std::min(size, size_t(m_CacheEnd - m_Cache));
            if (piece == 0)
                return;
        }
        std::memcpy(m_Cache, in, piece);
        m_Cache += piece;
        in += piece;
        size -= piece;
    }
}

void CachedWriter::Write(const void* source, size_t size)
{
    if (size == 0)
        return;
    if (size_t(m_CacheEnd - m_Cache) > size)
    {
        std::memcpy(m_Cache, source, size);
        m_Cache += size;
        return;
    }
    WriteAcrossBlocks(source, size);
}

void CachedWriter::Align()
{
    // Unsigned arithmetic on the absolute position: no sign wrap-around.
    size_t padding = (4 - (GetPosition() & 3)) & 3;
    // At position 13 the padding is (4 - 1) & 3 = 3, ending at 16; at 16 the outer mask turns 4
    // into 0.
    const uint8_t zero = 0;
    for (size_t i = 0; i < padding; ++i)
        Write(zero);
}

bool CachedWriter::CompleteWriting()
{
    // Taken before the unlock, because GetPosition returns 0 once no block is held.
    size_t position = GetPosition();
    UnlockBlock();
    return m_Storage->CompleteWriting(position);
}
