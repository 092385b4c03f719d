// Web requests through the engine's download object and the per-frame pump
// of the URL layer, against the in-process test server on loopback:
//   a 64 MiB body through WWW, beside a plain blocking libcurl transfer of
//   the same route (goal: within 1.3x; bytes per second in both rows);
//   one pump of the frame with 64 downloads idle in flight, beside the pump
//   of a frame with none.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <curl/curl.h>
#include <string>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Network/WWW.h"

namespace
{
constexpr uint64_t kBodySize = 64ull << 20;
constexpr int kIdleDownloads = 64;

TestHttpServer* g_Server = nullptr;

std::string BodyUrl() { return g_Server->Url("/len/" + std::to_string(kBodySize) + "?chunk=65536"); }

void WWWDownload64MiB(benchmark::State& state)
{
    NameBaseline(state, "CurlEasyDownload64MiB", 1.3);
    const std::string url = BodyUrl();
    for (auto _ : state)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, {});
        while (!download->IsDone())
            PumpWebRequests();
        if (download->GetError() != nullptr || download->GetSize() != kBodySize)
            state.SkipWithError("the download did not bring the whole body");
        benchmark::DoNotOptimize(download->GetData());
        download->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
BENCHMARK(WWWDownload64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Append(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::vector<char>*>(user)->insert(static_cast<std::vector<char>*>(user)->end(), data, data + size * count);
    return size * count;
}

void CurlEasyDownload64MiB(benchmark::State& state)
{
    const std::string url = BodyUrl();
    CURL* easy = curl_easy_init();
    for (auto _ : state)
    {
        std::vector<char> body;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy) != CURLE_OK || body.size() != kBodySize)
            state.SkipWithError("the transfer did not bring the whole body");
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
BENCHMARK(CurlEasyDownload64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void PumpWith64IdleDownloads(benchmark::State& state)
{
    NameBaseline(state, "PumpWithNoDownloads");
    // Each holds its connection after its first bytes until it is cancelled.
    std::vector<WWW*> downloads;
    for (int i = 0; i < kIdleDownloads; ++i)
        downloads.push_back(WWW::Create(g_Server->Url("/drip").c_str(), nullptr, -1, {}));
    g_Server->WaitForRequests(g_Server->GetRequestCount());
    for (int settle = 0; settle < 1000; ++settle)
        PumpWebRequests();
    for (auto _ : state)
        PumpWebRequests();
    for (WWW* download : downloads)
    {
        download->Cancel();
        download->Release();
    }
    PumpWebRequests();
}
BENCHMARK(PumpWith64IdleDownloads)->Unit(benchmark::kMicrosecond);

void PumpWithNoDownloads(benchmark::State& state)
{
    for (auto _ : state)
        PumpWebRequests();
}
BENCHMARK(PumpWithNoDownloads)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    InstallWebRequests();
    {
        TestHttpServer server;
        if (!server.IsListening())
            return 1;
        g_Server = &server;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_Server = nullptr;
    }
    ShutdownPlayerRuntime();
    return 0;
}
