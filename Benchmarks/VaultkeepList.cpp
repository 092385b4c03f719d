// Saving and loading the game's kind of save, a list of 10,000 strings, beside
// writing and reading the same bytes with plain file calls: the ratio is the
// cost of the format, the merge and the crash-safe commit.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "Libraries/Vaultkeep/Vx2.h"
#include "Runtime/Core/PlayerRuntime.h"

namespace
{
constexpr int kStringCount = 10000;

std::vector<std::string> MakeList()
{
    std::vector<std::string> list;
    for (int i = 0; i < kStringCount; ++i)
        list.push_back("inventory item number " + std::to_string(i));
    return list;
}

struct Folder
{
    Folder()
    {
        char pattern[] = "/tmp/vx2-bench-XXXXXX";
        path = ::mkdtemp(pattern);
        Vx2GlobalSettings::persistentDataPath = path;
    }
    ~Folder() { Vx2FileSystem::DeleteRecursively(path); }
    std::string path;
};

void SaveList(benchmark::State& state)
{
    Folder folder;
    std::vector<std::string> list = MakeList();
    for (auto _ : state)
        if (Vx2::SaveList(list, "playerInventory") != kVx2Ok)
            state.SkipWithError("save failed");
    NameBaseline(state, "PlainFileWriteSynced");
}
BENCHMARK(SaveList)->Unit(benchmark::kMicrosecond);

void LoadList(benchmark::State& state)
{
    Folder folder;
    std::vector<std::string> list = MakeList(), back;
    Vx2::SaveList(list, "playerInventory");
    for (auto _ : state)
    {
        if (Vx2::LoadList("playerInventory", back) != kVx2Ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.data());
    }
    NameBaseline(state, "PlainFileRead");
}
BENCHMARK(LoadList)->Unit(benchmark::kMicrosecond);

// The same bytes through stdio: a plain write (no sync) and a plain read.
void PlainFileWrite(benchmark::State& state)
{
    Folder folder;
    Vx2::SaveList(MakeList(), "playerInventory");
    Vx2Bytes bytes;
    Vx2::LoadRaw("playerInventory", bytes);
    std::string path = folder.path + "/plain";
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
BENCHMARK(PlainFileWrite)->Unit(benchmark::kMicrosecond);

// A plain write made as durable as the save's commit: sync, rename, sync the folder.
void PlainFileWriteSynced(benchmark::State& state)
{
    Folder folder;
    Vx2::SaveList(MakeList(), "playerInventory");
    Vx2Bytes bytes;
    Vx2::LoadRaw("playerInventory", bytes);
    std::string path = folder.path + "/plain";
    for (auto _ : state)
        if (!Vx2FileSystem::ReplaceFileContents(path, bytes.data(), bytes.size()))
            state.SkipWithError("write failed");
}
BENCHMARK(PlainFileWriteSynced)->Unit(benchmark::kMicrosecond);

void PlainFileRead(benchmark::State& state)
{
    Folder folder;
    Vx2::SaveList(MakeList(), "playerInventory");
    std::string path = folder.path + "/playerInventory";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(PlainFileRead)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownPlayerRuntime();
    return 0;
}
