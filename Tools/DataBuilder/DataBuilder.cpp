#include "Tools/DataBuilder/DataBuilder.h"
#include <cerrno>
#include <sys/stat.h>
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
bool EnsureFolder(const std::string& folder)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}
}

bool BuildDefaultDataFolder(const std::string& folder)
{
    if (!EnsureFolder(folder))
        return false;
    const char* const kFiles[] = {"mainData", "sharedassets0.assets"};
    for (const char* name : kFiles)
    {
        ByteVector bytes;
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
