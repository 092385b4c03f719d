/*
 * Unpacks a web archive's files into a private temporary folder and turns that folder into a cache
 * entry once the data are complete. Both readers feed a WebArchiveCacheWriter: the first data
 * yield the directory and the space check, each piece goes through Write with its position in the
 * uncompressed data, and Finish moves the folder into place. The writer returns failures as texts,
 * which the readers hand to SetError. Pieces must come in data order, because one file is open at
 * a time and a finished file is not opened again.
 */
#include "Runtime/Network/FileStreamDiskCache.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Player/AssetCache.h"

namespace
{
// Names the cache itself uses, or that would not name a file inside the
// folder.
bool IsWritableCacheName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    // Each piece between slashes is checked, at whatever depth it stands: "data/level0" passes,
    // while "../x", "a/./b" and "a/__info" are refused.
    for (const std::string& piece : SplitString(name, '/'))
        if (piece.empty() || piece == "." || piece == ".." || piece == "__info" || piece == "__lock")
            return false;
    return true;
}
} // namespace

WebArchiveCacheWriter::WebArchiveCacheWriter(const std::string& url, int cacheVersion) : m_URL(url), m_CacheVersion(cacheVersion)
{
    GetCachingManager();
    m_TemporaryFolder = CachingManager::CreateTempFolder();
    // An empty folder name is the mark for having no folder. A failed lock ends in the same state
    // as a failed creation, and CheckSpace, Write and Finish then return the write error.
    if (!m_TemporaryFolder.empty() && !m_Lock.Acquire(JoinPath(m_TemporaryFolder, "__lock")))
    {
        DeleteFileOrDirectory(m_TemporaryFolder);
        m_TemporaryFolder.clear();
    }
}

WebArchiveCacheWriter::~WebArchiveCacheWriter() { RemoveTemporaryFolder(); }

void WebArchiveCacheWriter::RemoveTemporaryFolder()
{
    // The open file and the lock are let go before the folder that holds them is deleted. After a
    // successful Finish the folder name is empty, so the new cache entry is left alone.
    m_DataFile.Close();
    m_CurrentFile.clear();
    m_Lock.Release();
    if (!m_TemporaryFolder.empty() && DirectoryExists(m_TemporaryFolder))
        DeleteFileOrDirectory(m_TemporaryFolder);
}

const char* WebArchiveCacheWriter::CheckSpace(uint64_t expectedSize)
{
    if (m_TemporaryFolder.empty())
        return kWebCacheWriteError;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const int64_t maximum = cache.GetMaximumSize();
    // An archive larger than the whole cache never fits: refused before
    // anything is evicted for it.
    if (maximum < 0 || expectedSize > uint64_t(maximum))
        return kWebCacheSpaceError;
    // The signed 128-bit difference can go below zero without wrapping. With a maximum of 1000 and
    // 700 bytes used, 300 are free: an archive of 200 passes at once, while one of 400 makes the
    // cache free space first.
    const __int128 freeSpace = __int128(maximum) - __int128(cache.GetBytesUsed());
    if ((freeSpace < 0 || freeSpace < __int128(expectedSize)) && !cache.FreeSpace(expectedSize))
        return kWebCacheSpaceError;
    return nullptr;
}

std::string WebArchiveCacheWriter::PrepareFile(const std::string& name)
{
    // Inserting into m_Opened lets a name through once. A second request for it gets an empty
    // path, so a file already written is not opened and overwritten.
    if (!IsWritableCacheName(name) || !m_Opened.insert(name).second)
        return std::string();
    const std::string path = JoinPath(m_TemporaryFolder, name);
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos && !CreateDirectoryRecursive(JoinPath(m_TemporaryFolder, name.substr(0, slash))))
        return std::string();
    return path;
}

const char* WebArchiveCacheWriter::Write(const std::vector<FileStreamEntry>& files, uint64_t position, const uint8_t* bytes, size_t length)
{
    if (m_TemporaryFolder.empty())
        return kWebCacheWriteError;
    const uint64_t chunkEnd = position + length;
    // Files are written one at a time in data order.
    std::vector<const FileStreamEntry*> touched;
    // Picks the files whose half-open range overlaps the chunk. Empty files are left to Finish,
    // and bytes that belong to no file, such as the directory's, are passed over.
    for (const FileStreamEntry& entry : files)
        if (entry.offset < entry.end && entry.offset < chunkEnd && position < entry.end)
            touched.push_back(&entry);
    std::stable_sort(touched.begin(), touched.end(), [](const FileStreamEntry* a, const FileStreamEntry* b) { return a->offset < b->offset; });
    for (const FileStreamEntry* entry : touched)
    {
        if (entry->name != m_CurrentFile)
        {
            // A file that starts while another is still incomplete: the
            // directory's files overlap.
            if (!m_CurrentFile.empty())
                return kWebCacheWriteError;
            const std::string path = PrepareFile(entry->name);
            if (path.empty() || !m_DataFile.Open(path, kWritePermission, kFileFlagSilent))
                return kWebCacheWriteError;
            m_CurrentFile = entry->name;
        }
        // For a file at [100, 350) and a chunk of 100 bytes at 200, inFile is 100, inChunk 0 and
        // count min(100, 150) = 100. The next chunk at 300 gives inFile 200 and count min(100, 50)
        // = 50, which completes the 250 bytes and closes the file.
        const uint64_t inFile = position > entry->offset ? position - entry->offset : 0;
        const uint64_t inChunk = entry->offset > position ? entry->offset - position : 0;
        const uint64_t size = entry->end - entry->offset;
        const uint64_t count = std::min<uint64_t>(length - inChunk, size - inFile);
        if (!m_DataFile.WriteAt(int64_t(inFile), bytes + inChunk, int(count)))
            return kWebCacheWriteError;
        m_BytesWritten += count;
        if (inFile + count == size)
        {
            if (!m_DataFile.Close())
                return kWebCacheWriteError;
            m_CurrentFile.clear();
        }
    }
    return nullptr;
}

const char* WebArchiveCacheWriter::Finish(const std::vector<FileStreamEntry>& files)
{
    if (m_TemporaryFolder.empty() || !m_CurrentFile.empty())
        return kWebCacheWriteError;
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.GetEntryPath(std::string(), true);
    std::vector<std::string> names;
    std::set<std::string> listed;
    for (const FileStreamEntry& entry : files)
    {
        if (!listed.insert(entry.name).second)
            return kWebCacheWriteError;
        // Empty files have no bytes to write them: made here.
        if (entry.offset == entry.end && m_Opened.count(entry.name) == 0)
        {
            const std::string path = PrepareFile(entry.name);
            if (path.empty() || !WriteWholeFile("", 0, path))
                return kWebCacheWriteError;
        }
        names.push_back(entry.name);
    }
    // This runs on the temporary folder, ahead of the move, so the entry arrives with its
    // information in place. The size returned counts towards the entry, and zero means failure.
    const int infoSize = Cache::UpdateTimestamp(m_TemporaryFolder, names);
    if (infoSize == 0)
        return kWebCacheHeaderError;
    m_BytesWritten += uint64_t(infoSize);

    const std::string entryPath = cache.GetEntryPath(CachingManager::URLToEntryName(cache, m_URL, m_CacheVersion), false);
    if (entryPath.empty())
        return kWebCacheMoveError;
    // An older entry of the same URL and version is kept aside until the new
    // one is in its place, and put back when the move fails.
    std::string aside;
    if (DirectoryExists(entryPath))
    {
        const std::string asideFolder = CachingManager::CreateTempFolder();
        aside = asideFolder.empty() ? std::string() : JoinPath(asideFolder, "previous");
        if (aside.empty() || !MoveFileOrDirectory(entryPath, aside))
        {
            if (!asideFolder.empty())
                DeleteFileOrDirectory(asideFolder);
            return kWebCacheRemoveError;
        }
    }
    // The lock belongs to the temporary folder only: it is released and its file deleted so that
    // the finished entry does not carry it along.
    m_Lock.Release();
    DeleteFileOrDirectory(JoinPath(m_TemporaryFolder, "__lock"));
    if (!MoveFileOrDirectory(m_TemporaryFolder, entryPath))
    {
        // The older entry goes back before the folder that kept it is deleted. The temporary
        // folder's name stays set, so the destructor removes that folder.
        if (!aside.empty())
            MoveFileOrDirectory(aside, entryPath);
        if (!aside.empty())
            DeleteFileOrDirectory(GetPathDirectory(aside));
        return kWebCacheMoveError;
    }
    if (!aside.empty())
        DeleteFileOrDirectory(GetPathDirectory(aside));
    // The folder now lives on as the cache entry. Clearing the name keeps the destructor away from
    // it and makes further writes fail.
    m_TemporaryFolder.clear();
    for (const std::string& name : names)
        ExcludePathFromBackup(JoinPath(entryPath, name));
    ConsolePrintf("%s cached to %s\n", m_URL.c_str(), entryPath.c_str());
    cache.AddEntry(entryPath, m_BytesWritten);
    return nullptr;
}

const char* WebArchiveCacheWriter::RemoveExistingEntry()
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string entryPath = cache.GetEntryPath(CachingManager::URLToEntryName(cache, m_URL, m_CacheVersion), false);
    if (entryPath.empty() || !DirectoryExists(entryPath))
        return nullptr;
    return cache.RemoveEntry(entryPath) ? nullptr : kWebCacheRemoveError;
}

// ---- CompressedFileStreamDiskCache

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t offset, uint64_t end)
{
    // A range that runs backwards is dropped, so that end - offset in the writer cannot wrap
    // around.
    if (offset <= end)
        m_Files.push_back({name, end, nullptr, offset});
}

void CompressedFileStreamDiskCache::WriteDecompressed(size_t length)
{
    const uint64_t processed = GetProcessedSize();
    // Nothing processed yet means that this is the first output buffer, which must hold the whole
    // directory.
    if (processed == 0)
    {
        if (const char* error = m_Writer.CheckSpace(GetExpectedSize()))
        {
            SetError(error);
            return;
        }
        if (!ParseDirectory(GetOutputBuffer(), length))
            return;
    }
    // Bytes past the expected size are not written. With 300000 expected and 262144 processed, a
    // buffer of 50000 bytes gives a count of 37856.
    const size_t count = size_t(std::min<uint64_t>(length, GetExpectedSize() - processed));
    const std::vector<FileStreamEntry> files = CopyFiles();
    if (const char* error = m_Writer.Write(files, processed, GetOutputBuffer(), count))
        SetError(error);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (!HasError())
        if (const char* error = m_Writer.Finish(CopyFiles()))
            SetError(error);
    CompressedFileStream::Finish();
}

void CompressedFileStreamDiskCache::Abort()
{
    if (const char* error = m_Writer.RemoveExistingEntry())
        SetError(error);
    CompressedFileStream::Abort();
}

// ---- UncompressedFileStreamDiskCache

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() { FreeWebArchiveMemory(m_Staging); }

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t offset, uint64_t end)
{
    if (offset <= end)
        m_Files.push_back({name, end, nullptr, offset});
}

void UncompressedFileStreamDiskCache::ProcessData(const uint8_t* bytes, size_t length)
{
    if (HasError() || length == 0)
        return;
    const uint64_t processed = GetProcessedSize();
    if (processed + length > GetExpectedSize())
    {
        ErrorString(FormatString("Processing more than expected, %d < %d", int(std::min<uint64_t>(processed + length, INT32_MAX)),
            int(std::min<uint64_t>(GetExpectedSize(), INT32_MAX))));
        m_ProcessedSize.store(processed + length, std::memory_order_release);
        return;
    }
    if (m_Staging == nullptr)
    {
        m_Staging = static_cast<uint8_t*>(AllocateWebArchiveMemory(kWebArchiveOutputBufferSize));
        if (m_Staging == nullptr)
        {
            SetError(FormatString(kWebArchiveBlockError, int(kWebArchiveOutputBufferSize)));
            return;
        }
    }
    while (length > 0 && !HasError())
    {
        // A call with 600000 bytes becomes pieces of 262144, 262144 and 75712. The processed size
        // moves on only after each piece, because ProcessPiece reads it as the piece's position.
        const size_t piece = std::min<size_t>(length, kWebArchiveOutputBufferSize);
        std::memcpy(m_Staging, bytes, piece);
        ProcessPiece(m_Staging, piece);
        m_ProcessedSize.store(GetProcessedSize() + piece, std::memory_order_release);
        bytes += piece;
        length -= piece;
    }
}

void UncompressedFileStreamDiskCache::ProcessPiece(const uint8_t* piece, size_t length)
{
    // The flag is set only after both the directory and the space check have passed, so Finish can
    // rely on it.
    if (!m_DirectoryParsed)
    {
        // The directory must come whole with the first data.
        if (!ParseDirectory(piece, length))
            return;
        if (const char* error = m_Writer.CheckSpace(GetExpectedSize()))
        {
            SetError(error);
            return;
        }
        m_DirectoryParsed = true;
    }
    if (const char* error = m_Writer.Write(CopyFiles(), GetProcessedSize(), piece, length))
        SetError(error);
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (HasError())
        return;
    // With neither an error nor a directory, no piece was processed, and an archive without data
    // must not become an empty entry.
    if (!m_DirectoryParsed)
    {
        SetError(kWebArchiveDirectoryError);
        return;
    }
    if (const char* error = m_Writer.Finish(CopyFiles()))
        SetError(error);
}

void UncompressedFileStreamDiskCache::Abort()
{
    if (const char* error = m_Writer.RemoveExistingEntry())
        SetError(error);
    UncompressedFileStream::Abort();
}
