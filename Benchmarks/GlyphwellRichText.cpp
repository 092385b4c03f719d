// The rich-text walk of the text library's layout over 1,000 characters with
// a tag every few words (colours, styles, sizes), against copying the same
// character buffer; items are characters, so the rate is the cost per
// character. The glyph placement and mesh output of the layout are not
// measured here.
#include <cstring>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Libraries/Glyphwell/RichTextTags.h"

namespace
{
std::vector<int32_t> RichText()
{
    const char* const pieces[] = {"The <b>quick</b> brown ", "<#FF8000>fox</color> jumps ", "<size=+4>over</size> the ",
        "<i>lazy</i> dog, ", "<color=red>again</color> and ", "<u>again</u>. "};
    std::string text;
    for (int i = 0; text.size() < 1000; ++i)
        text += pieces[i % 6];
    text.resize(1000);
    std::vector<int32_t> chars(text.begin(), text.end());
    chars.push_back(0);
    return chars;
}

void BM_GlyphwellRichTextWalk(benchmark::State& state)
{
    NameBaseline(state, "BM_CopyCharacterBuffer");
    const std::vector<int32_t> chars = RichText();
    const int32_t length = int32_t(chars.size());
    for (auto _ : state)
    {
        Glyx::RichTextState s{};
        s.fontSize = 36.0f;
        s.currentFontSize = 36.0f;
        s.fontScale = 1.0f;
        int32_t visible = 0;
        for (int32_t i = 0; i < length && chars[size_t(i)] != 0; ++i)
        {
            int32_t end = 0;
            if (chars[size_t(i)] == '<' && Glyx::ValidateHtmlTag(chars.data(), length, i + 1, s, end))
            {
                i = end;
                continue;
            }
            ++visible;
        }
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GlyphwellRichTextWalk);

void BM_CopyCharacterBuffer(benchmark::State& state)
{
    const std::vector<int32_t> chars = RichText();
    std::vector<int32_t> copy(chars.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), chars.data(), chars.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CopyCharacterBuffer);
} // namespace

BENCHMARK_MAIN();
