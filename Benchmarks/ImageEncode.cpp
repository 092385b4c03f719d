// Encoding a 512x512 RGBA image as PNG through the engine's encoder (the
// copy into its working image, the encoder's settings and its growing output
// buffer) beside the same rows written by libpng called directly, with the
// same compression level and filters, into a byte vector.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <png.h>
#include <csetjmp>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// One synthetic picture is compressed to PNG in memory by two routes, the engine's encoder and a
// direct sequence of libpng calls. Both benchmarks generate the picture from the same seed before
// timing starts, so they compress identical pixels. Every iteration begins with an empty output
// and lets it grow, which keeps allocation in the measurement. The size of the last result is
// reported as a counter, so a difference in compression shows up beside the times.
constexpr int kSize = 512;

// Smooth gradients with some noise: something between a flat colour and
// random bytes, as a screenshot is.
std::vector<uint8_t> PictureBytes()
{
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &bytes[(size_t(y) * kSize + size_t(x)) * 4];
            // x / 2 runs from 0 to 255 across the row and the noise adds 0 to 3, so near the right
            // edge the sum can wrap: 255 + 3 is stored as 2.
            p[0] = uint8_t(x / 2 + (random() & 3));
            p[1] = uint8_t(y / 2 + (random() & 3));
            p[2] = uint8_t((x + y) / 4);
            p[3] = 255;
        }
    return bytes;
}

void BM_EngineEncodePNG(benchmark::State& state)
{
    // BENCHMARK_MAIN does no engine set-up, so it is done here before the first Image is made; the
    // libpng benchmark uses no engine types.
    InitializePlayerRuntime();
    const std::vector<uint8_t> bytes = PictureBytes();
    Image image(kSize, kSize, kTexFormatRGBA32);
    std::memcpy(image.GetImageData(), bytes.data(), bytes.size());
    size_t size = 0;
    for (auto _ : state)
    {
        EncodedImageBuffer out;
        EncodeImageToPNG(image, out);
        size = out.GetSize();
        benchmark::DoNotOptimize(out.GetData());
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations());
    NameBaseline(state, "BM_LibpngEncodePNG");
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    // libpng hands back the pointer given to png_set_write_fn, here the output vector, and passes
    // the file in pieces of varying length.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but a null callback would make libpng fall back on its own, which
// treats the pointer as a FILE.
void Flush(png_structp) {}

bool EncodeDirectly(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must precede the calls that can fail.
    // png and info are not reassigned afterwards, so both still hold valid values for the
    // clean-up.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are 2048 bytes apart and go in from top to bottom, as libpng takes them in order.
    for (int y = 0; y < kSize; ++y)
        png_write_row(png, rgba.data() + size_t(y) * kSize * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void BM_LibpngEncodePNG(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = PictureBytes();
    size_t size = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        out.reserve(4096);
        EncodeDirectly(bytes, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_EngineEncodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngEncodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
