#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Network/WebStream.h"
#include "Runtime/Player/PlayerLoop.h"

using namespace webarchive_fixtures;

namespace
{
const std::vector<size_t> kSplits = [] {
    if (const char* only = std::getenv("WEB_ARCHIVE_SPLIT"))
        return std::vector<size_t>{size_t(std::atoi(only))};
    return std::vector<size_t>{1, 13, 4096, 131071};
}();

// Bytes that do not compress, so that the compressed archive spans several
// of the stream's buffers too.
std::string NoiseBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state >> 24);
    }
    return bytes;
}

// Three levels, two needed: the third level's bytes come last.
struct TestArchive
{
    std::vector<ArchiveFile> files;
    std::string data;
    std::string bytes;
    uint32_t crc = 0;
};

TestArchive MakeArchive(bool compressed, const std::vector<size_t>& sizes = {120000, 120000, 60000})
{
    TestArchive archive;
    for (size_t i = 0; i < sizes.size(); ++i)
        archive.files.push_back({"level" + std::to_string(i), NoiseBytes(sizes[i], uint32_t(i + 1))});
    std::vector<uint32_t> ends;
    archive.data = BuildData(archive.files, &ends);
    HeaderSpec spec;
    spec.compressed = compressed;
    spec.levelsNeeded = 2;
    spec.levelEnds = ends;
    archive.bytes = BuildArchive(spec, archive.data);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const ArchiveFile& file : archive.files)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size()));
    archive.crc = uint32_t(crc);
    return archive;
}

// Downloads through the shell's delegate, the URL layer and libcurl to the
// server in this process; every pass is one frame: the host's pump, then the
// player loop's web-stream step.
class WebArchiveDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        InstallWebRequests();
        ASSERT_NE(GetPlayerLoopSteps().updateWebStreams, nullptr);
    }
    static void Frame()
    {
        PumpWebRequests();
        GetPlayerLoopSteps().updateWebStreams();
        std::this_thread::yield();
    }
    // Frames until `done`; ctest's time limit bounds a run that never ends.
    template <typename Done>
    static void FramesUntil(Done done)
    {
        while (!done())
            Frame();
    }
    static std::string Error(WWW* download) { return download->GetError() != nullptr ? download->GetError() : "<none>"; }

    TestHttpServer server;
};
} // namespace

TEST_F(WebArchiveDownload, LevelsAreReadyBeforeTheTailArrives)
{
    for (bool compressed : {false, true})
    {
        const TestArchive archive = MakeArchive(compressed);
        server.SetArchive(compressed ? "web" : "raw", archive.bytes);
        for (size_t split : kSplits)
        {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "stored") + ", deliveries of " + std::to_string(split));
            const std::string url = server.Url(std::string("/archive/") + (compressed ? "web" : "raw") + "?split=" + std::to_string(split) + "&hold=2000");
            WWW* download = WWW::Create(url.c_str(), nullptr, -1, {});
            std::vector<int> levels;
            FramesUntil([&] {
                if (WebStream* stream = download->GetWebStream())
                    if (levels.empty() || levels.back() != stream->GetLevelsComplete())
                        levels.push_back(stream->GetLevelsComplete());
                return download->IsDone();
            });
            // Done with two levels while the server still holds the tail.
            EXPECT_EQ(Error(download), "<none>");
            EXPECT_FALSE(download->IsDownloadingDone());
            EXPECT_LE(download->GetPartialSize(), archive.bytes.size() - 2000);
            WebStream* stream = download->GetWebStream();
            ASSERT_NE(stream, nullptr);
            EXPECT_TRUE(stream->IsReady());
            EXPECT_EQ(stream->GetLevelsComplete(), 2);
            EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
            EXPECT_EQ(stream->GetReaderKind(), compressed ? kFileStreamCompressedMemory : kFileStreamStoredMemory);
            // The tail: the last level, then the archive is finished.
            FramesUntil([&] { return server.GetHeldCount() == 1; });
            EXPECT_EQ(stream->GetLevelsComplete(), 2);
            server.ReleaseHeld();
            FramesUntil([&] { return stream->IsFinished() && stream->GetLevelsComplete() == 3; });
            EXPECT_EQ(Error(download), "<none>");
            EXPECT_FALSE(stream->HasFailed());
            EXPECT_EQ(download->GetExpectedSize(), archive.bytes.size());
            download->Release();
        }
    }
}
