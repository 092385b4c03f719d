#include "Runtime/Core/FileUtilities.h"
#include <atomic>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
std::string g_BaseDirectory;

const char* const kModeStrings[] = {"rb", "wb", "r+b", "ab"};
constexpr int kOpenRetries = 4;
constexpr long kOpenRetryPauseNanoseconds = 200L * 1000L * 1000L;

std::atomic<FileOpenRetryPause> g_OpenRetryPause{nullptr};

void SleepForOpenRetry(int attempt)
{
    if (FileOpenRetryPause pause = g_OpenRetryPause.load(std::memory_order_acquire))
    {
        pause(attempt);
        return;
    }
    timespec pause = {0, kOpenRetryPauseNanoseconds};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR)
    {
    }
}

bool EndsWithIgnoringCase(const char* name, size_t length, const char* suffix)
{
    size_t ls = strlen(suffix);
    if (length < ls)
        return false;
    for (size_t i = 0; i < ls; ++i)
        if (ToLowerASCII(name[length - ls + i]) != ToLowerASCII(suffix[i]))
            return false;
    return true;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Returns 0 or the errno of the first failure.
int DeleteRecursive(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : errno;

    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return errno;
    int error = 0;
    while (struct dirent* entry = readdir(dir))
    {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        error = DeleteRecursive(JoinPath(path, entry->d_name));
        if (error != 0)
            break;
    }
    closedir(dir);
    if (error != 0)
        return error;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

bool StatAbsolute(const std::string& path, struct stat& st)
{
    return stat(ToAbsolutePath(path).c_str(), &st) == 0;
}

// The byte length of an open stream, or -1. Only regular files have one: a
// directory opens as a stream too and reports an end offset near the largest
// file offset, which no buffer can be sized to.
long StreamLength(FILE* file)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    return ftell(file);
}

// Directories already visited by one in-use test, by device and inode, so that
// symbolic links that lead back up the tree cannot make the walk endless.
using VisitedDirectories = std::set<std::pair<dev_t, ino_t>>;

bool IsInUse(const std::string& path, VisitedDirectories& visited);
} // namespace

std::string ToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return JoinPath(g_BaseDirectory, path);
}

void SetBaseDirectoryForRelativePaths(const std::string& directory)
{
    g_BaseDirectory = directory;
}

void ResetBaseDirectoryForRelativePaths()
{
    g_BaseDirectory.clear();
}

const std::string& GetBaseDirectoryForRelativePaths()
{
    return g_BaseDirectory;
}

FILE* OpenFileWithMode(const std::string& path, int mode)
{
    if (mode < kReadPermission || mode > kAppendPermission)
        return nullptr;
    return fopen(ToAbsolutePath(path).c_str(), kModeStrings[mode]);
}

File::~File()
{
    if (m_File != nullptr)
        fclose(m_File);
}

void SetFileOpenRetryPauseForTesting(FileOpenRetryPause pause)
{
    g_OpenRetryPause.store(pause, std::memory_order_release);
}

bool File::Open(const std::string& path, int mode, int options)
{
    Close();
    m_Path = path;
    m_Position = 0;
    m_File = OpenFileWithMode(path, mode);
    for (int retry = 0; m_File == nullptr && (options & kFileFlagRetry) && retry < kOpenRetries; ++retry)
    {
        SleepForOpenRetry(retry);
        m_File = OpenFileWithMode(path, mode);
    }
    if (m_File == nullptr)
    {
        if (!(options & kFileFlagSilent))
            ErrorString(ConcatStringAndCString("Failed to open file at path: ", path.c_str()));
        return false;
    }
    if (mode == kAppendPermission)
    {
        // Append streams may report 0 until the first write; ask the end.
        fseek(m_File, 0, SEEK_END);
        m_Position = int64_t(ftello(m_File));
    }
    return true;
}

bool File::SeekTo(int64_t offset)
{
    if (offset == m_Position)
        return true;
    if (offset < 0 || fseeko(m_File, off_t(offset), SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_Position = offset;
    return true;
}

int File::Read(void* buffer, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (length <= 0)
        return 0;
    size_t got = fread(buffer, 1, size_t(length), m_File);
    if (got != size_t(length) && ferror(m_File))
    {
        clearerr(m_File);
        return 0;
    }
    if (m_Position >= 0)
        m_Position += int(got);
    return int(got);
}

int File::ReadAt(int offset, void* buffer, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(offset))
        return 0;
    if (length <= 0)
        return 0;
    size_t got = fread(buffer, 1, size_t(length), m_File);
    if (got != size_t(length) && ferror(m_File))
    {
        clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    m_Position += int(got);
    return int(got);
}

bool File::Write(const void* data, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (length <= 0)
        return length == 0;
    if (fwrite(data, 1, size_t(length), m_File) != size_t(length))
        return false;
    if (m_Position >= 0)
        m_Position += length;
    return true;
}

bool File::WriteAt(int64_t offset, const void* data, int length)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(offset))
        return false;
    if (length <= 0)
        return length == 0;
    if (fwrite(data, 1, size_t(length), m_File) != size_t(length))
    {
        m_Position = -1;
        return false;
    }
    m_Position += length;
    return true;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        if (fclose(m_File) != 0)
            ErrorString(ConcatStringAndCString("Closing file ", m_Path.c_str()));
        m_File = nullptr;
    }
    m_Path.clear();
    return true;
}

int GetFileLength(const std::string& path)
{
    FILE* file = OpenFileWithMode(path, kReadPermission);
    if (file == nullptr)
        return 0;
    const long length = StreamLength(file);
    fclose(file);
    if (length < 0)
        return 0;
    return length > INT32_MAX ? INT32_MAX : int(length);
}

bool ReadFileIntoBuffer(const std::string& path, void* buffer, int length)
{
    if (length < 0)
        return false;
    FILE* file = OpenFileWithMode(path, kReadPermission);
    if (file == nullptr)
        return false;
    bool ok = fread(buffer, 1, size_t(length), file) == size_t(length);
    fclose(file);
    return ok;
}

bool ReadWholeFile(std::string& out, const std::string& path)
{
    FILE* file = OpenFileWithMode(path, kReadPermission);
    if (file == nullptr)
        return false;
    const long length = StreamLength(file);
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return false;
    }
    out.resize(size_t(length));
    size_t got = length == 0 ? 0 : fread(out.data(), 1, size_t(length), file);
    fclose(file);
    if (got != size_t(length))
    {
        out.clear();
        return false;
    }
    return true;
}

bool WriteWholeFile(const void* data, size_t length, const std::string& path)
{
    File file;
    if (!file.Open(path, kWritePermission, kFileFlagNone))
        return false;
    bool ok = length <= size_t(INT32_MAX) && file.Write(data, int(length));
    file.Close();
    return ok;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return StatAbsolute(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return StatAbsolute(path, st) && S_ISDIR(st.st_mode);
}

bool IsIgnoredFileName(const char* name, size_t length)
{
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && ToLowerASCII(name[0]) == 'c' && ToLowerASCII(name[1]) == 'v' && ToLowerASCII(name[2]) == 's')
        return true;
    if (name[length - 1] == '~')
        return true;
    return EndsWithIgnoringCase(name, length, ".tmp");
}

bool ListDirectory(const std::string& path, std::set<std::string>& out)
{
    DIR* dir = opendir(ToAbsolutePath(path).c_str());
    if (dir == nullptr)
        return false;
    while (struct dirent* entry = readdir(dir))
    {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        if (IsIgnoredFileName(entry->d_name, strlen(entry->d_name)))
            continue;
        out.insert(JoinPath(path, entry->d_name));
    }
    closedir(dir);
    return true;
}

bool CreateDirectory(const std::string& path)
{
    if (FileExists(path))
        return false;
    if (DirectoryExists(path))
        return true;
    return mkdir(ToAbsolutePath(path).c_str(), 0755) == 0;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteRecursive(ToAbsolutePath(path)) == 0;
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

namespace
{
bool IsInUse(const std::string& path, VisitedDirectories& visited)
{
    struct stat st;
    if (!StatAbsolute(path, st))
        return false;
    if (S_ISDIR(st.st_mode))
    {
        if (!visited.emplace(st.st_dev, st.st_ino).second)
            return false;
        std::set<std::string> entries;
        ListDirectory(path, entries);
        for (const std::string& entry : entries)
            if (IsInUse(entry, visited))
                return true;
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return false;

    File file;
    if (!file.Open(path, kReadPermission, kFileFlagNone))
        return true;
    // A separate descriptor so the lock cannot be confused with one this
    // process already holds through another open of the same file.
    int fd = open(ToAbsolutePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    bool inUse = true;
    if (fd >= 0)
    {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            inUse = false;
            flock(fd, LOCK_UN);
        }
        close(fd);
    }
    file.Close();
    return inUse;
}
} // namespace

bool FileLock::Acquire(const std::string& path)
{
    Release();
    const int fd = ::open(ToAbsolutePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return false;
    }
    m_Descriptor = fd;
    return true;
}

void FileLock::Release()
{
    if (m_Descriptor < 0)
        return;
    flock(m_Descriptor, LOCK_UN);
    close(m_Descriptor);
    m_Descriptor = -1;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    VisitedDirectories visited;
    return IsInUse(path, visited);
}
