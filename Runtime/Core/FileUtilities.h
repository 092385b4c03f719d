#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

// Open modes, by index.
enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb"
    kReadWritePermission = 2, // "r+b"
    kAppendPermission = 3,    // "ab"
};

// Open options (bit set).
enum FileOpenFlags
{
    kFileFlagNone = 0,
    kFileFlagSilent = 1, // no message when the file cannot be opened
    kFileFlagRetry = 2,  // up to 4 further attempts, 0.2 s apart
};

// Relative paths resolve against one process-wide base directory (the player
// sets it to its data folder at start-up, before any loading thread runs).
std::string ToAbsolutePath(const std::string& path);
void SetBaseDirectoryForRelativePaths(const std::string& directory);
void ResetBaseDirectoryForRelativePaths();
const std::string& GetBaseDirectoryForRelativePaths();

FILE* OpenFileWithMode(const std::string& path, int mode);

// The wait between two attempts of an open with kFileFlagRetry. Tests swap it
// for one that changes the file system there, so that they need no real time
// to pass; null restores the 0.2 s pause.
using FileOpenRetryPause = void (*)(int attempt);
void SetFileOpenRetryPauseForTesting(FileOpenRetryPause pause);

// Sequential and positioned access to one file, closed explicitly with Close;
// a File destroyed while open closes its stream silently rather than leak it.
// Belongs to one thread at a time.
class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int mode, int options = kFileFlagNone);
    // Bytes read; 0 on a stream error or when no file is open.
    int Read(void* buffer, int length);
    int ReadAt(int offset, void* buffer, int length);
    bool Write(const void* data, int length);
    // The offset is 64-bit: files written from archives may pass 2 GiB.
    bool WriteAt(int64_t offset, const void* data, int length);
    bool Close();

    bool IsOpen() const { return m_File != nullptr; }
    // -1 when a failed seek or positioned access left it unknown.
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

private:
    bool SeekTo(int64_t offset);

    int64_t m_Position = 0;
    std::string m_Path;
    FILE* m_File = nullptr;
};

// An exclusive advisory lock on a file, created when missing, held until
// Release: IsFileOrDirectoryInUse reports the file (and its folders) as in use.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_Descriptor >= 0; }

private:
    int m_Descriptor = -1;
};

// 0 when the file cannot be opened.
int GetFileLength(const std::string& path);
// Reads the first `length` bytes; false when the file is shorter.
bool ReadFileIntoBuffer(const std::string& path, void* buffer, int length);
bool ReadWholeFile(std::string& out, const std::string& path);
bool WriteWholeFile(const void* data, size_t length, const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Inserts JoinPath(path, name) for every entry whose name is not ignored.
bool ListDirectory(const std::string& path, std::set<std::string>& out);
bool CreateDirectory(const std::string& path);
// Recursive; stops at the first failure (entries deleted before it stay deleted).
bool DeleteFileOrDirectory(const std::string& path);
// Renames the paths as given (not made absolute).
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
// A file that cannot be opened or locked exclusively is in use; a directory
// is in use when any entry is.
bool IsFileOrDirectoryInUse(const std::string& path);
// Empty, leading ".", "cvs" in any case, trailing "~", or ".tmp" in any case.
bool IsIgnoredFileName(const char* name, size_t length);
