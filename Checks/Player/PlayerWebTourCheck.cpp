// tevlo_player_web_tour <case>: the web tour end to end. The check starts
// its HTTP server on loopback, the data builder writes the tour
// (-webTour <the server's address>, Tools/DefaultScripts/WebTourScripts.h)
// into a fresh bundle, and the real player runs it headless: its script
// starts a GET, a form POST and a request of a missing page through the
// script WWW class, waits for them in a coroutine, prints what each gave,
// then fetches streamed archives one after the other and asks the player to
// quit. The check reads the player's lines while it runs and what reached
// the server.
//
// The archives hold three levels of serialized files that the data
// builder's writer makes here, two of them needed: stored, compressed with
// liblzma's own encoder (independent of the decoder under test), and that
// compressed body damaged. The server holds the last bytes of each body;
// the check lets them go only once the player printed that the coroutine
// resumed from that download, so a resumed line shows the levels were ready
// before the last byte came. Last the script fetches a sound, its tail held
// the same way: it asks for a streamed clip through GetAudioClip and plays
// it before the tail is let go, then makes the whole clip through
// WWW.audioClip once the download is done; the player runs with -nosound,
// which logs the play.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client;
//   batch: no graphics device;
//   named: no graphics device, the server reached by this machine's own
//   name, which only the data folder's network settings file lets the game
//   reach. A machine whose name does not resolve to loopback alone skips
//   this case (status 77): the check's traffic stays on this machine.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <netdb.h>
#include <unistd.h>
#include <vector>
#include "Platform/Host/NetworkPolicy.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Tools/DataBuilder/AudioClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DefaultScripts/WebTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

using namespace webarchive_fixtures;

namespace
{
int Fail(const std::string& what, const std::string& output) { return FailWithOutput("tevlo_player_web_tour: " + what, output); }

// The exit status of a case this machine cannot run (ctest's skip).
constexpr int kSkipped = 77;


// The last resort against a hang: a run that has not ended by then fails.
// Everything the check waits for is an event (a line, a held tail, the
// player's exit); this bound never decides a pass.
constexpr std::chrono::seconds kRunBound{240};

// The tour's line of one request, without its "WebTour: <name> " start.
std::string TourLine(const std::string& output, const std::string& name)
{
    const std::string start = "WebTour: " + name + " ";
    for (const std::string& line : OutputLinesContaining(output, {start}))
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size());
    return "";
}

// What /echo answers for a request, as the tour prints it.
std::string EchoText(const TestHttpServer::Request& r)
{
    std::string text = r.method + " " + r.target + "|";
    for (const auto& [name, value] : r.headers)
        text += name + ": " + value + "|";
    return text + "|" + r.body;
}

// Bytes that do not compress, so that the compressed body of every level is
// about as long as the level and the held tail lies inside the last one.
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

// The three level files: each a serialized file with a named game object
// and a text asset of noise, written by the data builder's writer. Together
// they span two of the stream's 131,072-byte buffers.
bool BuildLevelFiles(std::vector<ArchiveFile>& files)
{
    InitializePlayerRuntime();
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    InstallEngineModules();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    bool ok = true;
    {
        const size_t payload[] = {60000, 60000, 50000};
        DataFolderBuilder builder;
        for (int i = 0; i < 3 && ok; ++i)
        {
            const std::string file = "level" + std::to_string(i);
            auto* object = builder.Create<GameObject>(file);
            auto* text = builder.Create<TextAsset>(file);
            ok = object != nullptr && text != nullptr;
            if (!ok)
                break;
            object->SetName(("Web Level " + std::to_string(i)).c_str());
            text->SetName(("web level " + std::to_string(i) + " payload").c_str());
            text->SetScript(NoiseBytes(payload[i], uint32_t(i + 1)));
            ByteVector bytes;
            ok = builder.BuildFile(file, bytes);
            files.push_back({file, std::string(bytes.begin(), bytes.end())});
        }
    }
    Object::CleanupAllClasses();
    ShutdownPlayerRuntime();
    return ok;
}

struct Archives
{
    std::string stored;
    std::string lzma;
    std::string damaged;
    size_t storedLevel1End = 0; // where the second level's bytes end in the stored body
};

Archives BuildArchives(const std::vector<ArchiveFile>& files)
{
    Archives archives;
    std::vector<uint32_t> ends;
    const std::string data = BuildData(files, &ends);
    HeaderSpec spec;
    spec.levelsNeeded = 2;
    spec.levelEnds = ends;
    archives.stored = BuildArchive(spec, data);
    archives.storedLevel1End = archives.stored.size() - data.size() + ends[1];
    spec.compressed = true;
    const std::string section = CompressLzma(data);
    const std::string header = BuildHeader(spec, section.size());
    archives.lzma = header + section;
    // Damaged well inside the compressed data, far before the held tail.
    archives.damaged = archives.lzma;
    for (size_t i = header.size() + 64; i < archives.damaged.size(); i += 11)
        archives.damaged[i] = char(archives.damaged[i] ^ 0xA5);
    return archives;
}

// Ends the run with a failure when it has not ended within the bound.
class Watchdog
{
public:
    Watchdog(RunningProgram& player, std::mutex& outputLock, const std::string& output)
        : m_Thread([this, &player, &outputLock, &output] {
              std::unique_lock<std::mutex> lock(m_Lock);
              if (m_Ended.wait_for(lock, kRunBound, [this] { return m_Done; }))
                  return;
              player.Kill();
              std::lock_guard<std::mutex> outputGuard(outputLock);
              Fail("the run had not ended after " + std::to_string(kRunBound.count()) + " s", output);
              std::_Exit(1);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Done = true;
        }
        m_Ended.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Ended;
    bool m_Done = false;
    std::thread m_Thread;
};
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "es3" && which != "es2" && which != "es3_threaded" && which != "batch" && which != "named")
    {
        std::fprintf(stderr, "usage: %s es3|es2|es3_threaded|batch|named\n", argv[0]);
        return 2;
    }
    // The name the script reaches the server by: loopback's address, or
    // this machine's name, which the game may reach only once the setting
    // allows it.
    const std::string hostName = which == "named" ? NetworkPolicy::LoopbackOnlyHostName(AF_UNSPEC) : "127.0.0.1";
    if (hostName.empty())
    {
        std::printf("tevlo_player_web_tour: this machine's name does not resolve to loopback alone; the named case is skipped\n");
        return kSkipped;
    }
    std::vector<ArchiveFile> levels;
    if (!BuildLevelFiles(levels))
        return ReportCheckFailure("tevlo_player_web_tour", "the data builder's writer could not write the level files");
    const Archives archives = BuildArchives(levels);
    if (archives.lzma.empty() || archives.stored.size() - kWebTourHeldBytes <= archives.storedLevel1End)
        return ReportCheckFailure("tevlo_player_web_tour", "the archives could not be built with the held tail inside the last level");

    TestHttpServer server;
    if (!server.IsListening())
        return ReportCheckFailure("tevlo_player_web_tour", "the test server could not listen on loopback");
    server.SetArchive("stored", archives.stored);
    server.SetArchive("lzma", archives.lzma);
    server.SetArchive("damaged", archives.damaged);
    // Half a second of a tone, the sound the tour plays.
    ByteVector wav;
    if (!EncodeClip(GenerateTone(440.0, 0.5, 22050), 1, 44100, GeneratedClipFormat::kWav16, wav))
        return ReportCheckFailure("tevlo_player_web_tour", "the sound could not be encoded");
    const std::string sound(wav.begin(), wav.end());
    // Served like an archive: its tail waits until the stream has started.
    server.SetArchive(kWebTourSoundArchive, sound);

    namespace fs = std::filesystem;
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / ("web-tour-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle / "documents", error);
    std::string built;
    // The server's URL of a path, as the script names it.
    auto url = [&](const std::string& path) {
        const std::string loopback = server.Url(path);
        const size_t host = loopback.find("127.0.0.1");
        return loopback.substr(0, host) + hostName + loopback.substr(host + std::string("127.0.0.1").size());
    };
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-webTour", url("")};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back((bundle / "Data").string());
    if (RunCapturingOutput(builder, {}, built) != 0)
        return Fail("the data builder failed", built);
    if (which == "named")
    {
        std::FILE* file = std::fopen((bundle / "Data" / "network-access.txt").c_str(), "w");
        if (file == nullptr || std::fprintf(file, "# The tour's server, by this machine's name.\nallow %s\n", hostName.c_str()) < 0 ||
            std::fclose(file) != 0)
            return Fail("the network settings file could not be written", "");
    }

    // The script quits once the tour is done; the frame count only bounds a
    // run that never gets there.
    std::vector<std::string> arguments = {TEVLO_PLAYER_PATH, "-bundle", bundle.string(), "-frames", "1000000", "-nosound"};
    if (which == "es3_threaded")
        arguments.push_back("-threaded-gfx-client");
    if (which == "batch" || which == "named")
        arguments.push_back("-batchmode");
    RunningProgram player;
    if (!player.Start(arguments, {"XDG_DATA_HOME=" + (bundle / "documents").string()}))
        return Fail("the player could not be started", "");
    std::mutex outputLock;
    std::string output;
    std::vector<std::string> tourLines;
    std::string problem;
    int status = -1;
    {
        Watchdog watchdog(player, outputLock, output);
        std::string line;
        int archive = 0;
        while (player.ReadLine(line))
        {
            {
                std::lock_guard<std::mutex> lock(outputLock);
                output += line + "\n";
            }
            if (line.rfind("WebTour: ", 0) != 0)
                continue;
            tourLines.push_back(line);
            if (line.rfind("WebTour: sound streamed ", 0) == 0 && problem.empty())
            {
                // The streamed clip has started while the sound's tail is
                // held: the rest may come now.
                server.WaitForHeld(1);
                server.ReleaseHeld();
                continue;
            }
            if (line.find(" resumed ") == std::string::npos || !problem.empty())
                continue;
            // The coroutine resumed from an archive whose tail the server
            // still holds: it may go now. One archive is fetched at a time.
            if (archive >= kWebTourArchiveCount ||
                line.rfind(std::string("WebTour: ") + kWebTourArchives[archive].name + " resumed ", 0) != 0)
            {
                // No tail of its own to let go: the run cannot go on.
                problem = "an unexpected resumed line: " + line;
                player.Kill();
                continue;
            }
            server.WaitForHeld(1);
            if (server.GetRequestCount() != size_t(3 + archive + 1))
                problem = "the server saw " + std::to_string(server.GetRequestCount()) + " requests while " + kWebTourArchives[archive].name +
                    " was held";
            server.ReleaseHeld();
            ++archive;
        }
        status = player.Wait();
    }
    if (!problem.empty())
        return Fail(problem, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status), output);
    if (!OutputHasLine(output, "WebTour: done"))
        return Fail("the tour did not finish", output);

    const std::vector<TestHttpServer::Request> requests = server.GetRequests();
    if (requests.size() != size_t(3 + kWebTourArchiveCount + 1))
        return Fail("the server saw " + std::to_string(requests.size()) + " requests, not " + std::to_string(3 + kWebTourArchiveCount + 1), output);
    if (requests.back().method != "GET" || requests.back().target != kWebTourSoundPath)
        return Fail("the last request was " + requests.back().method + " " + requests.back().target + ", not GET " + kWebTourSoundPath, output);
    // The streamed clip played, once, in the frame its line says the
    // download was not done yet: -nosound says so.
    if (OutputLinesContaining(output, {std::string("audio: play ") + kWebTourSoundClipName + " on "}).size() != 1)
        return Fail(std::string("the player did not log one play of \"") + kWebTourSoundClipName + "\"", output);
    const TestHttpServer::Request* get = nullptr;
    const TestHttpServer::Request* post = nullptr;
    const TestHttpServer::Request* missing = nullptr;
    for (const TestHttpServer::Request& r : requests)
    {
        if (r.target == "/echo?tour=get")
            get = &r;
        else if (r.target == "/echo?tour=post")
            post = &r;
        else if (r.target == "/status/404")
            missing = &r;
    }
    if (get == nullptr || post == nullptr || missing == nullptr)
        return Fail("the server did not see the tour's three targets", output);
    if (get->method != "GET" || get->Header("X-Tevlo-Version") != "4.6.6f2" || !get->body.empty())
        return Fail("the GET reached the server as " + get->method + " with version \"" + get->Header("X-Tevlo-Version") + "\"", output);
    if (post->method != "POST" || post->body != "player=tevlo+one&score=10" ||
        post->Header("Content-Type") != "application/x-www-form-urlencoded" || post->Header("Content-Length") != "25")
        return Fail("the form POST reached the server as " + post->method + " \"" + post->body + "\" (" + post->Header("Content-Type") + ")",
            output);

    const struct
    {
        const char* name;
        std::string expected;
    } lines[] = {
        {"get", "text=" + EchoText(*get) + " bytes=" + std::to_string(EchoText(*get).size()) + " type=text/plain error=none"},
        {"post", "text=" + EchoText(*post) + " bytes=" + std::to_string(EchoText(*post).size()) + " type=text/plain error=none"},
        {"missing", "text= bytes=0 type=none error=404: Not Found"},
    };
    for (const auto& line : lines)
        if (TourLine(output, line.name) != line.expected)
            return Fail(std::string("the ") + line.name + " line is \"" + TourLine(output, line.name) + "\", not \"" + line.expected + "\"",
                output);

    // The archives in turn: each GET reached the server; each coroutine
    // resumed done (and, for the damaged body, with the decoder's error and
    // the URL), then the whole body came once its tail was let go.
    std::vector<std::string> expected;
    for (int i = 0; i < kWebTourArchiveCount; ++i)
    {
        const WebTourArchive& a = kWebTourArchives[i];
        const std::string path = WebTourArchivePath(a);
        const TestHttpServer::Request& r = requests[size_t(3 + i)];
        if (r.method != "GET" || r.target != path)
            return Fail("request " + std::to_string(3 + i) + " was " + r.method + " " + r.target + ", not GET " + path, output);
        const std::string archiveError = std::string(a.archive) == "damaged"
            ? "Invalid Tevlo Web File (Decompression Failure). URL: " + url(path)
            : "none";
        const size_t size = std::string(a.archive) == "stored" ? archives.stored.size() : archives.lzma.size();
        expected.push_back(std::string("WebTour: ") + a.name + " resumed isDone=true error=" + archiveError);
        expected.push_back(std::string("WebTour: ") + a.name + " whole bytes=" + std::to_string(size) + " error=" + archiveError);
    }
    expected.push_back("WebTour: sound streamed isDone=false clip=yes length=0.500");
    expected.push_back("WebTour: sound whole isDone=true error=none clip=yes length=0.500");
    expected.push_back("WebTour: done");
    const std::vector<std::string> seen(tourLines.begin() + std::min<size_t>(tourLines.size(), 3), tourLines.end());
    for (size_t i = 0; i < std::max(expected.size(), seen.size()); ++i)
    {
        const std::string want = i < expected.size() ? expected[i] : "(no more lines)";
        const std::string got = i < seen.size() ? seen[i] : "(no more lines)";
        if (want != got)
            return Fail("archive line " + std::to_string(i) + " is \"" + got + "\", not \"" + want + "\"", output);
    }
    fs::remove_all(bundle, error);
    for (const std::string& line : tourLines)
        std::printf("%s\n", line.c_str());
    std::printf("the player's web tour made its three requests to %s, then fetched %d archives, each resumed before its held tail was sent, "
                "then played a sound while it downloaded\n",
        hostName.c_str(), kWebTourArchiveCount);
    return 0;
}
