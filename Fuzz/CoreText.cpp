// Text from outside the engine: script strings (UTF-16), file text (UTF-8),
// archive member paths and stored version strings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/UTF8.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    // One unit per input byte is enough, as UTF-8 never yields more units than bytes: four bytes
    // make at most a surrogate pair.
    std::vector<uint16_t> units(size);
    int unitCount = 0;
    if (Utf8ToUtf16Buffer(text.data(), int(size), units.data(), &unitCount))
    {
        // A unit needs at most three bytes in UTF-8, so four each leaves room, and the extra one
        // keeps the buffer non-empty.
        std::vector<char> back(size_t(unitCount) * 4 + 1);
        int byteCount = 0;
        if (!Utf16ToUtf8Buffer(units.data(), unitCount, back.data(), &byteCount))
            abort();
        // Well-formed input round-trips up to a sequence cut off at the end.
        if (size_t(byteCount) > size || memcmp(back.data(), text.data(), size_t(byteCount)) != 0)
            abort();
    }

    // An odd last byte is dropped: five bytes give two units.
    std::vector<uint16_t> raw(size / 2);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!raw.empty())
        memcpy(raw.data(), data, raw.size() * 2);
    std::vector<char> utf8(raw.size() * 4 + 1);
    int utf8Length = 0;
    // These units may hold unpaired surrogates, so either result is accepted and only the
    // conversion itself is exercised.
    Utf16ToUtf8Buffer(raw.data(), int(raw.size()), utf8.data(), &utf8Length);

    std::string collapsed = CollapsePathDots(text, true);
    if (!collapsed.empty() && collapsed[0] == '/')
        abort();
    if (collapsed == ".." || collapsed.rfind("../", 0) == 0 || collapsed.find("/../") != std::string::npos)
        abort();
    // Without the flag the result is not checked.
    CollapsePathDots(text, false);

    std::string terminated = text.c_str(); // up to the first NUL
    VersionStringToNumber(terminated.c_str());
    int consumed = 0;
    SimpleStringToFloat(terminated.c_str(), &consumed);
    // For the bytes 1.5, NUL, 9 the terminated text has three characters, so consumed may be 0 to
    // 3.
    if (consumed < 0 || size_t(consumed) > terminated.size())
        abort();
    SplitString(text.data(), text.size(), '/');
    return 0;
}
