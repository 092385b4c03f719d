#pragma once
#include <atomic>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs a program (args[0] is its path) with the caller's environment plus
// `extraEnvironment` ("NAME=value" entries, which come first and so win),
// collecting stdout and stderr together in `output`. The exit status, or -1
// when the program could not be started or did not exit normally.
int RunCapturingOutput(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, std::string& output);

// A program whose output is read line by line while it runs: its stdout and
// stderr go to one pipe, as with RunCapturingOutput. It is killed when the
// process that started it ends, and when this object goes while it runs.
class RunningProgram
{
public:
    RunningProgram() = default;
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Starts args[0] with the caller's environment plus `extraEnvironment`
    // (whose entries win); false when it could not be started.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment);
    // Waits for the next line and gives it without its line end; false once
    // the output has ended (a last line without an end is still given).
    bool ReadLine(std::string& line);
    // Waits for the program to end: its exit status, or -1 when it did not
    // exit normally.
    int Wait();
    // Kills the program; any thread may call it.
    void Kill();

private:
    std::atomic<pid_t> m_Pid{-1};
    int m_Output = -1;
    std::string m_Pending;
    bool m_Ended = false;
};

// RunCapturingOutput with no extra environment, the output going to stderr
// only when the program fails. Its exit status, as there.
int RunShowingOutputOnFailure(const std::vector<std::string>& args);

// Writes "<check>: <what>" as a line to stderr; returns 1, the failing exit
// status of a check.
int ReportCheckFailure(const char* check, const std::string& what);

// True when one of the output's lines is exactly `line`.
bool OutputHasLine(const std::string& output, const std::string& line);

// The output's lines that contain at least one of `signs`, in output order.
std::vector<std::string> OutputLinesContaining(const std::string& output, const std::vector<std::string>& signs);

// An 8-bit RGB image, rows top to bottom.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// False when the file is missing or not a readable PNG.
bool ReadRgbPng(const std::string& path, RgbImage& image);
bool WriteRgbPng(const std::string& path, const RgbImage& image);
// RGBA pixels as a read-back gives them, bottom row first, as an RGB image.
RgbImage RgbImageFromBottomUpRgba(const std::vector<unsigned char>& rgba, int width, int height);

// "what", then the last 4000 bytes of a program's output, to stderr; returns
// 1, the failing exit status of a check.
int FailWithOutput(const std::string& what, const std::string& output);

// The lines of `output` that begin with `prefix`, without it.
std::vector<std::string> LinesAfterPrefix(const std::string& output, const std::string& prefix);

// A showcase check of the whole player: its one argument, the case ("es3",
// "es2" or "es3_threaded"), picks the device. The data builder writes the
// showcase (`dataOption`, and for "es2" settings that allow only ES 2.0)
// into a fresh bundle TEVLO_TEST_TMP/<prefix>-<case>-<pid>, and the player
// runs it headless for 8 frames (through the threaded client for
// "es3_threaded"), its documents in the bundle's "documents" folder.
struct ShowcaseRun
{
    std::string which;
    std::string bundle;
    std::string output;
};
// A tour check of the whole player: its one argument, the case ("batch",
// "es3", "es2" or "es3_threaded"), picks the device ("batch": none). The data
// builder writes the tour (`dataOption`, and for "es2" settings that allow
// only ES 2.0) into a fresh bundle TEVLO_TEST_TMP/<prefix>-<case>-<pid>, and
// the player runs it, with `playerOptions`, until the tour's script asks it
// to quit (100000 frames bound a script that never does). 0 when the player
// ended with 0 and its log holds none of `problems`; otherwise the check's
// exit status, with what failed printed. `run` gets the case, the bundle
// and the player's output.
int RunTourPlayer(int argc, char** argv, const char* databuilder, const char* player, const char* dataOption, const char* prefix,
    const std::vector<std::string>& playerOptions, const std::vector<std::string>& problems, ShowcaseRun& run);

// A showcase's run: 0 when the player ran and ended with 0; otherwise the check's exit status,
// with what failed printed.
int RunShowcasePlayer(int argc, char** argv, const char* databuilder, const char* player, const char* dataOption, const char* prefix,
    ShowcaseRun& run);
// The screenshot `file` of the run's documents against `expected`, within 2
// per channel: 0 when they match (the bundle is then removed); otherwise 1,
// with <prefix>-<case>-actual.png and -expected.png written beside the
// bundle and the first differing pixel printed. A pixel also passes when it
// is within 2 of the same pixel of any of `alternatives` (images of the
// expected size: what the scene shows a fraction of a pixel away, where an
// edge or a texel border passes close to the pixel's centre).
int CompareShowcaseScreenshot(const ShowcaseRun& run, const std::string& file, const RgbImage& expected, const char* prefix,
    const std::vector<RgbImage>& alternatives = {});
