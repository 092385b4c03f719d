#pragma once
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Network/FileStream.h"

constexpr const char* kWebCacheSpaceError = "Not enough space in cache to write file.";
constexpr const char* kWebCacheWriteError = "Couldn't write to cache file!";
constexpr const char* kWebCacheHeaderError = "Couldn't write cache header file.";
constexpr const char* kWebCacheRemoveError = "Couldn't remove existing cached file.";
constexpr const char* kWebCacheMoveError = "Couldn't move cache data into place.";

// What both disk-cache readers share: a private temporary folder in the asset
// cache, held by an exclusive lock on its "__lock" file, into which the
// archive's files are written one at a time in data order; at the end the
// folder becomes the cache entry of the URL and version.
class WebArchiveCacheWriter
{
public:
    WebArchiveCacheWriter(const std::string& url, int cacheVersion);
    // Removes the temporary folder when it is still there.
    ~WebArchiveCacheWriter();
    WebArchiveCacheWriter(const WebArchiveCacheWriter&) = delete;
    WebArchiveCacheWriter& operator=(const WebArchiveCacheWriter&) = delete;

    // Each returns null or the error text.
    const char* CheckSpace(uint64_t expectedSize);
    // The uncompressed bytes [position, position + length) into the files
    // they belong to.
    const char* Write(const std::vector<FileStreamEntry>& files, uint64_t position, const uint8_t* bytes, size_t length);
    const char* Finish(const std::vector<FileStreamEntry>& files);
    // A failed or abandoned download: the cache's older copy of the same
    // URL and version goes too, so that what is cached is never older than
    // what was last asked for.
    const char* RemoveExistingEntry();

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    // The path of an archive file inside the temporary folder, its folders
    // made; empty for a name that may not be written.
    std::string PrepareFile(const std::string& name);
    void RemoveTemporaryFolder();

    File m_DataFile;
    FileLock m_Lock;
    std::string m_CurrentFile;
    std::string m_TemporaryFolder;
    std::string m_URL;
    int m_CacheVersion;
    uint64_t m_BytesWritten = 0;
    std::set<std::string> m_Opened;
};

// "TevloWeb" archives decoded into the asset cache.
class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int cacheVersion) : m_Writer(url, cacheVersion) {}
    void AddFile(const std::string& name, uint64_t offset, uint64_t end) override;
    void Finish() override;
    void Abort() override;
    int GetKind() const override { return kFileStreamCompressedDiskCache; }
    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

protected:
    void WriteDecompressed(size_t length) override;

private:
    WebArchiveCacheWriter m_Writer;
};

// "TevloRaw" archives copied into the asset cache through a staging buffer.
class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& url, int cacheVersion) : m_Writer(url, cacheVersion) {}
    ~UncompressedFileStreamDiskCache() override;
    void AddFile(const std::string& name, uint64_t offset, uint64_t end) override;
    void Finish() override;
    void Abort() override;
    void ProcessData(const uint8_t* bytes, size_t length) override;
    int GetKind() const override { return kFileStreamStoredDiskCache; }
    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

protected:
    uint8_t** GetBlockTable() const override { return nullptr; }

private:
    void ProcessPiece(const uint8_t* piece, size_t length);

    WebArchiveCacheWriter m_Writer;
    uint8_t* m_Staging = nullptr;
    bool m_DirectoryParsed = false;
};
