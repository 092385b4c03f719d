/*
 * Serves stored bytes to a reader from a file, from separate memory blocks or from one memory
 * area. A caller locks a block by index, reads between the returned begin and end, and unlocks it
 * when done; DirectRead copies a range without using the block cache. The file storage loads
 * blocks on demand and frees the least recently locked one that nobody holds, while the memory
 * storages return pointers into data that already exists.
 */
#include "Runtime/Transfer/CacheReaderBase.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
// Begin and end of an empty block: a valid address with nothing behind it.
uint8_t s_EmptyBlock[4] = {};
}

const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

FileCacherRead::FileCacherRead(const char* path, size_t blockSize, size_t maxBlocks)
    : m_Path(path), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks < 1 ? 1 : maxBlocks)
{
    // A signal can interrupt the call before the file is opened, so EINTR means trying again, not
    // failure.
    do
        m_File = ::open(path, O_RDONLY | O_CLOEXEC);
    while (m_File < 0 && errno == EINTR);
    struct stat info;
    if (m_File < 0 || ::fstat(m_File, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (m_File >= 0)
            ::close(m_File);
        // The file size also stays 0, so later locks give empty blocks and direct reads give
        // zeros.
        m_File = -1;
        ErrorString(std::string("Could not open file ") + path + " for read");
        return;
    }
    m_FileSize = size_t(info.st_size);
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        TEVLO_FREE(kMemFile, entry.second.data);
    if (m_File >= 0)
        ::close(m_File);
}

size_t FileCacherRead::ReadFromFile(void* destination, size_t position, size_t size)
{
    size_t done = 0;
    while (m_File >= 0 && done < size)
    {
        // pread may return fewer bytes than asked: if 100 are wanted and 60 arrive, the next pass
        // asks for 40 at position + 60.
        ssize_t got = ::pread(m_File, static_cast<char*>(destination) + done, size - done, off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    // A file that shrank after opening reads as zeros, never as stale memory.
    std::memset(static_cast<char*>(destination) + done, 0, size - done);
    return done;
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // Subtracting avoids the overflow that position + size could hit. In a 1000-byte file, 20
    // bytes at 990 leave 10 < 20, so 10 are read and 10 zeroed.
    if (position > m_FileSize || m_FileSize - position < size)
    {
        AssertString("m_FileSize - position < size");
        size_t available = position < m_FileSize ? m_FileSize - position : 0;
        ReadFromFile(destination, position, available);
        std::memset(static_cast<char*>(destination) + available, 0, size - available);
        return;
    }
    ReadFromFile(destination, position, size);
}

void FileCacherRead::EvictOneUnlocked()
{
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        // A locked block is passed over because a caller still holds pointers into its data. The
        // lowest stamp marks the one locked longest ago.
        if (it->second.lockCount == 0 && (victim == m_Blocks.end() || it->second.stamp < victim->second.stamp))
            victim = it;
    }
    // With every block locked nothing is freed, and the cache may grow past m_MaxBlocks.
    if (victim == m_Blocks.end())
        return;
    TEVLO_FREE(kMemFile, victim->second.data);
    m_Blocks.erase(victim);
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    ++m_LockStamp;
    size_t start = block * m_BlockSize;
    // The last block can be short: with 4096-byte blocks, block 2 of a 10000-byte file holds 10000
    // - 8192 = 1808 bytes.
    size_t size = start < m_FileSize ? std::min(m_BlockSize, m_FileSize - start) : 0;
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
    {
        if (m_Blocks.size() >= m_MaxBlocks)
            EvictOneUnlocked();
        Block entry;
        entry.data = static_cast<uint8_t*>(TEVLO_MALLOC_ALIGNED(kMemFile, m_BlockSize, 16));
        ReadFromFile(entry.data, start, size);
        found = m_Blocks.emplace(block, entry).first;
    }
    // Locks nest, so each needs its own unlock before the block can be evicted.
    found->second.lockCount++;
    found->second.stamp = m_LockStamp;
    *begin = found->second.data;
    *end = found->second.data + size;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
        return;
    if (found->second.lockCount > 0)
        found->second.lockCount--;
    // Brings the cache back towards its limit after locks pushed it over. Within the limit, an
    // unlocked block stays cached for the next lock.
    if (found->second.lockCount == 0 && m_Blocks.size() > m_MaxBlocks)
        EvictOneUnlocked();
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    char* out = static_cast<char*>(destination);
    size_t available = (m_Blocks != nullptr && position < m_Length) ? std::min(size, m_Length - position) : 0;
    size_t done = 0;
    while (done < available)
    {
        size_t at = position + done;
        size_t block = at / m_BlockSize;
        size_t offset = at - block * m_BlockSize;
        // A copy stops at each block's end: with 100-byte blocks, position 250 is offset 50 of
        // block 2, so at most 50 bytes come from it.
        size_t piece = std::min(available - done, m_BlockSize - offset);
        std::memcpy(out + done, m_Blocks[block] + offset, piece);
        done += piece;
    }
    std::memset(out + done, 0, size - done);
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = block * m_BlockSize;
    if (m_Blocks == nullptr || start >= m_Length)
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    *begin = m_Blocks[block];
    *end = m_Blocks[block] + std::min(m_BlockSize, m_Length - start);
}

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    size_t available = position < m_Length ? std::min(size, m_Length - position) : 0;
    if (available != 0)
        std::memcpy(destination, m_Data + position, available);
    std::memset(static_cast<char*>(destination) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // Counted even when the block turns out empty, because UnlockCacheBlock decrements without
    // looking at the block.
    ++m_LockCount;
    size_t start = block * kBlockSize;
    if (m_Data == nullptr || start >= m_Length)
    {
        *begin = *end = s_EmptyBlock;
        return;
    }
    // The reader never writes through these pointers.
    *begin = const_cast<uint8_t*>(m_Data) + start;
    *end = *begin + std::min(kBlockSize, m_Length - start);
}
