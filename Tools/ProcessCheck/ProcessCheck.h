#pragma once
#include <string>
#include <vector>

// Runs a program (args[0] is its path) with the caller's environment plus
// `extraEnvironment` ("NAME=value" entries, which come first and so win),
// collecting stdout and stderr together in `output`. The exit status, or -1
// when the program could not be started or did not exit normally.
int RunCapturingOutput(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, std::string& output);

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
