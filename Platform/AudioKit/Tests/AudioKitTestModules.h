#pragma once
#include <cstdint>
#include <vector>

// Tracker modules written byte by byte at test time, one per format the kit
// plays. Each holds one looping 8-bit square-wave sample and one pattern:
// two channels strike the sample on the first row, and the song ends after
// kTestModuleRows rows at speed 6 and tempo 125 (0.12 s a row), so every
// module lasts kTestModuleSeconds and sounds on both sides all the way.
enum class TestModuleFormat
{
    kIT,
    kMOD,
    kS3M,
    kXM,
};
constexpr TestModuleFormat kTestModuleFormats[] = {TestModuleFormat::kIT, TestModuleFormat::kMOD, TestModuleFormat::kS3M, TestModuleFormat::kXM};
constexpr int kTestModuleRows = 8;
constexpr double kTestModuleSeconds = kTestModuleRows * 6 * 2.5 / 125.0;

std::vector<uint8_t> BuildTestModule(TestModuleFormat format);
// The file extension and the kit's sound type of each format.
const char* TestModuleExtension(TestModuleFormat format);
int TestModuleSoundType(TestModuleFormat format);
