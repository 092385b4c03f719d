/*
 * Reads and writes runs of bytes in memory or in an open file, and replaces files on disk so that
 * a crash does not leave them half written. A single save runs from CreateTemporaryBeside through
 * the writing of the bytes to CommitTemporary, which syncs and renames. A group of files goes
 * through CommitGroup, whose journal lets CompleteInterruptedGroups repeat the renames after a
 * crash. Leftovers are judged by the process id in their name and by a lock on the open
 * descriptor, so a commit keeps its descriptors open until its renames are done. Cleaning up
 * finishes interrupted groups first, because they still need their temporaries.
 */
#include "Libraries/Vaultkeep/Vx2ByteStream.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/LogAssert.h"

Vx2MemoryBytes::Vx2MemoryBytes(const uint8_t* data, size_t length, bool fixedSize) : m_Bytes(data, data + length), m_Fixed(fixedSize) {}

size_t Vx2MemoryBytes::Read(uint8_t* buffer, size_t count)
{
    int64_t size = Length();
    // SetPosition bounds the position only from below, and SetLength does not move it, so it can
    // lie past the end; that reads as the end of the data.
    if (m_Position >= size)
        return 0;
    size_t n = size_t(std::min<int64_t>(int64_t(count), size - m_Position));
    // A request for zero bytes leaves before memcpy, so the buffer may then be null.
    if (n == 0)
        return 0;
    std::memcpy(buffer, m_Bytes.data() + m_Position, n);
    m_Position += int64_t(n);
    return n;
}

bool Vx2MemoryBytes::Write(const uint8_t* data, size_t count)
{
    // A write that starts past the end also creates the bytes between. With 4 bytes held, position
    // 6 and count 2, end is 8 and resize adds bytes 4 to 7, of which the copy fills 6 and 7. A
    // write that ends inside the data leaves the length alone.
    uint64_t end = uint64_t(m_Position) + count;
    if (end > m_Bytes.size())
    {
        // The refusal comes before anything is changed, so a fixed stream keeps its bytes and
        // position. Overwriting within its length is still allowed.
        if (m_Fixed)
            return false;
        m_Bytes.resize(size_t(end));
    }
    if (count)
        std::memcpy(m_Bytes.data() + m_Position, data, count);
    m_Position = int64_t(end);
    return true;
}

bool Vx2MemoryBytes::SetLength(int64_t length)
{
    if (length < 0 || (m_Fixed && uint64_t(length) != m_Bytes.size()))
        return false;
    m_Bytes.resize(size_t(length));
    return true;
}

Vx2FileBytes::~Vx2FileBytes()
{
    Close();
}

bool Vx2FileBytes::Open(const std::string& path, Mode mode)
{
    // The object owns one descriptor at a time, so a file that is still open is closed before its
    // number is overwritten.
    Close();
    int flags = O_CLOEXEC;
    if (mode == kOpenExisting)
        flags |= O_RDWR;
    else if (mode == kCreateOrTruncate)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else
        flags |= O_WRONLY | O_CREAT | O_APPEND;
    m_Fd = ::open(path.c_str(), flags, 0644);
    // A file that may not be written is still opened for reading. Open then reports success, and
    // it is a later Write or SetLength that fails.
    if (m_Fd < 0 && mode == kOpenExisting && (errno == EACCES || errno == EROFS))
        m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    m_Append = mode == kAppend;
    m_KnownLength = -1;
    m_Path = path;
    m_Position = 0;
    return m_Fd >= 0;
}

void Vx2FileBytes::Adopt(int fd, const std::string& path)
{
    Close();
    m_KnownLength = -1;
    m_Fd = fd;
    m_Path = path;
    m_Position = 0;
}

int Vx2FileBytes::Release()
{
    int fd = m_Fd;
    // With the descriptor forgotten here, neither Close nor the destructor touches it again;
    // closing it is now up to the caller.
    m_Fd = -1;
    return fd;
}

bool Vx2FileBytes::Close()
{
    if (m_Fd < 0)
        return true;
    bool ok = ::close(m_Fd) == 0;
    // The number is dropped even when close reports an error: Linux has released the descriptor by
    // then, and a second close could hit a file that another thread has just opened under the same
    // number.
    m_Fd = -1;
    return ok;
}

size_t Vx2FileBytes::Read(uint8_t* buffer, size_t count)
{
    size_t total = 0;
    while (m_Fd >= 0 && total < count)
    {
        // pread takes the offset from m_Position and leaves the descriptor's own offset alone, so
        // SetPosition needs no system call. A short read goes round again. Both the end of the
        // file and an error end the loop, and the caller sees either one only as a smaller count.
        ssize_t n = ::pread(m_Fd, buffer + total, count - total, m_Position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += size_t(n);
        m_Position += n;
    }
    return total;
}

bool Vx2FileBytes::Write(const uint8_t* data, size_t count)
{
    // Forgotten before the first byte goes out, so that a write failing halfway cannot leave an
    // outdated length behind.
    m_KnownLength = -1;
    size_t total = 0;
    while (m_Fd >= 0 && total < count)
    {
        // In append mode the kernel places the bytes at the end of the file, whatever m_Position
        // says. The position still advances by the bytes written, also by those that went out
        // before a failure.
        ssize_t n = m_Append ? ::write(m_Fd, data + total, count - total) : ::pwrite(m_Fd, data + total, count - total, m_Position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        total += size_t(n);
        m_Position += n;
    }
    return m_Fd >= 0;
}

int64_t Vx2FileBytes::Length() const
{
    if (m_KnownLength >= 0)
        return m_KnownLength;
    struct stat st;
    // A closed file or a failed fstat gives 0, and that 0 is not remembered, so the next call asks
    // again.
    if (m_Fd < 0 || ::fstat(m_Fd, &st) != 0)
        return 0;
    m_KnownLength = int64_t(st.st_size);
    return m_KnownLength;
}

bool Vx2FileBytes::SetLength(int64_t length)
{
    m_KnownLength = -1;
    return m_Fd >= 0 && length >= 0 && ::ftruncate(m_Fd, length) == 0;
}

namespace Vx2FileSystem
{
std::string FolderOf(const std::string& path)
{
    // The result can be opened as a folder for each shape of path: "a/b" gives "a", "/b" gives
    // "/", and a bare "b" gives ".".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        // Each prefix that ends at a slash is made in turn. For "/a/b" the first prefix is empty
        // and skipped, then come "/a" and "/a/b". A prefix that exists already is no error, which
        // also covers another process creating it at the same moment.
        partial = path.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so only this check tells
    // whether a folder is really there.
    return IsFolder(path);
}

namespace
{
std::atomic<CommitHook> g_CommitHook{nullptr};

// The hook runs on the committing thread, in the middle of the commit, with the descriptors and
// locks of that moment still held. Without a hook this is a single atomic load.
void ReachStage(CommitStage stage)
{
    if (CommitHook hook = g_CommitHook.load(std::memory_order_acquire))
        hook(stage);
}

// Temporaries are named ".<file>.vx2tmp-<process id>-<16 hex digits>".
const char kTemporaryMarker[] = ".vx2tmp-";
// The "%016llx" formats that build names and the loop in TemporaryOwner that parses them both
// depend on this width. If they disagreed, leftovers would no longer be recognized.
constexpr size_t kTemporaryIdDigits = 16;

std::string TemporaryPrefix(const std::string& fileName)
{
    return "." + fileName + kTemporaryMarker;
}

// A different id for every temporary of this process; a forked child shares
// the sequence but not the process id.
uint64_t NextTemporaryId()
{
    static std::atomic<uint64_t> s_Next{0};
    static const uint64_t s_Base = [] {
        uint64_t base = 0;
        // GRND_NONBLOCK makes getrandom fail rather than wait when the system has no random data
        // ready yet; the process id then separates the sequences of different processes.
        if (::getrandom(&base, sizeof base, GRND_NONBLOCK) != ssize_t(sizeof base))
            base = uint64_t(::getpid()) << 32;
        return base;
    }();
    // The multiplier is odd, so multiplying modulo 2^64 maps different counter values to different
    // ids. Relaxed order is enough, since only the uniqueness of the counter value matters.
    return s_Base + s_Next.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
}

// The process id of a temporary name of the file, or 0 when the name is not
// one (an old-style or foreign name is never taken for a temporary).
pid_t TemporaryOwner(const char* name, const std::string& prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* p = name + prefix.size();
    // Process ids are written without leading zeros, so such a name was not made here. It also
    // keeps 0 free to mean "no owner".
    if (*p == '0')
        return 0;
    long long pid = 0;
    size_t digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    {
        pid = pid * 10 + (*p - '0');
        // Checked after each digit, so that a long run of digits can neither overflow the sum nor
        // be cut down to the id of some other process.
        if (pid > INT_MAX)
            return 0;
    }
    if (digits == 0 || pid <= 0 || *p != '-')
        return 0;
    ++p;
    // Only lowercase digits pass, as the name format writes them. A name that ends early stops
    // here too, because its terminating zero is not a hex digit. For the file "a",
    // ".a.vx2tmp-412-" followed by 16 such digits gives 412, and one character more gives 0.
    for (size_t i = 0; i < kTemporaryIdDigits; ++i, ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
            return 0;
    return *p == '\0' ? pid_t(pid) : 0;
}

bool ProcessIsGone(pid_t pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists under another user, so ESRCH alone counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes one temporary when its lock is free and it is still the same file.
void RemoveIfUnlocked(int folder, const char* name)
{
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a pipe
    // that happens to have such a name.
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, named;
    // The name may have come to mean another file between the open and the lock. Comparing device
    // and inode after the lock is taken ensures that the file about to be unlinked is the one that
    // was locked.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}
} // namespace

void SetCommitHookForTesting(CommitHook hook)
{
    g_CommitHook.store(hook, std::memory_order_release);
}

int CreateTemporaryBeside(const std::string& folder, const std::string& fileName, std::string& outPath)
{
    // Hidden, unique and made with O_EXCL: no save, whatever its name, can be
    // the temporary file of another.
    const std::string base = folder + "/" + TemporaryPrefix(fileName) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char id[kTemporaryIdDigits + 1];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(NextTemporaryId()));
        const std::string path = base + id;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name that is already taken is worth another id. Any other error would come back
        // on each attempt, so it ends the loop with errno intact.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        ::fchmod(fd, 0644);
        // Held until the commit closes the file, also by the kernel's own
        // release when the process dies. A file system without locks still
        // has the process id in the name.
        ::flock(fd, LOCK_EX | LOCK_NB);
        // Set on success only. From here the caller has both the descriptor and the file to
        // dispose of, normally by handing them to CommitTemporary.
        outPath = path;
        ReachStage(CommitStage::TemporaryCreated);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Takes over the descriptor and the temporary: on each path the descriptor is closed and the
// temporary is either renamed or unlinked, so the caller must not touch them afterwards. False can
// also come from a sync or close after the rename, when the destination already has the new bytes.
bool CommitTemporary(int fd, const std::string& temporaryPath, const std::string& destination)
{
    ReachStage(CommitStage::TemporaryWritten);
    // The bytes must be on disk before the rename. In the other order a crash could leave the
    // destination's name on a file whose contents never arrived.
    bool ok = ::fsync(fd) == 0;
    if (ok)
        ReachStage(CommitStage::TemporarySynced);
    // The descriptor, and with it the lock, stays open until the rename is
    // done: an unlocked temporary of a live process is still never removed,
    // but this way no other process has to rely on the process id alone.
    if (ok && ::rename(temporaryPath.c_str(), destination.c_str()) == 0)
    {
        ReachStage(CommitStage::Renamed);
        int dir = ::open(FolderOf(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0)
        {
            // The rename is an entry in the folder, so it takes a sync of the folder itself to
            // make it last through a crash.
            ok = ::fsync(dir) == 0;
            ::close(dir);
        }
        ok = ::close(fd) == 0 && ok;
        RemoveStaleTemporaries(FolderOf(destination), NameOf(destination));
        return ok;
    }
    // unlink and close may set errno themselves, so the error that stopped the commit is put back
    // for the caller.
    int error = errno;
    ::unlink(temporaryPath.c_str());
    ::close(fd);
    errno = error;
    return false;
}

// The folder opened for reading its entries, or null; closedir closes it.
static DIR* OpenFolderAt(int parentFd, const char* path, int extraFlags)
{
    const int fd = ::openat(parentFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor, and closedir closes both. Only when fdopendir
    // fails must it be closed separately.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr)
        ::close(fd);
    return dir;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    // A group that died with its journal in place still owns temporaries of
    // this file: it is completed first, so that none of them goes.
    CompleteInterruptedGroups(folder);
    DIR* dir = OpenFolderAt(AT_FDCWD, folder.c_str(), 0);
    if (dir == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(fileName);
    const pid_t self = ::getpid();
    // Names are collected first and removed after the scan, since changing a folder while readdir
    // walks it leaves open which entries still turn up.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir))
    {
        // This process's own temporaries belong to commits still running on
        // other threads: a commit that fails removes its own.
        const pid_t owner = TemporaryOwner(entry->d_name, prefix);
        if (owner != 0 && owner != self && ProcessIsGone(owner))
            stale.push_back(entry->d_name);
    }
    for (const std::string& name : stale)
        RemoveIfUnlocked(::dirfd(dir), name.c_str());
    ::closedir(dir);
}

bool ReplaceFileContents(const std::string& path, const uint8_t* data, size_t length)
{
    std::string temporary;
    int fd = CreateTemporaryBeside(FolderOf(path), NameOf(path), temporary);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < length)
    {
        ssize_t n = ::write(fd, data + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The commit was never reached, so the temporary is removed here; the old file at the
            // path has not been touched.
            int error = errno;
            ::unlink(temporary.c_str());
            ::close(fd);
            errno = error;
            return false;
        }
        written += size_t(n);
    }
    return CommitTemporary(fd, temporary, path);
}

bool ReadWholeFile(const std::string& path, Vx2Bytes& out, int& errorNumber)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        errorNumber = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        errorNumber = EISDIR;
        ::close(fd);
        return false;
    }
    // The size is taken once. Bytes appended later are not read, and if the file shrinks
    // meanwhile, read returns 0 and the buffer is cut to what did arrive.
    out.resize(size_t(st.st_size));
    size_t total = 0;
    while (total < out.size())
    {
        ssize_t n = ::read(fd, out.data() + total, out.size() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            errorNumber = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        total += size_t(n);
    }
    out.resize(total);
    ::close(fd);
    return true;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace
{
// Works relative to an open parent folder, so renaming a folder higher up does not send the
// deletion elsewhere. A name that is already gone counts as deleted, and a symbolic link is itself
// removed, not what it points to.
bool DeleteInside(int parent, const char* name)
{
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name, 0) == 0;
    DIR* dir = OpenFolderAt(parent, name, O_NOFOLLOW);
    if (dir == nullptr)
        return false;
    bool ok = true;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    // The recursive call stands before "&& ok" so that one failure does not keep the remaining
    // entries from being deleted. The folder itself is removed only if all of them went.
    for (const std::string& child : names)
        ok = DeleteInside(::dirfd(dir), child.c_str()) && ok;
    ::closedir(dir);
    return ok && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
}

bool DeleteRecursively(const std::string& path)
{
    std::string trimmed = path;
    // With its slash, "a/b/" would give NameOf an empty name. A path of slashes alone shrinks to
    // "/" and is refused below.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed.empty() || trimmed == "/")
        return false;
    int parent = ::open(FolderOf(trimmed).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    bool ok = DeleteInside(parent, NameOf(trimmed).c_str());
    ::close(parent);
    return ok;
}

bool MoveNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS say that the file system or kernel lacks the flag. Any other error, such
    // as EEXIST for a taken target, is the answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link refuses an existing target.
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    {
        if (::link(from.c_str(), to.c_str()) != 0)
            return false;
        // For a moment both names refer to the same file. If this unlink fails, the result is
        // false although the target exists, and the old name remains as well.
        return ::unlink(from.c_str()) == 0;
    }
    // Folders cannot be hard linked, and a plain rename would replace an empty folder, so the
    // target is looked up first.
    if (::lstat(to.c_str(), &st) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Group commits.

namespace
{
// Journals are named ".vx2group-<process id>-<16 hex digits>"; while one is
// written it carries ".new" behind that, and only the complete, synced
// journal is renamed to the name that recovery acts on.
const char kJournalPrefix[] = ".vx2group-";
const char kJournalNewSuffix[] = ".new";
const char kJournalMagic[8] = {'V', 'X', '2', 'G', 'R', 'O', 'U', 'P'};
constexpr uint32_t kJournalVersion = 1;
constexpr uint32_t kMaxGroupMembers = 256;
// Well above what a full group needs: 256 members with two names of at most 255 bytes, each behind
// a 2-byte length, take 131584 bytes, plus 24 for header and checksum.
constexpr size_t kMaxJournalBytes = 1 << 20;

// Tells a torn or damaged journal from a complete one. The result is stored on disk and may be
// checked by another process, so changing the calculation makes existing journals unreadable.
uint64_t Checksum(const uint8_t* data, size_t length)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 258 in two bytes becomes 2, 1. Higher
    // bytes that do not fit are dropped, so the caller picks a sufficient width.
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool WriteAll(int fd, const uint8_t* data, size_t length)
{
    size_t written = 0;
    while (written < length)
    {
        ssize_t n = ::write(fd, data + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

bool SyncFolder(const std::string& folder)
{
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

// A bare file name: no folder part, nothing that leaves the folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('/') == std::string::npos &&
        name.find('\0') == std::string::npos;
}

std::vector<uint8_t> EncodeJournal(const std::vector<std::pair<std::string, std::string>>& renames)
{
    // Layout: 8 bytes of magic, a 4-byte version, a 4-byte count, then for each rename both names
    // with a 2-byte length in front, and last an 8-byte checksum of everything before it. One file
    // "a" with a 30-byte temporary name takes 16 + 32 + 3 + 8 = 59 bytes. DecodeJournal must
    // change along with it.
    std::vector<uint8_t> out(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    PutLE(out, kJournalVersion, 4);
    PutLE(out, renames.size(), 4);
    for (const auto& [from, to] : renames)
        for (const std::string* name : {&from, &to})
        {
            PutLE(out, name->size(), 2);
            out.insert(out.end(), name->begin(), name->end());
        }
    PutLE(out, Checksum(out.data(), out.size()), 8);
    return out;
}

// The renames of a journal; false when it is damaged in any way, or names
// anything but the temporaries of its own files in its own folder.
bool DecodeJournal(const Vx2Bytes& bytes, std::vector<std::pair<std::string, std::string>>& renames)
{
    renames.clear();
    // The smallest size that can hold magic, version, count and checksum is 24 bytes; the
    // subtraction below relies on it.
    if (bytes.size() < sizeof kJournalMagic + 16 || bytes.size() > kMaxJournalBytes)
        return false;
    const size_t body = bytes.size() - 8;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= uint64_t(bytes[body + size_t(i)]) << (8 * i);
    if (stored != Checksum(bytes.data(), body) || std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0)
        return false;
    size_t at = sizeof kJournalMagic;
    auto take = [&](int width, uint64_t& value) {
        // The position never passes body, so the subtraction cannot wrap, and the checksum is
        // never read as a field.
        if (body - at < size_t(width))
            return false;
        value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t(bytes[at++]) << (8 * i);
        return true;
    };
    uint64_t version = 0, count = 0;
    if (!take(4, version) || version != kJournalVersion || !take(4, count) || count == 0 || count > kMaxGroupMembers)
        return false;
    for (uint64_t i = 0; i < count; ++i)
    {
        std::string names[2];
        for (std::string& name : names)
        {
            uint64_t length = 0;
            if (!take(2, length) || body - at < length)
                return false;
            name.assign(reinterpret_cast<const char*>(bytes.data() + at), size_t(length));
            at += size_t(length);
            if (!IsPlainName(name))
                return false;
        }
        // Ties each source to its target: a temporary starting with ".a.vx2tmp-" may only be
        // renamed to "a".
        if (names[0].compare(0, TemporaryPrefix(names[1]).size(), TemporaryPrefix(names[1])) != 0)
            return false;
        renames.emplace_back(names[0], names[1]);
    }
    // Bytes left over between the last name and the checksum make the journal invalid too.
    return at == body;
}

// The owner of a journal name ("-new" ones too when `pending` is set), 0 for
// any other name.
pid_t JournalOwner(const char* name, bool& pending)
{
    std::string text = name;
    // ".vx2group-412-" with 16 digits and ".new" is pending and owned by 412; without ".new" it is
    // the finished journal of the same owner. The flag describes the ending alone, so it means
    // something only when the returned owner is not 0.
    pending = text.size() > std::strlen(kJournalNewSuffix) &&
        text.compare(text.size() - std::strlen(kJournalNewSuffix), std::string::npos, kJournalNewSuffix) == 0;
    if (pending)
        text.resize(text.size() - std::strlen(kJournalNewSuffix));
    // The same shape as a temporary's name, with the journal's own prefix.
    return TemporaryOwner(text.c_str(), kJournalPrefix);
}

void CompleteOneGroup(int folderFd, const std::string& folder, const char* name, bool pending)
{
    int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, named;
    // Held by a live commit, or replaced since it was listed: not ours.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
    {
        ::close(fd);
        return;
    }
    if (pending)
    {
        // The journal never got into place: nothing was renamed, and the
        // group's temporaries go with the next commit of their files.
        ::unlinkat(folderFd, name, 0);
        ::close(fd);
        return;
    }
    Vx2Bytes bytes;
    bool readOk = held.st_size >= 0 && size_t(held.st_size) <= kMaxJournalBytes;
    if (readOk)
    {
        bytes.resize(size_t(held.st_size));
        size_t total = 0;
        while (total < bytes.size())
        {
            ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += size_t(n);
        }
        bytes.resize(total);
    }
    std::vector<std::pair<std::string, std::string>> renames;
    if (!readOk || !DecodeJournal(bytes, renames))
    {
        std::string message = "Vaultkeep 2 Error: The group journal " + folder + "/" + name +
            " is damaged and was discarded; the files of its group keep their old contents.";
        ErrorString(message.c_str());
        ::unlinkat(folderFd, name, 0);
        ::close(fd);
        return;
    }
    // Repeating the renames is harmless: if the first of three was done before the crash, its
    // temporary is missing and only the other two are renamed. The folder is synced before the
    // journal is unlinked, since otherwise a second crash could lose some renames together with
    // the record of them.
    bool ok = true;
    for (const auto& [from, to] : renames)
    {
        struct stat st;
        // Gone means renamed already, before the commit died.
        if (::fstatat(folderFd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || ::renameat(folderFd, from.c_str(), folderFd, to.c_str()) != 0)
            ok = false;
    }
    // A group that could not be completed keeps its journal for another try.
    if (ok && ::fsync(folderFd) == 0)
    {
        ::unlinkat(folderFd, name, 0);
        ::fsync(folderFd);
    }
    ::close(fd);
}
} // namespace

bool CommitGroup(const std::vector<GroupMember>& members)
{
    if (members.empty())
        return true;
    if (members.size() > kMaxGroupMembers)
        return false;
    const std::string folder = FolderOf(members[0].destination);
    struct Staged
    {
        int fd = -1;
        std::string temporary;
    };
    std::vector<Staged> staged;
    // Staged closes nothing by itself, so each early exit before the journal is in place must go
    // through here to unlink the temporaries and release their locks.
    auto abandon = [&staged]() {
        for (Staged& s : staged)
        {
            ::unlink(s.temporary.c_str());
            ::close(s.fd);
        }
        return false;
    };
    for (const GroupMember& member : members)
    {
        // One journal serves one folder, and its names carry no folder part. The comparison is by
        // text, so two spellings of the same folder count as different.
        if (FolderOf(member.destination) != folder || member.bytes == nullptr)
            return abandon();
        Staged s;
        s.fd = CreateTemporaryBeside(folder, NameOf(member.destination), s.temporary);
        if (s.fd < 0)
            return abandon();
        // Recorded before the first byte is written, so that abandon also removes a temporary
        // whose write or sync fails.
        staged.push_back(s);
        if (!WriteAll(s.fd, member.bytes->data(), member.bytes->size()))
            return abandon();
        ReachStage(CommitStage::TemporaryWritten);
        if (::fsync(s.fd) != 0)
            return abandon();
        ReachStage(CommitStage::TemporarySynced);
    }

    std::vector<std::pair<std::string, std::string>> renames;
    for (size_t i = 0; i < members.size(); ++i)
        renames.emplace_back(NameOf(staged[i].temporary), NameOf(members[i].destination));
    const std::vector<uint8_t> journal = EncodeJournal(renames);
    std::string journalPath;
    int journalFd = -1;
    for (int attempt = 0; attempt < 100 && journalFd < 0; ++attempt)
    {
        char id[kTemporaryIdDigits + 1];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(NextTemporaryId()));
        journalPath = folder + "/" + kJournalPrefix + std::to_string(::getpid()) + "-" + id;
        journalFd = ::open((journalPath + kJournalNewSuffix).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (journalFd < 0 && errno != EEXIST)
            break;
    }
    if (journalFd < 0)
        return abandon();
    ::flock(journalFd, LOCK_EX | LOCK_NB);
    const std::string pendingPath = journalPath + kJournalNewSuffix;
    // The order matters: the journal is synced under its ".new" name, then renamed, then the
    // folder is synced. That last sync also puts the names of the temporaries on disk, so a
    // journal found after a crash refers to files that exist.
    if (!WriteAll(journalFd, journal.data(), journal.size()) || ::fsync(journalFd) != 0 ||
        ::rename(pendingPath.c_str(), journalPath.c_str()) != 0 || !SyncFolder(folder))
    {
        // Whether or not the rename reached the disk, no file was replaced:
        // the journal goes under either name, and with it the group.
        ::unlink(pendingPath.c_str());
        ::unlink(journalPath.c_str());
        ::close(journalFd);
        return abandon();
    }
    ReachStage(CommitStage::JournalWritten);

    // From here on the group is committed: a failed rename leaves the
    // journal, and the next opening of the folder finishes the job.
    bool ok = true;
    for (size_t i = 0; i < members.size(); ++i)
    {
        if (::rename(staged[i].temporary.c_str(), members[i].destination.c_str()) != 0)
        {
            ok = false;
            // The remaining files are still renamed, because the group is already committed and
            // the journal covers the one that failed.
            continue;
        }
        ReachStage(CommitStage::Renamed);
    }
    // The renames must be on disk before the journal is unlinked below, as it is the only record
    // from which they could be repeated.
    ok = SyncFolder(folder) && ok;
    for (Staged& s : staged)
        ::close(s.fd);
    if (ok)
    {
        ok = ::unlink(journalPath.c_str()) == 0 && SyncFolder(folder);
        if (ok)
            ReachStage(CommitStage::GroupCommitted);
    }
    ::close(journalFd);
    // The journal's lock has been released by now. If a step above failed and left the journal,
    // the first of these calls already tries the group again through CompleteInterruptedGroups;
    // the result still reports the first attempt.
    for (const GroupMember& member : members)
        RemoveStaleTemporaries(folder, NameOf(member.destination));
    return ok;
}

void CompleteInterruptedGroups(const std::string& folder)
{
    DIR* dir = OpenFolderAt(AT_FDCWD, folder.c_str(), 0);
    if (dir == nullptr)
        return;
    struct Found
    {
        std::string name;
        bool pending;
    };
    // Listed completely before any is handled, because completing a group renames and unlinks
    // entries in this same folder.
    std::vector<Found> found;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(dir))
    {
        if (std::strncmp(entry->d_name, kJournalPrefix, sizeof kJournalPrefix - 1) != 0)
            continue;
        bool pending = false;
        const pid_t owner = JournalOwner(entry->d_name, pending);
        // This process's own journals are taken only once their commit let
        // go of the lock (a commit that failed after its journal).
        if (owner != 0 && (owner == self || ProcessIsGone(owner)))
            found.push_back({entry->d_name, pending});
    }
    for (const Found& f : found)
        CompleteOneGroup(::dirfd(dir), folder, f.name.c_str(), f.pending);
    ::closedir(dir);
}
}
