#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

using Vx2Bytes = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemFile>>;

// A seekable run of bytes under a writer or reader: memory or an open file.
class Vx2ByteStream
{
public:
    virtual ~Vx2ByteStream() = default;
    // Bytes read at the position (fewer at the end); advances the position.
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
    virtual bool Write(const uint8_t* data, size_t count) = 0;
    virtual int64_t Length() const = 0;
    virtual bool SetLength(int64_t length) = 0;
    int64_t Position() const { return m_Position; }
    void SetPosition(int64_t position) { m_Position = position < 0 ? 0 : position; }

protected:
    int64_t m_Position = 0;
};

class Vx2MemoryBytes : public Vx2ByteStream
{
public:
    Vx2MemoryBytes() = default;
    // Over a copy of `data`; a fixed stream refuses to grow.
    Vx2MemoryBytes(const uint8_t* data, size_t length, bool fixedSize);

    size_t Read(uint8_t* buffer, size_t count) override;
    bool Write(const uint8_t* data, size_t count) override;
    int64_t Length() const override { return int64_t(m_Bytes.size()); }
    bool SetLength(int64_t length) override;
    const Vx2Bytes& Bytes() const { return m_Bytes; }

private:
    Vx2Bytes m_Bytes;
    bool m_Fixed = false;
};

class Vx2FileBytes : public Vx2ByteStream
{
public:
    enum Mode { kOpenExisting, kCreateOrTruncate, kAppend };
    ~Vx2FileBytes() override;
    // False with errno set when the file cannot be opened.
    bool Open(const std::string& path, Mode mode);
    // Takes an open descriptor (a fresh temporary file).
    void Adopt(int fd, const std::string& path);
    bool Close();
    // Gives up the descriptor without closing it.
    int Release();
    int Descriptor() const { return m_Fd; }
    const std::string& Path() const { return m_Path; }

    size_t Read(uint8_t* buffer, size_t count) override;
    bool Write(const uint8_t* data, size_t count) override;
    int64_t Length() const override;
    bool SetLength(int64_t length) override;

private:
    int m_Fd = -1;
    bool m_Append = false;
    // The length as last asked; reads ask per item, so it is kept until a write.
    mutable int64_t m_KnownLength = -1;
    std::string m_Path;
};

// File-system steps of the save commit.
namespace Vx2FileSystem
{
// Creates the folder and its missing parents.
bool CreateFolder(const std::string& path);
// Creates a new, uniquely named hidden file in `folder`, next to `fileName`;
// -1 on failure. The name carries the creating process's id, and the open
// file holds a lock until it is committed or closed, so that a later commit
// can tell a temporary whose writer died from one still being written.
int CreateTemporaryBeside(const std::string& folder, const std::string& fileName, std::string& outPath);
// Syncs the open file, renames it over `destination` and syncs the folder, so
// that after a crash the destination holds either its old or its new bytes;
// then removes what dead commits of the same file left behind.
bool CommitTemporary(int fd, const std::string& temporaryPath, const std::string& destination);
// Removes the temporaries of `fileName` in `folder` that no live commit owns:
// made by another process that no longer exists, and not locked by anyone.
// Anything it cannot be sure of stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName);
// Writes `data` through a temporary file and CommitTemporary.
bool ReplaceFileContents(const std::string& path, const uint8_t* data, size_t length);
bool ReadWholeFile(const std::string& path, Vx2Bytes& out, int& errorNumber);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
// Removes a file, or a folder with everything in it, never following a
// symbolic link; refuses "/" and the empty path.
bool DeleteRecursively(const std::string& path);
// Renames without replacing an existing target.
bool MoveNoReplace(const std::string& from, const std::string& to);
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// One file of a group commit: its final bytes and where they go.
struct GroupMember
{
    std::string destination;
    const Vx2Bytes* bytes = nullptr;
};
// Commits files of one folder as one: every temporary written and synced,
// then a journal naming them all, then the renames, then the journal goes.
// A crash before the journal is in place leaves every old file; a crash
// after it leaves a journal that CompleteInterruptedGroups finishes. False
// when a step failed; the files then keep their old contents unless the
// journal was already in place, in which case it stays for the next opening
// of the folder to complete.
bool CommitGroup(const std::vector<GroupMember>& members);
// Completes the groups in `folder` whose commit died after its journal was
// in place, and removes the journals of groups that never got that far. A
// damaged journal is discarded with an error in the log: its files keep
// their old contents. Journals of live commits stay.
void CompleteInterruptedGroups(const std::string& folder);

// The points of a commit where a test may stop or kill the process.
enum class CommitStage
{
    TemporaryCreated, // the temporary exists and is locked, nothing written
    TemporaryWritten, // every byte written, not yet synced
    TemporarySynced,  // synced, not yet renamed over the file
    Renamed,          // the file holds the new bytes; folder not yet synced
    JournalWritten,   // a group's journal is synced in place, nothing renamed
    GroupCommitted,   // every file of a group renamed and its journal removed
};
using CommitHook = void (*)(CommitStage stage);
void SetCommitHookForTesting(CommitHook hook);
}
