// Software ETC2 decoding of a 1024x1024 image beside a straightforward
// block-by-block decoder of the same blocks (and a plain memcpy of the output
// for scale), and RGBA32 -> RGB565 conversion beside a memcpy of its output.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Image/Tests/ETC2Reference.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Decoders and converters are timed on generated bytes, each filling a whole output buffer per
// iteration. The engine's ETC2 decoder and the reference decoder get identical input because both
// build it from the same seed and size. Rates are counted in output bytes, which makes a
// conversion directly comparable with a memcpy that writes the same amount. The inputs are built
// before the timing loops, so their cost stays out of the results.
constexpr int kSize = 1024;

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    // A fixed seed gives the same sequence on every run, and the low 8 bits of each number are
    // kept.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

void ETC2Decode(benchmark::State& state)
{
    const int format = int(state.range(0));
    // ETC2 stores a 4x4 block in 8 bytes for RGB and 16 for RGBA8, so the 65,536 blocks here take
    // 512 KiB or 1 MiB.
    const std::vector<uint8_t> source = RandomBytes(GetDecompressionSourceSize(format, kSize, kSize), 45);
    // Four bytes per pixel for both formats, 4 MiB in all, since RGB is written out with an alpha
    // byte too.
    std::vector<uint8_t> dest(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        DecompressPVRTCAndETC2Image(format, kSize, kSize, source.data(), source.size(), kSize, kSize, dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dest.size()));
    // The library appends the Arg value to a benchmark's name, so 45 and 47 have to equal the two
    // format constants or the baseline will not be found by name.
    NameBaseline(state, format == kTexFormatETC2_RGB ? "ETC2DecodeReference/45" : "ETC2DecodeReference/47");
}
BENCHMARK(ETC2Decode)->Arg(kTexFormatETC2_RGB)->Arg(kTexFormatETC2_RGBA8)->Unit(benchmark::kMillisecond);

// The same random blocks (every mode shows up among them) through the
// straightforward decoder.
void ETC2DecodeReference(benchmark::State& state)
{
    const int format = int(state.range(0));
    const std::vector<uint8_t> source = RandomBytes(GetDecompressionSourceSize(format, kSize, kSize), 45);
    std::vector<uint8_t> dest(size_t(kSize) * kSize * 4);
    for (auto _ : state)
    {
        etc2ref::DecodeImage(format == kTexFormatETC2_RGBA8, kSize, kSize, source.data(), dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dest.size()));
}
BENCHMARK(ETC2DecodeReference)->Arg(kTexFormatETC2_RGB)->Arg(kTexFormatETC2_RGBA8)->Unit(benchmark::kMillisecond);

void ETC2DecodeBaselineMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 4, 1);
    std::vector<uint8_t> dest(source.size());
    for (auto _ : state)
    {
        std::memcpy(dest.data(), source.data(), dest.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dest.size()));
}
BENCHMARK(ETC2DecodeBaselineMemcpy)->Unit(benchmark::kMillisecond);

void ConvertRGBA32ToRGB565(benchmark::State& state)
{
    Image source(kSize, kSize, kTexFormatRGBA32);
    const std::vector<uint8_t> bytes = RandomBytes(size_t(kSize) * kSize * 4, 7);
    // One copy for the whole image relies on its rows lying back to back, 4096 bytes each with no
    // padding.
    std::memcpy(source.GetImageData(), bytes.data(), bytes.size());
    Image dest(kSize, kSize, kTexFormatRGB565);
    for (auto _ : state)
    {
        dest.BlitFrom(source, kBlitModeCopy);
        benchmark::ClobberMemory();
    }
    // Two bytes per RGB565 pixel make 2 MiB, the size the baseline copies; the 4 MiB read from the
    // source are not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize) * kSize * 2);
    NameBaseline(state, "ConvertBaselineMemcpy");
}
BENCHMARK(ConvertRGBA32ToRGB565)->Unit(benchmark::kMillisecond);

void ConvertBaselineMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source = RandomBytes(size_t(kSize) * kSize * 2, 2);
    std::vector<uint8_t> dest(source.size());
    for (auto _ : state)
    {
        std::memcpy(dest.data(), source.data(), dest.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dest.size()));
}
BENCHMARK(ConvertBaselineMemcpy)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so anything left is unknown and ends the
    // process with 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The images are locals of the benchmark functions, so they are gone by the time the runtime
    // shuts down.
    ShutdownPlayerRuntime();
    return 0;
}
