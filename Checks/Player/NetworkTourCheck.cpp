// tevlo_player_network_tour <case>: the network tour with three player
// processes over loopback. The data builder writes the tour (-networkTour,
// Tools/DefaultScripts/NetworkTourScripts.h) into a fresh bundle; one player
// serves it (-net-server 0, the port read from its output), a client joins
// (-net-connect 127.0.0.1:<port>) and quits once it has seen everything,
// then a second client joins and does the same, and the server quits once
// both have left. Every step waits for a line or a process's end; the frame
// count and the time bound only guard against a run that never gets there,
// and on any failure what still runs is killed.
//   batch: no graphics device; es3: the ES 3.0 device;
//   setting: no graphics device, with the user's network setting: the data
//   folder's settings file binds every player to 127.0.0.2, and the first
//   client's -network-bind overrides that with 127.0.0.3.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Tools/DefaultScripts/NetworkTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using L = NetworkTourLayout;
namespace fs = std::filesystem;

// The last resort against a hang: never decides a pass.
constexpr std::chrono::seconds kRunBound{240};
// The frame guard of each player; the tour's scripts quit long before it.
constexpr const char* kFrameGuard = "1000000000000";
constexpr const char* kListening = "Network server listening on ";

// One player process whose lines a thread collects while it runs.
struct Player
{
    std::string name;
    RunningProgram program;
    std::vector<std::string> lines;
    bool ended = false;
    int status = -1;
    std::thread reader;
};

class Players
{
public:
    ~Players()
    {
        for (auto& p : m_Players)
            p->program.Kill();
        for (auto& p : m_Players)
            if (p->reader.joinable())
                p->reader.join();
    }

    Player* Start(const std::string& name, const std::vector<std::string>& args, const std::vector<std::string>& environment)
    {
        auto player = std::make_unique<Player>();
        player->name = name;
        if (!player->program.Start(args, environment))
            return nullptr;
        Player* p = player.get();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Players.push_back(std::move(player));
        }
        p->reader = std::thread([this, p] {
            std::string line;
            while (p->program.ReadLine(line))
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                p->lines.push_back(line);
                m_Changed.notify_all();
            }
            const int status = p->program.Wait();
            std::lock_guard<std::mutex> lock(m_Lock);
            p->status = status;
            p->ended = true;
            m_Changed.notify_all();
        });
        return p;
    }

    // Waits until `done` holds (true) or `hopeless` does or the bound
    // passes (false); both are asked under the lock.
    bool WaitFor(const std::function<bool()>& done, const std::function<bool()>& hopeless)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_until(lock, m_Deadline, [&] { return done() || hopeless(); }) && done();
    }

    void KillAll()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto& p : m_Players)
            p->program.Kill();
    }

    // Everything the players printed, each line under its player's name.
    std::string Output()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::string output;
        for (auto& p : m_Players)
            for (const std::string& line : p->lines)
                output += p->name + "| " + line + "\n";
        return output;
    }

    std::mutex m_Lock;

private:
    std::condition_variable m_Changed;
    std::vector<std::unique_ptr<Player>> m_Players;
    const std::chrono::steady_clock::time_point m_Deadline = std::chrono::steady_clock::now() + kRunBound;
};

bool HasLine(const Player& p, const std::string& line)
{
    for (const std::string& l : p.lines)
        if (l == line)
            return true;
    return false;
}

// The player's lines that begin with `prefix`, without it.
std::vector<std::string> After(const Player& p, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& l : p.lines)
        if (l.rfind(prefix, 0) == 0)
            found.push_back(l.substr(prefix.size()));
    return found;
}

std::string Exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// TourArguments' line as a receiver must print it, from the layout alone.
std::string ExpectedRPCLine()
{
    std::string line = std::string("NetworkTour: rpc ") + L::kRPCName + " b=" + (L::kRPCBool ? "1" : "0") + " i=" + std::to_string(L::kRPCInt) +
        " f=" + Exact(L::kRPCFloat) + " s=" + L::kRPCString + " player=" + std::to_string(L::kRPCPlayer) + " view=" +
        std::to_string(L::kRPCViewPrefix) + "/" + std::to_string(L::kRPCViewID) + "/" + std::to_string(L::kRPCViewType) + " v=" +
        Exact(L::kRPCVector[0]) + "," + Exact(L::kRPCVector[1]) + "," + Exact(L::kRPCVector[2]) + " q=" + Exact(L::kRPCRotation[0]) + "," +
        Exact(L::kRPCRotation[1]) + "," + Exact(L::kRPCRotation[2]) + "," + Exact(L::kRPCRotation[3]) + " ints=";
    for (size_t k = 0; k < std::size(L::kRPCInts); ++k)
        line += (k > 0 ? "," : "") + std::to_string(L::kRPCInts[k]);
    line += " bools=";
    for (size_t k = 0; k < std::size(L::kRPCBools); ++k)
        line += std::string(k > 0 ? "," : "") + (L::kRPCBools[k] ? "1" : "0");
    // Sent by the server (player 0) to the receiver's scene view.
    return line + " sender=0 target=0/" + std::to_string(L::kReceiverViewID) + "/1";
}

// What one client must have printed; empty when it did, else what failed.
std::string CheckClient(const Player& client, int playerID, const std::string& cloneView)
{
    const std::string who = client.name + ": ";
    if (!HasLine(client, "NetworkTour: connected to server as player " + std::to_string(playerID)))
        return who + "no OnConnectedToServer as player " + std::to_string(playerID);
    const std::vector<std::string> rpcs = After(client, "NetworkTour: rpc ");
    if (rpcs.size() != 1)
        return who + "the RPC arrived " + std::to_string(rpcs.size()) + " times, not once";
    if ("NetworkTour: rpc " + rpcs[0] != ExpectedRPCLine())
        return who + "the RPC's arguments logged as \"" + rpcs[0] + "\", not \"" + ExpectedRPCLine() + "\"";
    const std::string at = " sender 0 at " + Exact(L::kCloneX) + "," + Exact(L::kCloneY) + "," + Exact(L::kCloneZ);
    const std::vector<std::string> awake = After(client, "NetworkTour: clone awake view ");
    const std::vector<std::string> made = After(client, "NetworkTour: clone instantiated view ");
    if (awake.size() != 1 || awake[0] != cloneView)
        return who + "the clone did not wake once with the server's view ID " + cloneView;
    if (made.size() != 1 || made[0] != cloneView + at)
        return who + "the clone's OnNetworkInstantiate did not run once as \"" + cloneView + at + "\"";
    const std::vector<std::string> summary = After(client, "NetworkTour: client cube ");
    int cube = 0, counter = 0, inOrder = 0;
    double error = 1.0;
    if (summary.size() != 1 || std::sscanf(summary[0].c_str(), "%d maxerror %lf counter %d inorder %d", &cube, &error, &counter, &inOrder) != 4)
        return who + "no summary line";
    if (cube < L::kCubeUpdates || !(error <= L::kCubeTolerance))
        return who + "the cube's positions (" + std::to_string(cube) + ") stood up to " + Exact(error) + " from the server's path";
    if (counter < L::kCounterUpdates || inOrder != 1)
        return who + "the counter arrived " + std::to_string(counter) + " times, in order " + std::to_string(inOrder);
    if (!HasLine(client, "NetworkTour: client done") || client.status != 0)
        return who + "did not end done with status 0 (status " + std::to_string(client.status) + ")";
    return "";
}
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "batch" && which != "es3" && which != "setting")
    {
        std::fprintf(stderr, "usage: %s batch|es3|setting\n", argv[0]);
        return 2;
    }
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / ("network-tour-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle, error);
    std::string built;
    if (RunCapturingOutput({TEVLO_DATABUILDER_PATH, "-networkTour", (bundle / "Data").string()}, {}, built) != 0)
        return FailWithOutput("tevlo_player_network_tour: the data builder failed", built);
    // The server's address: loopback as always, or where the setting binds.
    const std::string host = which == "setting" ? "127.0.0.2" : "127.0.0.1";
    if (which == "setting")
    {
        std::FILE* file = std::fopen((bundle / "Data" / "network-access.txt").c_str(), "w");
        if (file == nullptr || std::fputs("# The tour's players listen on a second loopback address.\nbind 127.0.0.2\n", file) < 0 ||
            std::fclose(file) != 0)
            return FailWithOutput("tevlo_player_network_tour: the network settings file could not be written", "");
    }

    auto arguments = [&](const std::string& option, const std::string& value) {
        std::vector<std::string> args = {TEVLO_PLAYER_PATH, "-bundle", bundle.string(), "-frames", kFrameGuard, option, value};
        if (which != "es3")
            args.push_back("-batchmode");
        return args;
    };
    // Each player keeps its documents apart.
    auto home = [&](const std::string& name) {
        fs::create_directories(bundle / ("documents-" + name), error);
        return std::vector<std::string>{"XDG_DATA_HOME=" + (bundle / ("documents-" + name)).string()};
    };

    Players players;
    std::string problem;
    auto fail = [&](const std::string& what) {
        players.KillAll();
        return FailWithOutput("tevlo_player_network_tour: " + what, players.Output());
    };
    Player* server = players.Start("server", arguments("-net-server", "0"), home("server"));
    if (server == nullptr)
        return fail("the server player could not be started");
    int port = 0;
    if (!players.WaitFor(
            [&] {
                for (const std::string& rest : After(*server, kListening + host + ":"))
                    port = std::atoi(rest.c_str());
                return port > 0;
            },
            // Listening elsewhere: the setting was not heeded.
            [&] { return server->ended || (port == 0 && !After(*server, kListening).empty()); }))
        return fail("the server never printed its port on " + host);

    const std::string address = host + ":" + std::to_string(port);
    Player* clients[L::kClients] = {};
    for (int k = 0; k < L::kClients; ++k)
    {
        const std::string name = "client" + std::to_string(k + 1);
        std::vector<std::string> args = arguments("-net-connect", address);
        if (which == "setting" && k == 0)
            args.insert(args.end(), {"-network-bind", "127.0.0.3"});
        clients[k] = players.Start(name, args, home(name));
        if (clients[k] == nullptr)
            return fail("the " + name + " player could not be started");
        Player* client = clients[k];
        // The client quits once it has seen everything; the server hears it leave.
        const std::string left = "NetworkTour: server player disconnected " + std::to_string(k + 1);
        // The server may end before the client's exit is seen: only a server
        // that ended without hearing the client leave is hopeless.
        if (!players.WaitFor([&] { return client->ended && HasLine(*server, left); },
                [&] { return server->ended && !HasLine(*server, left); }))
            return fail(name + " did not finish and leave (\"" + left + "\")");
    }
    if (!players.WaitFor([&] { return server->ended; }, [] { return false; }))
        return fail("the server did not end after the clients left");

    std::lock_guard<std::mutex> lock(players.m_Lock);
    for (int k = 1; k <= L::kClients; ++k)
        for (const char* event : {"connected ", "disconnected "})
            if (!HasLine(*server, "NetworkTour: server player " + std::string(event) + std::to_string(k)))
                problem = "the server did not log \"player " + std::string(event) + std::to_string(k) + "\"";
    if (problem.empty() && After(*server, "NetworkTour: server sent rpc 1 instantiated 1").size() != 1)
        problem = "the server did not send the RPC and the instantiation once";
    const std::vector<std::string> serverClone = After(*server, "NetworkTour: clone instantiated view ");
    const std::string cloneView = serverClone.size() == 1 ? serverClone[0].substr(0, serverClone[0].find(" sender ")) : "";
    if (problem.empty() && (cloneView.empty() || cloneView.find("AllocatedID: ") != 0))
        problem = "the server's clone has no allocated view ID";
    if (problem.empty() && (!HasLine(*server, "NetworkTour: server done") || server->status != 0))
        problem = "the server did not end done with status 0 (status " + std::to_string(server->status) + ")";
    for (int k = 0; k < L::kClients && problem.empty(); ++k)
        problem = CheckClient(*clients[k], k + 1, cloneView);
    if (!problem.empty())
    {
        std::string output;
        for (Player* p : {server, clients[0], clients[1]})
            for (const std::string& line : p->lines)
                output += p->name + "| " + line + "\n";
        return FailWithOutput("tevlo_player_network_tour: " + problem, output);
    }
    for (Player* p : {server, clients[0], clients[1]})
        for (const std::string& line : After(*p, "NetworkTour: "))
            std::printf("%s| %s\n", p->name.c_str(), line.c_str());
    fs::remove_all(bundle, error);
    std::printf("the network tour ran a server and two clients over %s:%d\n", host.c_str(), port);
    return 0;
}
