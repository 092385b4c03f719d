/*
 * Runs other programs as child processes and judges what they print or draw. RunCapturingOutput
 * blocks until the child has ended and returns its exit status; RunningProgram instead hands out
 * the lines of a live child through Start, ReadLine and Wait. The tour and showcase runners build
 * a data bundle, run the player on it and keep its log in a ShowcaseRun. CompareShowcaseScreenshot
 * then takes the showcase's screenshot from that bundle and deletes the bundle on a match. Images
 * are tightly packed RGB rows, top row first.
 */
#include "Tools/ProcessCheck/ProcessCheck.h"
#include <algorithm>
#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

// The output is held back until the status is known, so a run that succeeds prints nothing.
int RunShowingOutputOnFailure(const std::vector<std::string>& args)
{
    std::string output;
    const int status = RunCapturingOutput(args, {}, output);
    if (status != 0)
        std::fputs(output.c_str(), stderr);
    return status;
}

int ReportCheckFailure(const char* check, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", check, what.c_str());
    return 1;
}

// args[0] must be a path, because posix_spawn does not search PATH. Output is appended to what the
// string already holds, with stdout and stderr in one stream. The result is -1 when args is empty,
// when the pipe or the spawn fails, and when the child ends by a signal, so -1 does not tell these
// apart.
int RunCapturingOutput(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, std::string& output)
{
    if (args.empty())
        return -1;
    // Not inherited by any other child this process starts meanwhile, which
    // would hold the pipe open after this child ended.
    int pipeFDs[2];
    if (pipe2(pipeFDs, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so the child keeps its stdout and stderr
    // while the original pipe descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFDs[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The extra entries go in front of the inherited ones. With glibc, getenv returns the first
    // match, so an extra XDG_DATA_HOME=... wins over one already set in this process.
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    // The pointers are taken only once `environment` is complete, as a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // This process must give up its write end before reading. While it stays open, read never
    // reports the end of the pipe and the loop below would not finish.
    close(pipeFDs[1]);
    if (spawned != 0)
    {
        close(pipeFDs[0]);
        return -1;
    }
    char buffer[4096];
    // The pipe is drained before waitpid, since a child with more output than the pipe holds
    // blocks in write and would never exit. A read interrupted by a signal is tried again.
    for (;;)
    {
        const ssize_t n = read(pipeFDs[0], buffer, sizeof(buffer));
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFDs[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child that calls exit(3) gives 3; one killed by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kill comes before Wait, which would otherwise block for as long as the child chose to run. Wait
// is still needed after the kill, to collect the child so that it does not stay a zombie.
RunningProgram::~RunningProgram()
{
    if (m_Pid.load() > 0)
    {
        Kill();
        Wait();
    }
    if (m_Output >= 0)
        close(m_Output);
}

// Refuses to start while a child is held. True means only that the fork worked: a program that
// cannot be executed shows up later as status 127 from Wait, with no output to read.
bool RunningProgram::Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment)
{
    if (args.empty() || m_Pid.load() > 0)
        return false;
    int pipeFDs[2];
    if (pipe2(pipeFDs, O_CLOEXEC) != 0)
        return false;
    // Everything the child needs is made before the fork: after it, the
    // child makes only calls that are safe in a copy of a threaded process.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork for the child to compare with. If the parent dies before the child's
    // prctl call, the death signal never comes, but getppid then gives another process and the
    // child leaves by itself.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Dies with the check, even when the check is killed.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        if (dup2(pipeFDs[1], STDOUT_FILENO) < 0 || dup2(pipeFDs[1], STDERR_FILENO) < 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // execve returns only on failure. _exit skips the atexit handlers and the stdio buffers
        // copied from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    close(pipeFDs[1]);
    if (pid < 0)
    {
        close(pipeFDs[0]);
        return false;
    }
    m_Output = pipeFDs[0];
    m_Pid.store(pid);
    return true;
}

// Blocks until a whole line is there, and gives it without its newline. If a read brings "ab\ncd",
// the call returns "ab" and keeps "cd" in m_Pending; should the pipe end there, the next call
// returns "cd" as the last line. An empty line is returned as true with an empty string, so only
// false means the end.
bool RunningProgram::ReadLine(std::string& line)
{
    for (;;)
    {
        const size_t end = m_Pending.find('\n');
        if (end != std::string::npos)
        {
            line = m_Pending.substr(0, end);
            m_Pending.erase(0, end + 1);
            return true;
        }
        if (m_Ended || m_Output < 0)
        {
            if (m_Pending.empty())
                return false;
            line.swap(m_Pending);
            m_Pending.clear();
            return true;
        }
        char buffer[4096];
        const ssize_t n = read(m_Output, buffer, sizeof(buffer));
        if (n > 0)
            m_Pending.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            m_Ended = true;
    }
}

// Does not read the pipe. A child with more output than the pipe holds therefore ends only after
// ReadLine has taken it or Kill has stopped it. Without a child the result is -1.
int RunningProgram::Wait()
{
    const pid_t pid = m_Pid.load();
    if (pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
        {
            m_Pid.store(-1);
            return -1;
        }
    // Once collected, the pid can be given to an unrelated process, so it is cleared to keep a
    // later Kill or the destructor from signalling that one.
    m_Pid.store(-1);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends the signal only; Wait must still collect the child. The check on pid matters because kill
// treats 0 and -1 as groups of processes and not as a single one.
void RunningProgram::Kill()
{
    const pid_t pid = m_Pid.load();
    if (pid > 0)
        kill(pid, SIGKILL);
}

// Compares whole lines, so "ab" is not found in "abc". The `<=` lets the empty piece after a final
// newline count as a line: for "a\n" the second pass starts at 2, the size, and compares an empty
// string.
bool OutputHasLine(const std::string& output, const std::string& line)
{
    size_t start = 0;
    while (start <= output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (output.compare(start, end - start, line) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A line is taken once even when several signs occur in it, and the lines keep their order. No
// signs give no lines.
std::vector<std::string> OutputLinesContaining(const std::string& output, const std::vector<std::string>& signs)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        for (const std::string& sign : signs)
            if (line.find(sign) != std::string::npos)
            {
                lines.push_back(line);
                break;
            }
        start = end + 1;
    }
    return lines;
}

// The order of steps is libpng's: the header read fills in the size, then the wanted format is
// set, and only then does PNG_IMAGE_SIZE give the bytes for that format. The zeroed struct and the
// version are required before the first call. A failure in the last step returns false with the
// image's size already changed.
bool ReadRgbPng(const std::string& path, RgbImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

// Flips the rows and drops the fourth byte of each pixel. With width 1 and height 2, output row 0
// reads from byte (1 * 1 + 0) * 4 = 4, the last source row. The input must hold width * height * 4
// bytes.
RgbImage RgbImageFromBottomUpRgba(const std::vector<unsigned char>& rgba, int width, int height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb[(size_t(row) * size_t(width) + size_t(x)) * 3 + size_t(k)] =
                    rgba[(size_t(height - 1 - row) * size_t(width) + size_t(x)) * 4 + size_t(k)];
    return image;
}

bool WriteRgbPng(const std::string& path, const RgbImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

// Keeps the end of long output, where the failure is usually told: 5000 bytes are printed from
// byte 1000 on. Returns 1 so that a caller can return the call itself.
int FailWithOutput(const std::string& what, const std::string& output)
{
    std::fprintf(stderr, "%s\n--- output (last 4000 bytes) ---\n%s\n", what.c_str(),
        output.substr(output.size() > 4000 ? output.size() - 4000 : 0).c_str());
    return 1;
}

// The first filter finds the prefix anywhere in a line; rfind from position 0 then keeps only
// lines that begin with it. With the prefix "size " the line "size 12" gives "12" and "the size
// 12" is dropped.
std::vector<std::string> LinesAfterPrefix(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : OutputLinesContaining(output, {prefix}))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Returns 2 for a wrong argument, 1 for a failed step and 0 otherwise. The bundle is left on disk
// in each case, and `run` keeps its path and the player's output for the caller.
int RunTourPlayer(int argc, char** argv, const char* databuilder, const char* player, const char* dataOption, const char* prefix,
    const std::vector<std::string>& playerOptions, const std::vector<std::string>& problems, ShowcaseRun& run)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s batch|es3|es2|es3_threaded\n", argv[0]);
        return 2;
    }
    run.which = argv[1];
    const std::string& which = run.which;
    if (which != "batch" && which != "es3" && which != "es2" && which != "es3_threaded")
        return 2;
    namespace fs = std::filesystem;
    const char* root = std::getenv("TEVLO_TEST_TMP");
    // The process id keeps runs going on at the same time apart. A folder left by an earlier
    // process with the same id is cleared before use.
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / (std::string(prefix) + "-" + which + "-" + std::to_string(getpid()));
    run.bundle = bundle.string();
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle, error);

    std::string built;
    std::vector<std::string> builder = {databuilder, dataOption};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back((bundle / "Data").string());
    if (RunCapturingOutput(builder, {}, built) != 0)
        return FailWithOutput("the data builder failed", built);

    std::vector<std::string> args = {player, "-bundle", bundle.string(), "-frames", "100000"};
    args.insert(args.end(), playerOptions.begin(), playerOptions.end());
    if (which == "batch")
        args.push_back("-batchmode");
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    if (const int status = RunCapturingOutput(args, {}, run.output); status != 0)
        return FailWithOutput("the player ended with status " + std::to_string(status), run.output);
    // A player can log a problem and still exit with 0, so its output is searched even after a
    // successful run.
    for (const std::string& problem : problems)
        if (run.output.find(problem) != std::string::npos)
            return FailWithOutput("a problem in the log: " + problem, run.output);
    return 0;
}

// Differs from the tour in having no batch mode and no search of the log. It also gives the player
// a documents folder inside the bundle, which is where CompareShowcaseScreenshot looks.
int RunShowcasePlayer(int argc, char** argv, const char* databuilder, const char* player, const char* dataOption, const char* prefix,
    ShowcaseRun& run)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s es3|es2|es3_threaded\n", argv[0]);
        return 2;
    }
    run.which = argv[1];
    const bool es2 = run.which == "es2";
    const bool threaded = run.which == "es3_threaded";
    if (run.which != "es3" && !es2 && !threaded)
        return 2;

    const char* root = std::getenv("TEVLO_TEST_TMP");
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / (std::string(prefix) + "-" + run.which + "-" + std::to_string(getpid()));
    run.bundle = bundle.string();
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle / "documents", error);

    std::string built;
    std::vector<std::string> builder = {databuilder, dataOption};
    if (es2)
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back((bundle / "Data").string());
    if (RunCapturingOutput(builder, {}, built) != 0)
        return FailWithOutput("the data builder failed", built);

    // The screenshot's relative name lands in the documents folder, which
    // follows XDG_DATA_HOME.
    std::vector<std::string> args = {player, "-bundle", run.bundle, "-frames", "8"};
    if (threaded)
        args.push_back("-threaded-gfx-client");
    const int status = RunCapturingOutput(args, {"XDG_DATA_HOME=" + (bundle / "documents").string()}, run.output);
    if (status != 0)
        return FailWithOutput("the player ended with status " + std::to_string(status), run.output);
    return 0;
}

// Returns 0 when each pixel is accepted and 1 otherwise. `run` must come from a run that has
// finished, as the screenshot is searched for in its bundle and its output is printed with a
// failure.
int CompareShowcaseScreenshot(const ShowcaseRun& run, const std::string& file, const RgbImage& expected, const char* prefix,
    const std::vector<RgbImage>& alternatives)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::string shot;
    // Matched by file name at any depth below the documents folder. If that folder cannot be
    // opened, the error_code overload gives an empty range, and the empty `shot` is reported
    // below.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(run.bundle) / "documents", error))
        if (entry.path().filename() == file)
            shot = entry.path().string();
    RgbImage actual;
    if (shot.empty() || !ReadRgbPng(shot, actual))
        return FailWithOutput("no readable screenshot in the documents folder", run.output);
    // Beside the other pixel tests' images, in the test folder.
    const std::string base = (fs::path(run.bundle).parent_path() / (std::string(prefix) + "-" + run.which)).string();
    // Must come before the pixel loop, which indexes the expected image by the actual one's size.
    if (actual.width != expected.width || actual.height != expected.height)
    {
        WriteRgbPng(base + "-actual.png", actual);
        return FailWithOutput("the screenshot is " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", the screen " +
                std::to_string(expected.width) + "x" + std::to_string(expected.height),
            run.output);
    }
    // All three channels must agree with the same alternative, so a colour mixed from two of them
    // does not pass. The tolerance is 2 per channel: 100 against 102 matches, 100 against 103 does
    // not. An alternative of another size never matches.
    const auto pixelMatches = [&actual](const RgbImage& image, size_t p) {
        if (image.rgb.size() != actual.rgb.size())
            return false;
        for (size_t k = p * 3; k < p * 3 + 3; ++k)
            if (std::abs(int(actual.rgb[k]) - int(image.rgb[k])) > 2)
                return false;
        return true;
    };
    // Walks channels, not pixels: i = 7 is channel 1 of pixel 2. The alternatives are tried only
    // for a channel that is too far from the expected image.
    for (size_t i = 0; i < actual.rgb.size(); ++i)
        if (std::abs(int(actual.rgb[i]) - int(expected.rgb[i])) > 2 &&
            std::none_of(alternatives.begin(), alternatives.end(), [&](const RgbImage& image) { return pixelMatches(image, i / 3); }))
        {
            WriteRgbPng(base + "-actual.png", actual);
            WriteRgbPng(base + "-expected.png", expected);
            // With a width of 4, pixel 6 is reported as (2, 1).
            const size_t p = i / 3;
            const size_t w = size_t(expected.width);
            return FailWithOutput("pixel (" + std::to_string(p % w) + ", " + std::to_string(p / w) + ") from the top is (" +
                    std::to_string(actual.rgb[p * 3]) + ", " + std::to_string(actual.rgb[p * 3 + 1]) + ", " + std::to_string(actual.rgb[p * 3 + 2]) +
                    "), expected (" + std::to_string(expected.rgb[p * 3]) + ", " + std::to_string(expected.rgb[p * 3 + 1]) + ", " +
                    std::to_string(expected.rgb[p * 3 + 2]) + "); images in " + base + "-actual.png and -expected.png",
                run.output);
        }
    // Reached only on a match, so a failed comparison leaves the bundle in place. The images
    // written on failure lie beside the bundle, not in it.
    fs::remove_all(run.bundle, error);
    return 0;
}
