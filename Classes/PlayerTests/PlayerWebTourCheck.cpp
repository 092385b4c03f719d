// tevlo_player_web_tour <case>: the web tour end to end. The check starts
// its HTTP server on loopback, the data builder writes the tour
// (-webTour <the server's address>, Tools/DefaultScripts/WebTourScripts.h)
// into a fresh bundle, and the real player runs it headless: its script
// starts a GET, a form POST and a request of a missing page through the
// script WWW class, waits for them in a coroutine, prints what each gave
// and asks the player to quit. The check reads the player's lines and what
// reached the server.
//   es3: the default settings (the ES 3.0 device);
//   es2: settings that allow only ES 2.0;
//   es3_threaded: ES 3.0 through the threaded client.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
int Fail(const std::string& what, const std::string& output) { return FailWithOutput("tevlo_player_web_tour: " + what, output); }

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
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "es3" && which != "es2" && which != "es3_threaded")
    {
        std::fprintf(stderr, "usage: %s es3|es2|es3_threaded\n", argv[0]);
        return 2;
    }
    TestHttpServer server;
    if (!server.IsListening())
        return ReportCheckFailure("tevlo_player_web_tour", "the test server could not listen on loopback");

    namespace fs = std::filesystem;
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / ("web-tour-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle / "documents", error);
    std::string built;
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-webTour", server.Url("")};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back((bundle / "Data").string());
    if (RunCapturingOutput(builder, {}, built) != 0)
        return Fail("the data builder failed", built);

    // The script quits once every request is done; the frame count only
    // bounds a run that never gets there.
    std::string output;
    std::vector<std::string> player = {TEVLO_PLAYER_PATH, "-bundle", bundle.string(), "-frames", "1000000"};
    if (which == "es3_threaded")
        player.push_back("-threaded-gfx-client");
    const int status = RunCapturingOutput(player, {"XDG_DATA_HOME=" + (bundle / "documents").string()}, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status), output);
    if (!OutputHasLine(output, "WebTour: done"))
        return Fail("the tour did not finish", output);

    const std::vector<TestHttpServer::Request> requests = server.GetRequests();
    if (requests.size() != 3)
        return Fail("the server saw " + std::to_string(requests.size()) + " requests, not 3", output);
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
    fs::remove_all(bundle, error);
    for (const std::string& line : OutputLinesContaining(output, {"WebTour: "}))
        std::printf("%s\n", line.c_str());
    std::printf("the player's web tour made its three requests to the server and read back what it answered\n");
    return 0;
}
