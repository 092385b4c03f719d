/*
 * Builds web archives in memory, serves them from an HTTP server in this process, downloads them
 * through WWW and checks what the attached WebStream makes of them. Tests hand the server an
 * archive with SetArchive and steer its delivery through the URL's query: the size of the pieces,
 * a tail to hold back, a place to cut. Frame() then moves the download on, while a worker decodes
 * in parallel, so tests wait on conditions rather than count frames. Held tails make the order
 * certain: check the half-arrived state, call ReleaseHeld, then wait for the finish. A WebStream
 * is reached through its WWW, so it is used only before that download's Release.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Network/WebStream.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/AssetCache.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace webarchive_fixtures;

namespace
{
// Read once at start-up. The sizes range from one byte, where even the header arrives in pieces,
// to 131071, one short of 128 KiB, so deliveries do not line up with power-of-two buffers. Setting
// WEB_ARCHIVE_SPLIT=13 runs the split loops with 13 alone.
const std::vector<size_t> kSplits = [] {
    if (const char* only = std::getenv("WEB_ARCHIVE_SPLIT"))
        return std::vector<size_t>{size_t(std::atoi(only))};
    return std::vector<size_t>{1, 13, 4096, 131071};
}();

// A fresh folder for this process under the tests' temporary folder.
std::string GetTemporaryTestFolder(const std::string& name)
{
    // The process ID keeps test processes running side by side out of each other's folders. IDs
    // are reused, so a folder left by an earlier run is deleted before the new one is made.
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = std::string(root != nullptr ? root : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    return folder;
}

// Bytes that do not compress, so that the compressed archive spans several
// of the stream's buffers too.
std::string NoiseBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    // The shifts and xors below would keep a state of zero at zero for good. Adding 1 keeps seed
    // 0, which one test uses, away from that: it starts from state 1. Equal seeds give equal
    // bytes, and a shorter count gives a prefix of the longer one.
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
    // The levels joined by BuildData, before any compression. The level ends in the header count
    // into these bytes, not into the compressed ones.
    std::string data;
    // What the server sends: the header followed by the data, compressed or stored.
    std::string bytes;
    uint32_t crc = 0;
};

// The default sizes put the end of the second level near byte 240,000 of about 300,000. Tests rely
// on that: a held tail of 2,000 bytes lies wholly in the third level, and a cut at half the
// archive falls before the two needed levels are complete.
TestArchive MakeArchive(bool compressed, const std::vector<size_t>& sizes = {120000, 120000, 60000})
{
    TestArchive archive;
    for (size_t i = 0; i < sizes.size(); ++i)
        archive.files.push_back({"level" + std::to_string(i), NoiseBytes(sizes[i], uint32_t(i + 1))});
    // BuildData reports where each level ends, and the header must carry the same numbers. Tests
    // of bad headers pass their own ends instead.
    std::vector<uint32_t> ends;
    archive.data = BuildData(archive.files, &ends);
    HeaderSpec spec;
    spec.compressed = compressed;
    spec.levelsNeeded = 2;
    spec.levelEnds = ends;
    archive.bytes = BuildArchive(spec, archive.data);
    // Starts from zlib's initial value and runs over the files' contents in order. Names, framing
    // and the archive header are left out, so this equals neither a checksum of `data` nor one of
    // `bytes`.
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
    // A failed ASSERT here keeps the test body from running. The step's pointer is checked because
    // Frame() calls through it without looking.
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        InstallWebRequests();
        ASSERT_NE(GetPlayerLoopSteps().updateWebStreams, nullptr);
    }
    // The pump goes first, so bytes that came in can reach their stream in the same frame. The
    // loop never sleeps; the yield gives the server's and the streams' threads a turn.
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
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. Conditions may also record what they see, as they run once before each frame.
        while (!done())
            Frame();
    }
    // Gives a null error a text of its own, so success and failure compare as strings and a
    // mismatch prints the actual message.
    static std::string Error(WWW* download) { return download->GetError() != nullptr ? download->GetError() : "<none>"; }

    TestHttpServer server;
};
} // namespace

// Shows that a download counts as done once its needed levels are decoded, here two of three, and
// that the rest still arrives afterwards. It runs stored and compressed, with each delivery size.
TEST_F(WebArchiveDownload, LevelsAreReadyBeforeTheTailArrives)
{
    for (bool compressed : {false, true})
    {
        const TestArchive archive = MakeArchive(compressed);
        server.SetArchive(compressed ? "web" : "raw", archive.bytes);
        for (size_t split : kSplits)
        {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "stored") + ", deliveries of " + std::to_string(split));
            // hold=2000 makes the server keep back the last 2,000 bytes until ReleaseHeld. Noise
            // barely compresses, so in the compressed archive too these bytes belong to the third
            // level alone.
            const std::string url = server.Url(std::string("/archive/") + (compressed ? "web" : "raw") + "?split=" + std::to_string(split) + "&hold=2000");
            WWW* download = WWW::Create(url.c_str(), nullptr, -1, {});
            std::vector<int> levels;
            // Notes the level count each time it changes. The stream is null at first, hence the
            // check. Two levels may complete between two frames, so the list may skip a number, as
            // in 0, 2; the later check asks only that it never falls.
            FramesUntil([&] {
                if (WebStream* stream = download->GetWebStream())
                    if (levels.empty() || levels.back() != stream->GetLevelsComplete())
                        levels.push_back(stream->GetLevelsComplete());
                return download->IsDone();
            });
            // Done with two levels while the server still holds the tail.
            EXPECT_EQ(Error(download), "<none>");
            EXPECT_FALSE(download->IsDownloadingDone());
            // Measured against the archive as sent, since the compressed and stored forms differ
            // in length.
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
            // Released only once the server is known to be holding. The download can be done while
            // bytes ahead of the tail are still on their way, so being done does not prove that
            // the tail has been reached.
            server.ReleaseHeld();
            // Both conditions are needed: the worker can finish a frame before the player loop's
            // step counts the last level.
            FramesUntil([&] { return stream->IsFinished() && stream->GetLevelsComplete() == 3; });
            EXPECT_EQ(Error(download), "<none>");
            EXPECT_FALSE(stream->HasFailed());
            EXPECT_EQ(download->GetExpectedSize(), archive.bytes.size());
            download->Release();
        }
    }
}

TEST_F(WebArchiveDownload, ADamagedBodyFailsWithItsTextAndTheURL)
{
    TestArchive archive = MakeArchive(true);
    // The compressed data sit after the header; damage them well inside.
    WebStreamHeader header;
    // The built archive is parsed to learn where its header ends. The header has to stay whole, or
    // the download would fail on it before any decompression began.
    ASSERT_EQ(ParseWebStreamHeader(header, reinterpret_cast<const uint8_t*>(archive.bytes.data()),
                  reinterpret_cast<const uint8_t*>(archive.bytes.data()) + archive.bytes.size()),
        kWebStreamHeaderComplete);
    // Changes every eleventh byte from 64 bytes past the header on. XOR with a value other than
    // zero alters each byte it touches, so none of these keeps its old value by chance.
    for (size_t i = header.headerSize + 64; i < archive.bytes.size(); i += 11)
        archive.bytes[i] = char(archive.bytes[i] ^ 0xA5);
    server.SetArchive("damaged", archive.bytes);
    for (size_t split : kSplits)
    {
        SCOPED_TRACE("deliveries of " + std::to_string(split));
        const std::string url = server.Url("/archive/damaged?split=" + std::to_string(split));
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, {});
        FramesUntil([&] { return download->IsDone(); });
        // The message carries the full URL with its query, so the expected text is built anew for
        // each delivery size.
        EXPECT_EQ(Error(download), "Invalid Tevlo Web File (Decompression Failure). URL: " + url);
        ASSERT_NE(download->GetWebStream(), nullptr);
        EXPECT_TRUE(download->GetWebStream()->HasFailed());
        // The rest of the body is taken and dropped; the transfer ends.
        FramesUntil([&] { return download->IsDownloadingDone(); });
        download->Release();
    }
}

TEST_F(WebArchiveDownload, ALevelEndingPastTheDataEndsTheDownloadWithTheURL)
{
    // A header that puts a level's end past the data it carries: the level
    // can never complete, so the download must end failed rather than wait.
    const std::string data = BuildData({{"level0", NoiseBytes(5000, 3)}, {"level1", NoiseBytes(3000, 4)}});
    struct Case
    {
        const char* what;
        uint32_t levelsNeeded;
        std::vector<uint32_t> ends;
    };
    // The true length of the data, and so the last end a header may give. An end equal to it is
    // good; size + 1 is the smallest bad one.
    const uint32_t size = uint32_t(data.size());
    // The bad end is placed in turn on a needed level, on one after the needed level, and on one
    // before a level whose end is right. In the second case level 0 ends at size / 2 and can
    // complete, yet the download must still fail. 0xFFFFFFF0 lies 16 below the 32-bit wrap, so a
    // sum made in 32 bits could come out small and look valid.
    const Case cases[] = {
        {"the needed level", 1, {size + 1, size + 1}},
        {"a later level", 1, {size / 2, size + 100000}},
        {"a level before a good one", 2, {0xFFFFFFF0u, size}},
    };
    for (bool compressed : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(compressed ? "compressed, " : "stored, ") + c.what);
            HeaderSpec spec;
            spec.compressed = compressed;
            spec.levelsNeeded = c.levelsNeeded;
            spec.levelEnds = c.ends;
            server.SetArchive("past", BuildArchive(spec, data));
            const std::string url = server.Url("/archive/past?split=4096");
            WWW* download = WWW::Create(url.c_str(), nullptr, -1, {});
            // Waits for the transfer rather than for IsDone, so that the frame which must end the
            // download can be run on its own below.
            FramesUntil([&] { return download->IsDownloadingDone(); });
            // Every byte has come and the worker has seen them all: one more
            // frame ends the download.
            download->WaitForWebStream();
            Frame();
            EXPECT_TRUE(download->IsDone());
            EXPECT_EQ(Error(download), std::string(kWebStreamLevelEndError) + " URL: " + url);
            download->Release();
        }
}

TEST_F(WebArchiveDownload, ARequestedCRCHoldsDoneUntilTheArchiveIsWhole)
{
    const TestArchive archive = MakeArchive(false);
    server.SetArchive("raw", archive.bytes);
    struct Case
    {
        const char* what;
        uint32_t crc;
        std::string error;
    };
    // Flipping the lowest bit gives a checksum sure to differ from the right one. std::hex stays
    // in force for both numbers, which appear in lower case without prefix or padding.
    std::stringstream wrong;
    wrong << "CRC Mismatch. Provided " << std::hex << (archive.crc ^ 1u) << ", calculated " << archive.crc
          << " from downloaded data. Will not load AssetBundle URL: ";
    // The URL is missing from the wrong case's text because it is made inside the loop; it is
    // appended when the errors are compared.
    const Case cases[] = {{"right", archive.crc, "<none>"}, {"wrong", archive.crc ^ 1u, wrong.str()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string url = server.Url("/archive/raw?split=4096&hold=2000");
        // The arguments before the checksum turn caching off and leave the version at 0, so the
        // archive is decoded into memory.
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, c.crc);
        // Reaches the very state in which a download without a checksum is already done: needed
        // levels ready, tail held. IsDone being false here can therefore be put down to the
        // checksum, which needs the third level's bytes too.
        FramesUntil([&] { return download->GetWebStream() != nullptr && download->GetWebStream()->IsReady() && server.GetHeldCount() == 1; });
        EXPECT_FALSE(download->IsDone()) << "ready, but not finished";
        server.ReleaseHeld();
        FramesUntil([&] { return download->IsDone(); });
        EXPECT_EQ(Error(download), c.error == "<none>" ? c.error : c.error + url);
        download->Release();
    }
}

TEST_F(WebArchiveDownload, ALargeArchiveIsHandedOverAsBuffersFreeUp)
{
    // Far more than the stream's buffers hold, in deliveries of 128 KiB:
    // what a stream cannot take yet follows on later frames.
    const TestArchive archive = MakeArchive(true, {3000000, 2500000, 1000});
    server.SetArchive("large", archive.bytes);
    WWW* download = WWW::Create(server.Url("/archive/large?split=131071").c_str(), nullptr, -1, {});
    // IsDone comes true with the two needed levels, so the wait goes on until the worker has
    // finished and the third level is counted.
    FramesUntil([&] { return download->IsDone() && download->GetWebStream()->IsFinished() && download->GetWebStream()->GetLevelsComplete() == 3; });
    EXPECT_EQ(Error(download), "<none>");
    WebStream* stream = download->GetWebStream();
    EXPECT_EQ(stream->GetLevelsComplete(), 3);
    download->Release();
}

namespace
{
class WebArchiveLevels : public WebArchiveDownload
{
protected:
    // The download fixture's set-up does not run by itself once overridden, so it is called first.
    // The base directory is set before the manager is created, and TearDown undoes these steps in
    // reverse.
    void SetUp() override
    {
        WebArchiveDownload::SetUp();
        m_Folder = GetTemporaryTestFolder("web-archive-levels");
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT as well, when the test has not cleaned up. Objects go before
        // the manager that loaded them, and the folder goes last.
        for (int id : m_Loaded)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }
    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;
    // Instance IDs rather than pointers: an object that is already gone is simply not found, where
    // a pointer would dangle.
    std::vector<int> m_Loaded;
};
} // namespace

TEST_F(WebArchiveLevels, DecodedLevelsOpenInThePersistentManager)
{
    // Three serialized files from the data builder, one per level, each with
    // a named game object.
    std::vector<ArchiveFile> files;
    const char* names[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i)
    {
        // A new builder for each level, so each file holds just its own game object.
        DataFolderBuilder builder;
        const std::string file = "webLevel" + std::to_string(i);
        builder.Create<GameObject>(file)->SetName(names[i]);
        ByteVector bytes;
        ASSERT_TRUE(builder.BuildFile(file, bytes));
        std::string text(bytes.begin(), bytes.end());
        // Each level spans more than one of the stream's buffers, so that
        // the first two are decoded from full buffers before the tail.
        text += NoiseBytes(200000, uint32_t(i));
        files.push_back({file, text});
    }
    std::vector<uint32_t> ends;
    const std::string data = BuildData(files, &ends);
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        HeaderSpec spec;
        spec.compressed = compressed;
        spec.levelsNeeded = 2;
        spec.levelEnds = ends;
        server.SetArchive("levels", BuildArchive(spec, data));
        WWW* download = WWW::Create(server.Url("/archive/levels?split=4096&hold=100").c_str(), nullptr, -1, {});
        // A consumer of the stream asks for its files as soon as it exists,
        // before the frame's web-stream step.
        while (download->GetWebStream() == nullptr)
        {
            // Frame() is not used here, as it runs the stream's step straight after the pump and
            // leaves no place to switch registration on in between. A level completed in that
            // first step would come before the request.
            PumpWebRequests();
            if (download->GetWebStream() != nullptr)
                download->GetWebStream()->SetRegisterFiles(true);
            GetPlayerLoopSteps().updateWebStreams();
        }
        // Kept for the rest of the pass; it stays usable until the download is released below.
        WebStream* stream = download->GetWebStream();
        FramesUntil([&] { return download->IsDone(); });
        EXPECT_EQ(Error(download), "<none>");
        EXPECT_TRUE(m_Manager->IsStreamOpen("webLevel0"));
        EXPECT_TRUE(m_Manager->IsStreamOpen("webLevel1"));
        EXPECT_FALSE(m_Manager->IsStreamOpen("webLevel2")) << "its bytes are still held";
        // Each file was built with a single game object, looked up here under file ID 1. The right
        // name proves that the bytes were read from the decoded level, as nothing wrote this file
        // to disk.
        Object* second = LoadPersistentObject(m_Manager->GetInstanceIDFromPathAndFileID("webLevel1", 1));
        ASSERT_NE(second, nullptr);
        m_Loaded.push_back(second->GetInstanceID());
        EXPECT_STREQ(second->GetName(), "second");
        FramesUntil([&] { return server.GetHeldCount() == 1; });
        server.ReleaseHeld();
        FramesUntil([&] { return stream->GetLevelsComplete() == 3; });
        EXPECT_TRUE(m_Manager->IsStreamOpen("webLevel2"));
        Object* third = LoadPersistentObject(m_Manager->GetInstanceIDFromPathAndFileID("webLevel2", 1));
        ASSERT_NE(third, nullptr);
        m_Loaded.push_back(third->GetInstanceID());
        EXPECT_STREQ(third->GetName(), "third");
        // The files read from the stream's blocks go before the stream does.
        for (int id : m_Loaded)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        // Cleared so that neither the next pass nor TearDown looks these IDs up again.
        m_Loaded.clear();
        // The second pass uses the same file names. With webLevel2 still open from the first, its
        // check that the held level is not open yet would fail.
        for (int i = 0; i < 3; ++i)
            m_Manager->UnloadStream("webLevel" + std::to_string(i));
        download->Release();
    }
}

// Takes eight downloads through three endings: 0, 3 and 6 are released mid-stream, 1, 2 and 4 run
// to the end, and 5 and 7 are still under way when the module shuts down. Each group of the first
// two mixes stored and compressed archives.
TEST_F(WebArchiveDownload, StreamsReleasedMidWayAndAtShutdownStopCleanly)
{
    // From a clean pool, so that what the streams hold can be counted.
    WebStream::StaticDestroy();
    WebStream::StaticInitialize();
    const uint64_t before = GetWebArchiveMemoryInUse();
    const TestArchive stored = MakeArchive(false), compressed = MakeArchive(true);
    server.SetArchive("raw", stored.bytes);
    server.SetArchive("web", compressed.bytes);
    std::vector<WWW*> downloads;
    // Even numbers fetch the stored archive, odd ones the compressed. keep=1 on 5 and 7 keeps
    // their tails back even after ReleaseHeld, so they are sure to be unfinished at shutdown.
    for (int i = 0; i < 8; ++i)
        downloads.push_back(WWW::Create(
            server.Url(std::string(i % 2 ? "/archive/web" : "/archive/raw") + "?split=4096&hold=2000" + (i == 5 || i == 7 ? "&keep=1" : ""))
                .c_str(),
            nullptr, -1, {}));
    // All eight under way, each with its tail held.
    FramesUntil([&] {
        // Waiting for all eight held tails and streams makes sure that the releases below hit live
        // streams, not downloads that have yet to start.
        return server.GetHeldCount() == 8 &&
            std::all_of(downloads.begin(), downloads.end(), [](WWW* download) { return download->GetWebStream() != nullptr; });
    });
    // Three let go mid-stream: their workers stop and their records go.
    for (int i : {0, 3, 6})
    {
        downloads[size_t(i)]->Release();
        // Emptied so that a released download cannot be used again through the list.
        downloads[size_t(i)] = nullptr;
    }
    // Three finish.
    server.ReleaseHeld();
    for (int i : {1, 2, 4})
    {
        FramesUntil([&] { return downloads[size_t(i)]->GetWebStream()->IsFinished(); });
        EXPECT_EQ(Error(downloads[size_t(i)]), "<none>");
        downloads[size_t(i)]->Release();
        downloads[size_t(i)] = nullptr;
    }
    // The module shuts down with two streams still held by their downloads:
    // their workers stop; the records stay until the downloads let them go.
    for (int i : {5, 7})
        EXPECT_FALSE(downloads[size_t(i)]->GetWebStream()->IsFinished());
    WebStream::StaticDestroy();
    for (int i : {5, 7})
        downloads[size_t(i)]->Release();
    // Compared only after the last two releases, since their records outlive the shutdown. Any
    // block or record left behind by one of the three endings would show up here as a difference.
    EXPECT_EQ(GetWebArchiveMemoryInUse(), before);
    // Later tests in this process need the module running again.
    WebStream::StaticInitialize();
}

namespace
{
// Cached downloads (native WWW::Create with caching on) into an asset cache
// of their own.
class WebArchiveCachedDownload : public WebArchiveDownload
{
protected:
    void SetUp() override
    {
        WebArchiveDownload::SetUp();
        m_Library = GetTemporaryTestFolder("web-archive-cache");
        // Set before UseCache, so that the cache is opened in this test's folder rather than in
        // one shared with other runs.
        SetAssetCacheLibraryFolder(m_Library);
        // The largest limit there is, so size never keeps an archive out of the cache unless a
        // test sets a smaller one.
        UseCache(INT64_MAX);
    }
    void TearDown() override
    {
        // The cache the process keeps, with its scan joined.
        GetCachingManager().SetCurrentCache("Shared", INT64_MAX, false);
        GetCachingManager().GetCurrentCache().StopScan();
        SetAssetCacheLibraryFolder(std::string());
        DeleteFileOrDirectory(m_Library);
    }
    static void UseCache(int64_t maximum)
    {
        // Choosing a cache starts a scan of it. Waiting until it is ready means that a download's
        // outcome does not depend on how far the scan has come.
        GetCachingManager().SetCurrentCache("Shared", maximum, false);
        while (!GetCachingManager().GetCurrentCache().IsReady())
            std::this_thread::yield();
    }
    static std::string EntryFor(const std::string& url, int version)
    {
        ::Cache& cache = GetCachingManager().GetCurrentCache();
        return cache.GetEntryPath(CachingManager::URLToEntryName(cache, url, version), false);
    }
    std::set<std::string> TemporaryFolders() const
    {
        std::set<std::string> items;
        ListDirectory(JoinPath(m_Library, "TevloCache/Temp"), items);
        return items;
    }
    // Starts a cached download and runs frames until nothing more will change. The caller owns the
    // result and must release it.
    WWW* Download(const std::string& url, int version)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, -1, {}, true, version);
        // Done, and every level counted (a frame after the worker finished).
        FramesUntil([&] {
            // Fetched anew each frame, as it is null until the stream exists. A done download ends
            // the wait if it has no stream, if its stream failed, or if the worker finished and
            // the level count matches the header's.
            WebStream* stream = download->GetWebStream();
            return download->IsDone() &&
                (stream == nullptr || stream->HasFailed() ||
                    (stream->IsFinished() && stream->GetLevelsComplete() == int(stream->GetHeader().levels.size())));
        });
        return download;
    }
    std::string m_Library;
};
} // namespace

TEST_F(WebArchiveCachedDownload, TheArchiveLandsInTheCacheAndIsReplacedByTheNextDownload)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // Both archives use the same seeds, so the second's level1 is the first 2,000 bytes of the
        // first's 120,000. A stale or partly overwritten file would share that beginning; the
        // comparison tells them apart by length.
        const TestArchive first = MakeArchive(compressed), second = MakeArchive(compressed, {1000, 2000, 3000});
        server.SetArchive("cached", first.bytes);
        const std::string url = server.Url("/archive/cached?split=4096");
        WWW* download = Download(url, 5);
        EXPECT_EQ(Error(download), "<none>");
        EXPECT_TRUE(download->IsCached());
        EXPECT_EQ(download->GetWebStream()->GetReaderKind(), compressed ? kFileStreamCompressedDiskCache : kFileStreamStoredDiskCache);
        EXPECT_EQ(download->GetWebStream()->GetLevelsComplete(), 3);
        download->Release();
        const std::string entry = EntryFor(url, 5);
        std::vector<std::string> names;
        int32_t time = 0;
        // The entry's info file lists the archive's files by name. The time is read because the
        // call hands it out, but it is not checked.
        ASSERT_TRUE(Cache::ReadInfoFile(entry, &time, &names));
        EXPECT_EQ(names, (std::vector<std::string>{"level0", "level1", "level2"}));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(bytes, JoinPath(entry, "level1")));
        EXPECT_EQ(bytes, first.files[1].bytes);

        // The same URL and version again: the new archive replaces the old.
        server.SetArchive("cached", second.bytes);
        download = Download(url, 5);
        EXPECT_EQ(Error(download), "<none>");
        download->Release();
        ASSERT_TRUE(ReadWholeFile(bytes, JoinPath(entry, "level1")));
        EXPECT_EQ(bytes, second.files[1].bytes);

        // Cut off mid-way: the older copy of the URL and version goes with
        // the failed download, and no temporary folder stays.
        server.SetArchive("cached", first.bytes);
        // Half of about 300,000 bytes ends inside the second level, so the download cannot be done
        // before the cut. The query differs from that of `url`, yet the entry of `url` is expected
        // to go.
        download = Download(server.Url("/archive/cached?split=4096&cut=" + std::to_string(first.bytes.size() / 2)), 5);
        EXPECT_NE(Error(download), "<none>");
        download->Release();
        EXPECT_FALSE(DirectoryExists(entry));
        EXPECT_TRUE(TemporaryFolders().empty());
        // Lets the next pass start without an entry even if the expectation above failed, as
        // EXPECT does not stop the test.
        DeleteFileOrDirectory(entry);
    }
}

TEST_F(WebArchiveCachedDownload, AnArchiveLargerThanTheCacheIsDecodedIntoMemory)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const TestArchive archive = MakeArchive(compressed);
        server.SetArchive("big", archive.bytes);
        // 100,000 bytes is less than even the first level's 120,000, so the archive cannot fit in
        // either form. The stream must then use its in-memory reader and leave neither an entry
        // nor a temporary folder.
        UseCache(100000);
        const std::string url = server.Url("/archive/big?split=131071");
        WWW* download = Download(url, 0);
        EXPECT_EQ(Error(download), "<none>");
        WebStream* stream = download->GetWebStream();
        EXPECT_EQ(stream->GetReaderKind(), compressed ? kFileStreamCompressedMemory : kFileStreamStoredMemory);
        EXPECT_FALSE(download->IsCached());
        EXPECT_EQ(stream->GetLevelsComplete(), 3);
        download->Release();
        EXPECT_FALSE(DirectoryExists(EntryFor(url, 0)));
        EXPECT_TRUE(TemporaryFolders().empty());
    }
}

TEST_F(WebArchiveDownload, HostileHeadersEndWithTheHeaderError)
{
    const std::string data = BuildData({{"level0", NoiseBytes(5000, 9)}});
    struct Case
    {
        const char* what;
        HeaderSpec spec;
        std::string error; // "<none>": a plain download
        size_t served = 0; // bytes the server sends before it ends; 0: all
    };
    HeaderSpec huge, version1, allOnes, tooManyLevels;
    huge.extraHeaderBytes = 200000;
    huge.levelEnds = version1.levelEnds = allOnes.levelEnds = tooManyLevels.levelEnds = {uint32_t(data.size())};
    version1.version = 1;
    // The override flags make the builder write the given number in place of the one it would work
    // out, so the header contradicts the data behind it.
    allOnes.overrideCompleteSize = true;
    allOnes.completeSize = 0xFFFFFFFFu;
    tooManyLevels.overrideLevelCount = true;
    tooManyLevels.levelCount = 1000000;
    // Two outcomes are told apart. Some headers end the download with the header error; others are
    // not taken for an archive at all, and the download ends without error as plain bytes. In
    // neither case does a stream come to exist.
    const Case cases[] = {
        {"a header size of 200,000", huge, kWWWArchiveHeaderError},
        {"a stored version-1 archive", version1, kWWWArchiveHeaderError},
        {"an all-ones complete size", allOnes, kWWWArchiveHeaderError},
        {"more levels than the header holds", tooManyLevels, "<none>"},
        // The download ends inside a header that fits the first buffer: the
        // bytes are what arrived, as any plain download's.
        {"a header cut short by the end of the download", HeaderSpec{}, "<none>", 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeaderSpec spec = c.spec;
        // The case made from a default HeaderSpec has no level ends, so it gets the true one here
        // and is a valid archive until it is cut.
        if (spec.levelEnds.empty())
            spec.levelEnds = {uint32_t(data.size())};
        std::string bytes = BuildArchive(spec, data);
        if (c.served != 0)
        {
            // Guards the case itself: if the header shrank to 20 bytes or fewer, the cut would
            // fall in the data and test something else.
            ASSERT_GT(BuildHeader(spec, data.size()).size(), c.served);
            bytes.resize(c.served);
        }
        server.SetArchive("hostile", bytes);
        WWW* download = WWW::Create(server.Url("/archive/hostile?split=4096").c_str(), nullptr, -1, {});
        FramesUntil([&] { return download->IsDone(); });
        // The whole text is compared, so this error comes without the URL that the stream's errors
        // carry.
        EXPECT_EQ(Error(download), c.error);
        EXPECT_EQ(download->GetWebStream(), nullptr);
        if (c.served != 0)
        {
            EXPECT_TRUE(download->IsDataComplete());
            EXPECT_EQ(download->GetType(), 1);
            ASSERT_EQ(download->GetSize(), c.served);
            // Compared with an explicit length, as archive bytes may contain zeros that would end
            // a C string early.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), c.served), bytes);
        }
        download->Release();
    }
}
