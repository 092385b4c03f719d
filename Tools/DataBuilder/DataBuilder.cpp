#include "Tools/DataBuilder/DataBuilder.h"
#include <algorithm>
#include "Tools/DataBuilder/DataFolderBuilder.h"

void AddDefaultDataObjects(DataFolderBuilder& builder)
{
    // Global managers of "mainData", made by the class factory with their
    // defaults: the time manager (5) and the input manager (13).
    for (int classID : {5, 13})
        builder.CreateObject("mainData", classID);
}

bool BuildDefaultDataFolder(const std::string& folder)
{
    DataFolderBuilder builder;
    AddDefaultDataObjects(builder);
    if (!builder.WriteFolder(folder))
        return false;
    // Files no subsystem filled are still written, empty, so that the player
    // finds its start-up files.
    const std::vector<std::string> names = builder.GetFileNames();
    for (const char* name : {"mainData", "sharedassets0.assets"})
    {
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        ByteVector bytes;
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
