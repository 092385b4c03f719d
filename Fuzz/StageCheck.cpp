// Goes wrong on purpose on two inputs that are recognised by a 64-bit hash of
// the whole input, so that fuzzing never reaches them by itself: one overflows
// a signed integer, the other never returns. Every other input is harmless.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
constexpr uint64_t Fnv1a(const uint8_t* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

constexpr uint64_t Fnv1a(const char* text)
{
    uint64_t hash = 14695981039346656037ull;
    for (; *text != '\0'; ++text)
        hash = (hash ^ uint8_t(*text)) * 1099511628211ull;
    return hash;
}

constexpr uint64_t kUndefined = Fnv1a("tevlo fuzz stage check: undefined behaviour");
constexpr uint64_t kHang = Fnv1a("tevlo fuzz stage check: hang");

volatile int g_Sink = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint64_t hash = Fnv1a(data, size);
    if (hash == kUndefined)
    {
        volatile int largest = INT_MAX;
        g_Sink = largest + int(size);
    }
    if (hash == kHang)
    {
        volatile bool forever = true;
        while (forever)
        {
        }
    }
    return 0;
}
