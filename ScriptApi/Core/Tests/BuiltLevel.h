#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

// A level the data builder writes into a folder of the test's own, then read
// back through a persistent manager as a level loads.

// Writes what `add` puts into a data folder to "<test tmp>/<name>-<pid>" and
// makes it the base of relative paths; the folder, or empty after a failure.
inline std::string WriteBuiltLevel(const char* name, const std::function<void(DataFolderBuilder&)>& add)
{
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    DataFolderBuilder builder;
    add(builder);
    if (!builder.WriteFolder(folder))
    {
        ADD_FAILURE() << "the data builder could not write " << folder;
        return std::string();
    }
    SetBaseDirectoryForRelativePaths(folder);
    return folder;
}

// Reads every object of the serialized file `path` in file order and makes
// them unpersistent, as a level load does; their instance IDs.
inline std::vector<int32_t> ReadLevelObjects(PersistentManager& manager, const char* path)
{
    std::vector<int32_t> ids;
    SerializedFile* file = manager.GetSerializedFile(path);
    if (file == nullptr)
    {
        ADD_FAILURE() << path << " is not readable";
        return ids;
    }
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        const int32_t id = manager.GetInstanceIDFromPathAndFileID(path, info.localIdentifier);
        if (manager.ReadObject(id) == nullptr)
            ADD_FAILURE() << "object " << info.localIdentifier << " of " << path << " was not read";
        ids.push_back(id);
    }
    for (int32_t id : ids)
        manager.MakeObjectUnpersistent(id, 1);
    return ids;
}
