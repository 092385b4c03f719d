#pragma once
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "Libraries/Vaultkeep/Vx2ByteStream.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"

// A fresh persistent folder for each test, restored afterwards.
class Vx2Folder
{
public:
    Vx2Folder()
    {
        const char* root = std::getenv("TEVLO_TEST_TMP");
        std::string base = root ? root : "/tmp";
        Vx2FileSystem::CreateFolder(base);
        std::string pattern = base + "/vx2-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path = ::mkdtemp(buffer.data());
        Vx2GlobalSettings::ResetToBuiltInDefaults();
        Vx2GlobalSettings::persistentDataPath = path;
    }
    ~Vx2Folder()
    {
        Vx2FileSystem::DeleteRecursively(path);
        Vx2GlobalSettings::ResetToBuiltInDefaults();
        Vx2GlobalSettings::persistentDataPath.clear();
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::vector<uint8_t> Read(const std::string& name) const
    {
        Vx2Bytes bytes;
        int error = 0;
        Vx2FileSystem::ReadWholeFile(File(name), bytes, error);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        Vx2FileSystem::ReplaceFileContents(File(name), bytes.data(), bytes.size());
    }

    std::string path;
};
