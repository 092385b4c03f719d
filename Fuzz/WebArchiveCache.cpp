// The disk-cache readers write the files an archive's directory names into
// a temporary folder of the asset cache: names, offsets and sizes are outside
// input. Whatever they say, nothing may be written outside the cache, the
// temporary folder is gone once its reader is, and nothing may crash.
#include <stdlib.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Network/FileStreamDiskCache.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Player/AssetCache.h"

namespace
{
std::string g_Scratch;
std::string g_Library;
ByteVector g_Seed;

// Every path below `folder`, relative to it; symbolic links are not followed
// (the writer never makes one).
void Walk(const std::string& folder, const std::string& prefix, std::set<std::string>& out)
{
    std::set<std::string> items;
    ListDirectory(folder, items);
    for (const std::string& item : items)
    {
        const std::string name = prefix + GetFileNameFromPath(item);
        out.insert(name);
        if (DirectoryExists(item))
            Walk(item, name + "/", out);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    char pattern[] = "/tmp/tevlo-fuzz-webcache-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    g_Scratch = pattern;
    g_Library = JoinPath(g_Scratch, "Library");
    CreateDirectoryRecursive(g_Library);
    SetAssetCacheLibraryFolder(g_Library);
    GetCachingManager().SetCurrentCache("Shared", 1 << 20, false);
    using namespace webarchive_fixtures;
    const std::string data = BuildData({{"a", std::string(200, 'a')}, {"dir/b", "bbbb"}, {"../c", std::string(3000, 'c')}, {"d", ""}});
    g_Seed.assign(data.begin(), data.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t split = size_t(data[0]) * 37 + 1;
    const bool compressed = (data[1] & 1) != 0;
    const bool finish = (data[1] & 2) == 0;
    const ByteVector bytes = FuzzBytesOverSeed(data + 2, size - 2, g_Seed);
    if (bytes.size() > (1u << 16))
        return 0;
    {
        std::unique_ptr<FileStream> reader;
        std::string section(bytes.begin(), bytes.end());
        if (compressed)
        {
            reader = std::make_unique<CompressedFileStreamDiskCache>("http://127.0.0.1/fuzz.pack", 1);
            section = webarchive_fixtures::CompressLzma(section);
        }
        else
        {
            auto stored = std::make_unique<UncompressedFileStreamDiskCache>("http://127.0.0.1/fuzz.pack", 1);
            stored->SetExpectedSize(section.size());
            reader = std::move(stored);
        }
        for (size_t at = 0; at < section.size() && !reader->HasError(); at += split)
            reader->ProcessData(reinterpret_cast<const uint8_t*>(section.data()) + at, std::min(section.size() - at, std::max<size_t>(split, 13)));
        if (finish && reader->GetProcessedSize() == reader->GetExpectedSize())
            reader->Finish();
        else
            reader->Abort();
    }
    // Only the library folder beside it, only the cache inside that, and no
    // temporary folder left.
    std::set<std::string> scratch, library;
    Walk(g_Scratch, "", scratch);
    for (const std::string& path : scratch)
        if (path != "Library" && path.rfind("Library/", 0) != 0)
            abort();
    Walk(g_Library, "", library);
    for (const std::string& path : library)
        if (path != "TevloCache" && path.rfind("TevloCache/Shared", 0) != 0 && path != "TevloCache/Temp")
            abort();
    // The entry goes again, so that every input starts from the same cache.
    Cache& cache = GetCachingManager().GetCurrentCache();
    DeleteFileOrDirectory(cache.GetEntryPath(CachingManager::URLToEntryName(cache, "http://127.0.0.1/fuzz.pack", 1), false));
    return 0;
}
