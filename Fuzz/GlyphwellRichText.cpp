// Feeds fuzzed code units to the text component's rich-text tag parser the
// way the layout walks its character buffer: at every '<' the parser may
// take a tag, and the walk goes on after its '>'. The buffer is given with
// and without its terminating 0; neither may crash, hang or read outside it,
// and a found tag always ends at a '>' inside the buffer.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Libraries/Glyphwell/RichTextTags.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
int Silence(int, const char*, va_list) { return 0; }

void Walk(const std::vector<int32_t>& chars, int32_t length)
{
    Glyx::RichTextState state{};
    state.fontSize = 36.0f;
    state.currentFontSize = 36.0f;
    state.fontScale = 1.0f;
    state.tabSpacing = -999.0f;
    state.spacing = -999.0f;
    for (int32_t i = 0; i < length && chars[size_t(i)] != 0; ++i)
    {
        if (chars[size_t(i)] != '<')
            continue;
        int32_t end = -1;
        if (Glyx::ValidateHtmlTag(chars.data(), length, i + 1, state, end))
        {
            if (end <= i || end >= length || chars[size_t(end)] != '>')
                abort();
            i = end;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsolePrintIntercept(Silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes per code unit, most of them in the tag alphabet so the
    // parser goes deep.
    std::vector<int32_t> chars;
    chars.reserve(size / 2 + 1);
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        const uint16_t unit = uint16_t(data[i] | (data[i + 1] << 8));
        static const char kAlphabet[] = "<>/=#.+-0123456789abcdefgiloprsuzABCDEFG ";
        chars.push_back((unit & 0x8000) != 0 ? int32_t(unit & 0x7fff) : int32_t(kAlphabet[unit % (sizeof kAlphabet - 1)]));
    }
    Walk(chars, int32_t(chars.size()));
    chars.push_back(0);
    Walk(chars, int32_t(chars.size()));
    return 0;
}
