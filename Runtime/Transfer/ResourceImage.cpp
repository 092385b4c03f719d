/*
 * Opens the resource files that lie beside a serialized file, reading them whole into memory
 * except for the streamed kind, of which only the size is kept. OpenResourceImages creates an
 * image for each file that exists, and the group must go to ReleaseResourceImages to free them. A
 * file that exists but fails to load still fills its slot, as an invalid image of size 0.
 */
#include "Runtime/Transfer/ResourceImage.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
bool ReadWholeFileInto(const std::string& path, uint8_t*& data, size_t& size)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    // Opening a directory read-only can succeed, so the file type is checked on the open
    // descriptor.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    size = size_t(info.st_size);
    // An empty file still gets one byte, so its data is a real allocation.
    data = static_cast<uint8_t*>(TEVLO_MALLOC(kMemResource, size == 0 ? 1 : size));
    size_t done = 0;
    while (done < size)
    {
        ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before its reported size; the final comparison then reports
        // failure, and the partial buffer is left for the caller to free.
        if (got <= 0)
            break;
        done += size_t(got);
    }
    ::close(fd);
    return done == size;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}

ResourceImage::ResourceImage(const std::string& path, bool loadWhole) : m_Path(path)
{
    if (!loadWhole)
    {
        // Only the size is kept, so that locations handed out for streaming
        // can be checked against the file.
        struct stat info;
        m_Valid = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        m_Size = m_Valid ? size_t(info.st_size) : 0;
        return;
    }
    m_Valid = ReadWholeFileInto(path, m_Data, m_Size);
    if (!m_Valid)
    {
        ErrorString("Resource image couldn't be loaded completely");
        TEVLO_FREE(kMemResource, m_Data);
        m_Data = nullptr;
        m_Size = 0;
    }
}

ResourceImage::~ResourceImage()
{
    TEVLO_FREE(kMemResource, m_Data);
}

bool ResourceImage::ContainsRange(size_t offset, size_t size) const
{
    // Subtracting avoids a sum that could wrap. With 100 bytes, offset 90 and size 20 fail as 20 >
    // 10, while offset 100 with size 0 passes.
    return offset <= m_Size && size <= m_Size - offset;
}

const char* GetResourceImageExtension(ResourceImageGroupIndex index)
{
    static const char* const kExtensions[kResourceImageCount] = {"resG", "res", "resS"};
    return kExtensions[index];
}

ResourceImageGroup OpenResourceImages(const std::string& serializedFilePath)
{
    ResourceImageGroup group;
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        std::string path = serializedFilePath + "." + GetResourceImageExtension(ResourceImageGroupIndex(i));
        if (!IsRegularFile(path))
            continue;
        group.images[i] = TEVLO_NEW(ResourceImage, kMemResource)(path, i != kResourceImageStreamed);
    }
    return group;
}

void ReleaseResourceImages(ResourceImageGroup& group)
{
    // Taken by reference, so that the group's own slots are cleared and keep no pointer to a
    // deleted image.
    for (ResourceImage*& image : group.images)
    {
        TEVLO_DELETE(image, kMemResource);
        image = nullptr;
    }
}
