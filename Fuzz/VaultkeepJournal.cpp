// A group journal left in a save folder by a commit that died: whatever its
// bytes, completing it never touches a file that is not one of its own
// temporaries, never leaves the folder and never crashes.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/Vaultkeep/Vx2ByteStream.h"

namespace
{
std::string g_Folder;
std::string g_Journal;
const uint8_t kSave[] = {0x7E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7B};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = size == 0 || ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    return ok;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    char pattern[] = "/tmp/vx2-journal-XXXXXX";
    g_Folder = ::mkdtemp(pattern);
    // The journal of a process that is gone.
    const pid_t dead = ::fork();
    if (dead == 0)
        _exit(0);
    ::waitpid(dead, nullptr, 0);
    g_Journal = g_Folder + "/.vx2group-" + std::to_string(dead) + "-0123456789abcdef";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFile(g_Folder + "/playerHelm", kSave, sizeof kSave) || !WriteFile(g_Journal, data, size))
        return 0;
    Vx2FileSystem::CompleteInterruptedGroups(g_Folder);
    // No temporary exists, so no journal can have replaced the save.
    Vx2Bytes back;
    int error = 0;
    if (!Vx2FileSystem::ReadWholeFile(g_Folder + "/playerHelm", back, error) || back.size() != sizeof kSave)
        abort();
    // Whole or damaged, the journal is dealt with.
    if (Vx2FileSystem::IsFile(g_Journal))
        abort();
    return 0;
}
