// A streamed archive arrives through a real download: the bytes reach the
// download object in deliveries of any size, the archive machinery parses the
// header and feeds its worker, and the frame's web-stream step follows. Its
// header may say anything, level ends past the data among it. Whatever it
// says, once every byte has come and the worker has seen them, the next frame
// finds the download done: no archive keeps a script waiting for ever.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Network/WebStream.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
ByteVector g_Seeds[2];

// The transfer of one download: the bytes it has received so far.
struct FuzzTransfer
{
    std::vector<uint8_t> bytes;
    std::string url;
};

// Stands in for the host shell: nothing goes over a socket, the fuzzer
// delivers the bytes itself.
class FuzzDelegateHost : public WWWDelegateHost
{
public:
    void* StartWWWGet(iPhoneWWW*, const WWWHeaderList&, const char* url) override { return new FuzzTransfer{{}, url}; }
    void* StartWWWPost(iPhoneWWW*, const WWWHeaderList&, const char* url, const char*, int) override { return new FuzzTransfer{{}, url}; }
    void DestroyWWWDelegate(void* delegate) override { delete static_cast<FuzzTransfer*>(delegate); }
    const uint8_t* GetWWWDelegateBytes(void* delegate) override
    {
        auto* transfer = static_cast<FuzzTransfer*>(delegate);
        return transfer->bytes.empty() ? nullptr : transfer->bytes.data();
    }
    uint64_t GetWWWDelegateLength(void* delegate) override { return static_cast<FuzzTransfer*>(delegate)->bytes.size(); }
    const char* GetWWWDelegateURL(void* delegate) override { return static_cast<FuzzTransfer*>(delegate)->url.c_str(); }
    void AbortWWWDelegate(void*) override {}
    // The input's bytes are handed over by the run itself.
    void PumpWWWDelegates() override {}
};
FuzzDelegateHost g_Host;

// An archive of two levels, both needed, whose second level ends past the
// data: the damage that once left a download waiting for ever.
ByteVector MakeSeed(bool compressed)
{
    using namespace webarchive_fixtures;
    const std::string data = BuildData({{"a", std::string(3000, 'a')}, {"b", std::string(900, 'b')}});
    HeaderSpec spec;
    spec.compressed = compressed;
    spec.levelsNeeded = 2;
    spec.levelEnds = {1000, uint32_t(data.size()) + 4096};
    const std::string archive = BuildArchive(spec, data);
    return ByteVector(archive.begin(), archive.end());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    SetWWWDelegateHost(&g_Host);
    InstallWebStreams();
    g_Seeds[0] = MakeSeed(false);
    g_Seeds[1] = MakeSeed(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Byte 0: the delivery size; byte 1: which seed; the rest as FuzzBytesOverSeed.
    const size_t split = size_t(data[0]) * 97 + 1;
    const ByteVector bytes = FuzzBytesOverSeed(data + 2, size - 2, g_Seeds[data[1] & 1]);
    WWW* www = WWW::Create("http://127.0.0.1/fuzz.pack", nullptr, -1, {});
    auto* download = static_cast<iPhoneWWW*>(www);
    auto* transfer = static_cast<FuzzTransfer*>(download->GetHostDelegate());
    if (transfer == nullptr)
        abort();
    download->OnResponse(200, 0, nullptr);
    for (size_t at = 0; at < bytes.size() && !download->IsDownloadingDone(); at += split)
    {
        const size_t n = std::min(split, bytes.size() - at);
        download->LockPartialData();
        transfer->bytes.insert(transfer->bytes.end(), bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + n));
        download->UnlockPartialData();
        download->OnData(transfer->bytes.size(), 0);
        GetPlayerLoopSteps().updateWebStreams();
    }
    if (!download->IsDownloadingDone())
        download->OnFinished();
    // Every byte has come: the worker takes what is left, then one frame
    // must find the download done.
    download->WaitForWebStream();
    GetPlayerLoopSteps().updateWebStreams();
    if (!download->IsDone())
        abort();
    if (WebStream* stream = download->GetWebStream())
        if (stream->HasFailed() && download->GetError() == nullptr)
            abort();
    www->Release();
    return 0;
}
