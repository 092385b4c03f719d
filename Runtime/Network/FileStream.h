#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Mutex.h"

// The uncompressed data of a streamed web archive lives in blocks of this
// size (the persistent manager reads memory-block streams in the same).
constexpr uint32_t kWebArchiveBlockSize = 102400;
// Decoded bytes pass through an output buffer of this size.
constexpr uint32_t kWebArchiveOutputBufferSize = 262144;
// The largest LZMA dictionary an archive may ask for.
constexpr uint32_t kWebArchiveMaxDictionarySize = 64u << 20;
// Archives compressed with a dictionary of exactly this size share one buffer.
constexpr uint32_t kWebArchiveSharedDictionarySize = 0x800000;

constexpr const char* kWebArchiveDirectoryError = "Invalid Tevlo Web File (Can't read Directory).";
constexpr const char* kWebArchiveDecompressionError = "Invalid Tevlo Web File (Decompression Failure).";
constexpr const char* kWebArchiveBlockError = "Could not allocate small decompress buffer block (size %d)";

enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamStoredMemory = 2,
    kFileStreamStoredDiskCache = 3,
};

struct FileStreamEntry
{
    std::string name;
    uint64_t end = 0;
    // The blocks holding the file's bytes; null when they went to disk.
    uint8_t** blocks = nullptr;
    uint64_t offset = 0;
};

// A reader of a streamed archive's data section. The worker thread of its web
// stream calls ProcessData, Finish and Abort; the main thread reads the file
// list and may parse the directory again, both under the file-list lock.
class FileStream
{
public:
    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    virtual ~FileStream() = default;

    virtual void AddFile(const std::string& name, uint64_t offset, uint64_t end) = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual void ProcessData(const uint8_t* bytes, size_t length) = 0;
    virtual int GetKind() const = 0;
    virtual uint64_t GetExpectedSize() const = 0;
    virtual uint64_t GetProcessedSize() const = 0;
    // False while the expected size is still to come with the data.
    virtual bool KnowsExpectedSize() const { return true; }

    // Rebuilds the file list from a directory at the start of `bytes`. With
    // `reportErrors` off a directory that has not fully arrived leaves no
    // error behind.
    bool ParseDirectory(const uint8_t* bytes, size_t length, bool reportErrors = true);
    // The memory readers' directory lives in their first block: true while
    // there is no block yet.
    bool ParseDirectoryFromFirstBlock(bool clearErrors);
    void CheckCRC();

    // Empty while all is well; the first error stops all further work.
    std::string GetError() const;
    bool HasError() const { return m_HasError.load(std::memory_order_acquire); }
    void SetError(const std::string& error);

    void SetRequestedCRC(uint32_t crc) { m_RequestedCRC = crc; }
    uint32_t GetRequestedCRC() const { return m_RequestedCRC; }

    // The file list, in directory order. Lock it around every read.
    Mutex& GetFileListLock() { return m_FileListLock; }
    const std::vector<FileStreamEntry>& GetFiles() const { return m_Files; }
    // A copy taken under the lock.
    std::vector<FileStreamEntry> CopyFiles() const;

protected:
    // The memory readers' block table (null until the first block); readers
    // that write to disk have none.
    virtual uint8_t** GetBlockTable() const { return nullptr; }

    mutable Mutex m_FileListLock;
    std::vector<FileStreamEntry> m_Files;
    mutable Mutex m_ErrorLock;
    std::string m_Error;
    std::atomic<bool> m_HasError{false};
    uint32_t m_RequestedCRC = 0;
};

// Fixed-size blocks for the memory readers, allocated as data arrive. The
// table of pointers is sized once for the whole expected size.
class WebArchiveBlocks
{
public:
    ~WebArchiveBlocks() { Free(); }
    // False (and an error logged) when the table or a block cannot be had.
    bool Write(uint64_t position, const uint8_t* bytes, size_t length, uint64_t expectedSize);
    uint8_t** GetTable() const { return m_Table.load(std::memory_order_acquire); }
    void Free();

private:
    std::atomic<uint8_t**> m_Table{nullptr};
    size_t m_Count = 0;
};

// The LZMA-compressed data section.
class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;
    void Finish() override { FreeDecoder(); }
    void Abort() override { FreeDecoder(); }
    void ProcessData(const uint8_t* bytes, size_t length) override;
    uint64_t GetExpectedSize() const override { return m_ExpectedSize.load(std::memory_order_acquire); }
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }
    bool KnowsExpectedSize() const override { return m_LzmaHeaderParsed.load(std::memory_order_acquire); }

protected:
    // Stores the first `length` bytes of the output buffer, which hold the
    // uncompressed data from the processed size on.
    virtual void WriteDecompressed(size_t length) = 0;
    void FreeDecoder();
    const uint8_t* GetOutputBuffer() const { return m_Output; }

private:
    struct Decoder;
    Decoder* m_Decoder = nullptr;
    std::atomic<bool> m_LzmaHeaderParsed{false};
    std::atomic<uint64_t> m_ExpectedSize{0};
    std::atomic<uint64_t> m_ProcessedSize{0};
    uint8_t* m_Output = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(const std::string& name, uint64_t offset, uint64_t end) override;
    void Finish() override;
    int GetKind() const override { return kFileStreamCompressedMemory; }

protected:
    void WriteDecompressed(size_t length) override;
    uint8_t** GetBlockTable() const override { return m_Blocks.GetTable(); }

private:
    WebArchiveBlocks m_Blocks;
};

// The stored data section; the web stream sets its expected size.
class UncompressedFileStream : public FileStream
{
public:
    void AddFile(const std::string& name, uint64_t offset, uint64_t end) override;
    void Finish() override;
    void Abort() override {}
    void ProcessData(const uint8_t* bytes, size_t length) override;
    int GetKind() const override { return kFileStreamStoredMemory; }
    uint64_t GetExpectedSize() const override { return m_ExpectedSize.load(std::memory_order_acquire); }
    uint64_t GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }
    void SetExpectedSize(uint64_t size) { m_ExpectedSize.store(size, std::memory_order_release); }

protected:
    uint8_t** GetBlockTable() const override { return m_Blocks.GetTable(); }
    std::atomic<uint64_t> m_ExpectedSize{0};
    std::atomic<uint64_t> m_ProcessedSize{0};

private:
    WebArchiveBlocks m_Blocks;
};

// The bytes [offset, end) of the blocks, from `position` on, through `visit`
// (pointer, length) piece by piece.
template <typename Visit>
void VisitWebArchiveBlocks(uint8_t** blocks, uint64_t offset, uint64_t end, Visit&& visit)
{
    while (offset < end)
    {
        const uint64_t index = offset / kWebArchiveBlockSize;
        const uint64_t within = offset % kWebArchiveBlockSize;
        const uint64_t piece = std::min<uint64_t>(end - offset, kWebArchiveBlockSize - within);
        visit(blocks[index] + within, size_t(piece));
        offset += piece;
    }
}

// Bytes the archive readers hold under the File label, and the most they held
// at once since the last reset (tests bound hostile archives with it).
uint64_t GetWebArchiveMemoryInUse();
uint64_t GetWebArchiveMemoryPeak();
void ResetWebArchiveMemoryPeak();
void* AllocateWebArchiveMemory(size_t size);
// At engine shutdown: the LZMA dictionary buffer that archives share (freed
// when its last user lets it go, if one still has it).
void FreeSharedWebArchiveDictionary();
void FreeWebArchiveMemory(void* block);
