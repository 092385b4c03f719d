/*
 * Turns the bytes of a downloaded web archive into fixed-size memory blocks and a list of the
 * files inside them. ProcessData takes the input piece by piece, through an LZMA decoder or
 * directly, writes it to the blocks and then publishes the new processed size, which readers use
 * to know how far the blocks are filled. The directory at the front of the first block is parsed
 * into entries that point into the block table. Finish parses it once more over all the data and
 * then checks the CRC. Archive memory comes from one counted allocator, and the first error
 * recorded stops further processing.
 */
#include "Runtime/Network/FileStream.h"
#include <zlib.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <lzma/LzmaDec.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Network/WebStreamHeader.h"

namespace
{
// Every block carries its size in front, so that frees can be counted.
constexpr size_t kSizePrefix = 16;
std::atomic<uint64_t> g_MemoryInUse{0};
std::atomic<uint64_t> g_MemoryPeak{0};

// One dictionary buffer of the common size outlives the archives that use it.
Mutex g_SharedDictionaryLock;
void* g_SharedDictionary = nullptr;
bool g_SharedDictionaryInUse = false;
bool g_SharedDictionaryClosed = false;

// Only one archive at a time can hold the shared dictionary. A second request of the same size, or
// one made while the buffer waits to be closed, gets a block of its own from the ordinary path,
// which LzmaFree tells apart by address.
void* LzmaAlloc(void*, size_t size)
{
    if (size == kWebArchiveSharedDictionarySize)
    {
        Mutex::AutoLock lock(g_SharedDictionaryLock);
        if (!g_SharedDictionaryInUse && !g_SharedDictionaryClosed)
        {
            if (g_SharedDictionary == nullptr)
                g_SharedDictionary = AllocateWebArchiveMemory(size);
            if (g_SharedDictionary != nullptr)
            {
                g_SharedDictionaryInUse = true;
                return g_SharedDictionary;
            }
        }
    }
    return AllocateWebArchiveMemory(size);
}

void LzmaFree(void*, void* address)
{
    if (address == nullptr)
        return;
    {
        Mutex::AutoLock lock(g_SharedDictionaryLock);
        if (address == g_SharedDictionary)
        {
            // The shared buffer is normally kept for the next archive. If
            // FreeSharedWebArchiveDictionary was called while it was in use, the release was put
            // off until now; resetting the closed flag lets a later archive create a new one.
            g_SharedDictionaryInUse = false;
            if (g_SharedDictionaryClosed)
            {
                FreeWebArchiveMemory(g_SharedDictionary);
                g_SharedDictionary = nullptr;
                g_SharedDictionaryClosed = false;
            }
            return;
        }
    }
    FreeWebArchiveMemory(address);
}

ISzAlloc g_LzmaAllocator = {&LzmaAlloc, &LzmaFree};


uint32_t ReadBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
} // namespace

// Returns null when memory runs out or when adding the prefix would overflow size_t. Blocks must
// go back through FreeWebArchiveMemory, because the address returned lies 16 bytes into the real
// allocation. The prefix is as large as the alignment, so the caller's address stays aligned to
// 16.
void* AllocateWebArchiveMemory(size_t size)
{
    if (size > SIZE_MAX - kSizePrefix)
        return nullptr;
    auto* block = static_cast<uint8_t*>(
        AllocateWithLabel(size + kSizePrefix, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof(size));
    const uint64_t now = g_MemoryInUse.fetch_add(size) + size;
    uint64_t peak = g_MemoryPeak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > peak && !g_MemoryPeak.compare_exchange_weak(peak, now))
        ;
    return block + kSizePrefix;
}

void FreeWebArchiveMemory(void* address)
{
    if (address == nullptr)
        return;
    uint8_t* block = static_cast<uint8_t*>(address) - kSizePrefix;
    size_t size;
    std::memcpy(&size, block, sizeof(size));
    g_MemoryInUse.fetch_sub(size);
    FreeWithLabel(block, kMemFile);
}

void FreeSharedWebArchiveDictionary()
{
    Mutex::AutoLock lock(g_SharedDictionaryLock);
    // A decoder still works in the buffer, so it is only marked here and LzmaFree releases it.
    if (g_SharedDictionaryInUse)
    {
        g_SharedDictionaryClosed = true;
        return;
    }
    FreeWebArchiveMemory(g_SharedDictionary);
    g_SharedDictionary = nullptr;
}

uint64_t GetWebArchiveMemoryInUse() { return g_MemoryInUse.load(); }
uint64_t GetWebArchiveMemoryPeak() { return g_MemoryPeak.load(); }
// The peak restarts at the current use, not at zero, since blocks still held count towards the
// next peak.
void ResetWebArchiveMemoryPeak() { g_MemoryPeak.store(g_MemoryInUse.load()); }

// ---- FileStream

std::string FileStream::GetError() const
{
    Mutex::AutoLock lock(m_ErrorLock);
    return m_Error;
}

// The first error wins: later ones, often consequences of it, are dropped, as is an empty text.
// The flag is set after the text, so a thread that sees the flag finds the message in place.
void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_ErrorLock);
    if (!m_Error.empty() || error.empty())
        return;
    m_Error = error;
    m_HasError.store(true, std::memory_order_release);
}

std::vector<FileStreamEntry> FileStream::CopyFiles() const
{
    Mutex::AutoLock lock(m_FileListLock);
    return m_Files;
}

// The layout is a big-endian count, then for each file a zero-terminated name, a 4-byte offset and
// a 4-byte size. The result is all or nothing: a malformed entry clears the files already added. A
// well-formed file that AddFile turns down is left out without failing the parse.
bool FileStream::ParseDirectory(const uint8_t* bytes, size_t length, bool reportErrors)
{
    Mutex::AutoLock lock(m_FileListLock);
    m_Files.clear();
    auto fail = [&] {
        m_Files.clear();
        if (reportErrors)
            SetError(kWebArchiveDirectoryError);
        return false;
    };
    if (bytes == nullptr || length < 4)
        return fail();
    const uint8_t* at = bytes + 4;
    const uint8_t* end = bytes + length;
    // The count is checked against the bytes left before the loop trusts it: 22 bytes leave 18
    // after the count, enough for 2 entries, so a count of 3 fails at once.
    const uint32_t count = ReadBigEndian(bytes);
    // A name's terminator and two sizes take nine bytes at least.
    if (count > uint64_t(end - at) / 9)
        return fail();
    const uint64_t expected = GetExpectedSize();
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* zero = std::memchr(at, 0, size_t(end - at));
        if (zero == nullptr)
            return fail();
        std::string name(reinterpret_cast<const char*>(at), size_t(static_cast<const uint8_t*>(zero) - at));
        at = static_cast<const uint8_t*>(zero) + 1;
        if (end - at < 8)
            return fail();
        // Both values are 32 bits wide but are added in 64, so an offset near 4 GB plus a size
        // cannot wrap to a small end and pass the check below.
        const uint64_t offset = ReadBigEndian(at);
        const uint64_t fileEnd = offset + ReadBigEndian(at + 4);
        at += 8;
        // A file must lie inside the data the archive announced.
        if (fileEnd > expected)
            return fail();
        // AddFile appends to m_Files and relies on the lock taken at the top of this method.
        AddFile(CollapsePathDots(name, true), offset, fileEnd);
    }
    return true;
}

bool FileStream::ParseDirectoryFromFirstBlock(bool clearErrors)
{
    // The processed size first: it is published after the bytes it covers.
    const uint64_t processed = GetProcessedSize();
    uint8_t** blocks = GetBlockTable();
    // No block yet means there is nothing to parse, which is not a failure; m_Files is left as it
    // was.
    if (blocks == nullptr || blocks[0] == nullptr)
        return true;
    // Only the first block is parsed, so the whole directory has to fit in it. Passing true for
    // clearErrors keeps a failed parse from being recorded as an error, which suits a try while
    // data is still arriving.
    const size_t length = size_t(std::min<uint64_t>(processed, kWebArchiveBlockSize));
    return ParseDirectory(blocks[0], length, !clearErrors);
}

// The CRC runs over the contents of the listed files, one after another in list order, and not
// over the directory bytes. It therefore needs m_Files to be filled first. A requested CRC of 0
// turns the check off.
void FileStream::CheckCRC()
{
    if (m_RequestedCRC == 0)
        return;
    uLong crc = crc32(0L, Z_NULL, 0);
    {
        Mutex::AutoLock lock(m_FileListLock);
        for (const FileStreamEntry& entry : m_Files)
            if (entry.blocks != nullptr)
                VisitWebArchiveBlocks(entry.blocks, entry.offset, entry.end,
                    [&](const uint8_t* piece, size_t size) { crc = crc32(crc, piece, uInt(size)); });
    }
    if (uint32_t(crc) != m_RequestedCRC)
        SetError(FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", m_RequestedCRC,
            uint32_t(crc)));
}

// ---- WebArchiveBlocks

bool WebArchiveBlocks::Write(uint64_t position, const uint8_t* bytes, size_t length, uint64_t expectedSize)
{
    uint8_t** table = m_Table.load(std::memory_order_relaxed);
    if (table == nullptr)
    {
        // The extra one covers a partly filled last block: two and a half blocks of data give 3
        // entries, exactly two blocks also give 3. The size passed on the first call fixes the
        // table for good, so later calls must not pass a larger one.
        m_Count = size_t(expectedSize / kWebArchiveBlockSize + 1);
        table = static_cast<uint8_t**>(AllocateWebArchiveMemory(m_Count * sizeof(uint8_t*)));
        if (table == nullptr)
        {
            ErrorString(FormatString(kWebArchiveBlockError, int(kWebArchiveBlockSize)));
            return false;
        }
        // Null marks a block not yet allocated, so the table is cleared before the release store
        // makes it visible to readers.
        std::memset(table, 0, m_Count * sizeof(uint8_t*));
        m_Table.store(table, std::memory_order_release);
    }
    if (position + length > expectedSize)
        return false;
    while (length > 0)
    {
        // A write may cross block borders. One of 30 bytes that starts 10 bytes before a border
        // copies 10 into the current block and 20 into the next, which is allocated on first use.
        const size_t index = size_t(position / kWebArchiveBlockSize);
        const size_t within = size_t(position % kWebArchiveBlockSize);
        const size_t piece = std::min<size_t>(length, kWebArchiveBlockSize - within);
        if (table[index] == nullptr)
        {
            table[index] = static_cast<uint8_t*>(AllocateWebArchiveMemory(kWebArchiveBlockSize));
            if (table[index] == nullptr)
            {
                ErrorString(FormatString(kWebArchiveBlockError, int(kWebArchiveBlockSize)));
                return false;
            }
        }
        std::memcpy(table[index] + within, bytes, piece);
        bytes += piece;
        position += piece;
        length -= piece;
    }
    return true;
}

// File entries hold the table pointer itself, so none may be read after this call. Blocks never
// written are null, which FreeWebArchiveMemory accepts.
void WebArchiveBlocks::Free()
{
    uint8_t** table = m_Table.exchange(nullptr);
    if (table == nullptr)
        return;
    for (size_t i = 0; i < m_Count; ++i)
        FreeWebArchiveMemory(table[i]);
    FreeWebArchiveMemory(table);
    m_Count = 0;
}

// ---- CompressedFileStream

struct CompressedFileStream::Decoder
{
    CLzmaDec state;
};

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream() { FreeDecoder(); }

// The decoder's own tables and dictionary go before the struct that points to them. The pointers
// are reset, so a second call does nothing.
void CompressedFileStream::FreeDecoder()
{
    if (m_Decoder != nullptr)
    {
        LzmaDec_Free(&m_Decoder->state, &g_LzmaAllocator);
        FreeWebArchiveMemory(m_Decoder);
        m_Decoder = nullptr;
    }
    FreeWebArchiveMemory(m_Output);
    m_Output = nullptr;
}

// The first call must bring the whole 13-byte LZMA header, 5 bytes of properties and 8 of unpacked
// size, since a shorter piece is an error and is not kept for later. Further calls can split the
// data anywhere, as the decoder keeps its state between them.
void CompressedFileStream::ProcessData(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    if (!m_LzmaHeaderParsed)
    {
        constexpr size_t kLzmaHeaderSize = LZMA_PROPS_SIZE + 8;
        if (length < kLzmaHeaderSize)
        {
            SetError(FormatString("Invalid Tevlo Web File (LZMA header to short, got %d, needed %d).", int(length), int(kLzmaHeaderSize)));
            return;
        }
        auto propsError = [&](int result) {
            SetError(FormatString("Invalid Tevlo Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", result,
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        };
        // The dictionary size is little-endian: bytes 00 00 80 00 give 0x00800000, or 8 MB. It is
        // checked before LzmaDec_Allocate, which would reserve that much memory on the header's
        // word.
        const uint32_t dictionary = uint32_t(bytes[1]) | (uint32_t(bytes[2]) << 8) | (uint32_t(bytes[3]) << 16) | (uint32_t(bytes[4]) << 24);
        if (dictionary > kWebArchiveMaxDictionarySize)
        {
            propsError(SZ_ERROR_UNSUPPORTED);
            return;
        }
        uint64_t size = 0;
        // Also little-endian, read from the last byte down: 10 27 followed by six zeros gives
        // 0x2710, or 10000 bytes.
        for (int i = 7; i >= 0; --i)
            size = (size << 8) | bytes[LZMA_PROPS_SIZE + i];
        // All ones is "size unknown", which the blocks cannot be sized for.
        if (size > kWebArchiveMaxDataSize)
        {
            SetError(kWWWArchiveHeaderError);
            return;
        }
        m_Decoder = static_cast<Decoder*>(AllocateWebArchiveMemory(sizeof(Decoder)));
        if (m_Decoder == nullptr)
        {
            propsError(SZ_ERROR_MEM);
            return;
        }
        // The struct comes from raw memory, so its pointers must be set to null before
        // LzmaDec_Allocate looks at them.
        LzmaDec_Construct(&m_Decoder->state);
        const SRes result = LzmaDec_Allocate(&m_Decoder->state, bytes, LZMA_PROPS_SIZE, &g_LzmaAllocator);
        if (result != SZ_OK)
        {
            FreeWebArchiveMemory(m_Decoder);
            m_Decoder = nullptr;
            propsError(result);
            return;
        }
        LzmaDec_Init(&m_Decoder->state);
        m_ExpectedSize.store(size, std::memory_order_release);
        m_Output = static_cast<uint8_t*>(AllocateWebArchiveMemory(kWebArchiveOutputBufferSize));
        if (m_Output == nullptr)
        {
            SetError(FormatString(kWebArchiveBlockError, int(kWebArchiveOutputBufferSize)));
            return;
        }
        // Set last, after the expected size and the output buffer, so whoever sees the flag finds
        // the size already stored.
        m_LzmaHeaderParsed.store(true, std::memory_order_release);
        bytes += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    if (m_Decoder == nullptr)
        return;
    const uint64_t expected = GetExpectedSize();
    // Until the input is used up: the decoder may stop for a full output
    // buffer with input still left.
    for (;;)
    {
        const uint64_t processed = GetProcessedSize();
        SizeT room = kWebArchiveOutputBufferSize;
        ELzmaFinishMode finish = LZMA_FINISH_ANY;
        // Near the end the room shrinks to what is still missing, so output never exceeds the
        // announced size and the subtraction cannot go below zero. LZMA_FINISH_END tells the
        // decoder that the stream should end at that point.
        if (expected - processed < kWebArchiveOutputBufferSize)
        {
            room = SizeT(expected - processed);
            finish = LZMA_FINISH_END;
        }
        SizeT consumed = length;
        ELzmaStatus status;
        // Room and consumed work both ways: they pass in the space and input available and come
        // back as the bytes produced and used.
        const SRes result = LzmaDec_DecodeToBuf(&m_Decoder->state, m_Output, &room, bytes, &consumed, finish, &status);
        if (result != SZ_OK)
        {
            SetError(kWebArchiveDecompressionError);
            return;
        }
        bytes += consumed;
        length -= consumed;
        if (room > 0)
        {
            WriteDecompressed(room);
            if (HasError())
                return;
            // Stored only after the write, for two reasons: WriteDecompressed takes the old
            // processed size as its position, and readers may touch any byte below the new one.
            m_ProcessedSize.store(processed + room, std::memory_order_release);
        }
        // A pass that neither reads nor writes means the decoder needs more input or is done.
        // Testing the input alone would leave output still waiting in the decoder.
        if (room == 0 && consumed == 0)
            return;
    }
}

// ---- CompressedFileStreamMemory

void CompressedFileStreamMemory::AddFile(const std::string& name, uint64_t offset, uint64_t end)
{
    // A file is listed only when its last byte has been processed, so a parse made during the
    // download shows just the files that are complete.
    if (offset <= end && GetProcessedSize() >= end)
        m_Files.push_back({name, end, m_Blocks.GetTable(), offset});
}

void CompressedFileStreamMemory::WriteDecompressed(size_t length)
{
    if (!m_Blocks.Write(GetProcessedSize(), GetOutputBuffer(), length, GetExpectedSize()))
        SetError(FormatString(kWebArchiveBlockError, int(kWebArchiveBlockSize)));
}

// Parsing again picks up files that were incomplete in an earlier parse. The CRC check follows
// because it walks that list, and it is skipped when an error already stands.
void CompressedFileStreamMemory::Finish()
{
    ParseDirectoryFromFirstBlock(false);
    if (!HasError())
        CheckCRC();
    CompressedFileStream::Finish();
}

// ---- UncompressedFileStream

void UncompressedFileStream::AddFile(const std::string& name, uint64_t offset, uint64_t end)
{
    if (offset <= end && GetProcessedSize() >= end)
        m_Files.push_back({name, end, m_Blocks.GetTable(), offset});
}

void UncompressedFileStream::ProcessData(const uint8_t* bytes, size_t length)
{
    if (HasError() || length == 0)
        return;
    const uint64_t processed = GetProcessedSize();
    const uint64_t expected = GetExpectedSize();
    if (processed + length > expected)
    {
        ErrorString(FormatString("Processing more than expected, %d < %d", int(std::min<uint64_t>(processed + length, INT32_MAX)),
            int(std::min<uint64_t>(expected, INT32_MAX))));
        m_ProcessedSize.store(processed + length, std::memory_order_release);
        return;
    }
    if (!m_Blocks.Write(processed, bytes, length, expected))
    {
        SetError(FormatString(kWebArchiveBlockError, int(kWebArchiveBlockSize)));
        return;
    }
    // Published after the bytes are in their blocks, so a reader that sees the new size can read
    // up to it.
    m_ProcessedSize.store(processed + length, std::memory_order_release);
}

// The directory has to be parsed before CheckCRC, which reads the file list it fills.
void UncompressedFileStream::Finish()
{
    ParseDirectoryFromFirstBlock(false);
    if (!HasError())
        CheckCRC();
}
