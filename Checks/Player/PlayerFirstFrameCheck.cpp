// tevlo_player_first_frame <case>: builds the default data with the data
// builder, runs the player on it headless without -batchmode and checks its
// output and exit status.
//   es3: the default settings start the ES 3.0 device;
//   es2: settings that allow only ES 2.0 start the ES 2.0 device;
//   es3_threaded: as es3, with every device call going through the threaded
//     client ("-threaded-gfx-client"), which says so on the console;
//   missing_resources: without the built-in resources file the missing error
//     shader is reported (so that the quiet runs above mean something).
// In every case the player must quit with status 0 after its frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{

// Lines that say a shader could not be loaded or used.
std::vector<std::string> ShaderProblems(const std::string& output)
{
    return OutputLinesContaining(output, {"WARNING: Shader", "Shader '", ".shader could not be loaded", "shader not found",
        "Unsupported: '"});
}

int Fail(const std::string& what, const std::string& output)
{
    std::fprintf(stderr, "%s\n--- player output (last 4000 bytes) ---\n%s\n", what.c_str(),
        output.substr(output.size() > 4000 ? output.size() - 4000 : 0).c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s es3|es3_threaded|es2|missing_resources\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1];
    const bool es2 = which == "es2";
    const bool missing = which == "missing_resources";
    const bool threaded = which == "es3_threaded";
    if (which != "es3" && !es2 && !missing && !threaded)
        return 2;

    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string work = root != nullptr ? root : "/tmp";
    mkdir(work.c_str(), 0755);
    work += "/first-frame-" + which + "-" + std::to_string(getpid());
    mkdir(work.c_str(), 0755);
    const std::string data = work + "/Data";

    std::string built;
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH};
    if (es2)
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back(data);
    if (RunCapturingOutput(builder, {}, built) != 0)
        return Fail("the data builder failed", built);
    if (missing && std::remove((data + "/tevlo default resources").c_str()) != 0)
        return Fail("no built-in resources file was written", built);

    std::string output;
    std::vector<std::string> player = {TEVLO_PLAYER_PATH, "-bundle", work, "-frames", "30"};
    if (threaded)
        player.push_back("-threaded-gfx-client");
    const int status = RunCapturingOutput(player, {}, output);
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status), output);
    const std::string device = es2 ? "Creating OpenGLES2.0 graphics device" : "Creating OpenGL ES 3.0 graphics device";
    if (!OutputHasLine(output, device))
        return Fail("no line '" + device + "'", output);
    const std::string client = "GfxDevice: creating device client; threaded=1";
    if (threaded != OutputHasLine(output, client))
        return Fail(std::string(threaded ? "no line '" : "an unexpected line '") + client + "'", output);
    // The heartbeat of the default scene logs on its 30th update.
    if (output.find("FrameHeartbeat: update 1 of 'Main'") == std::string::npos)
        return Fail("the frames did not run", output);

    const std::vector<std::string> problems = ShaderProblems(output);
    if (missing)
    {
        if (output.find("The resource Internal-ErrorShader.shader could not be loaded from the resource file!") == std::string::npos)
            return Fail("the missing error shader was not reported", output);
        return 0;
    }
    if (!problems.empty())
        return Fail("shader problems in the log, first: " + problems.front(), output);
    return 0;
}
