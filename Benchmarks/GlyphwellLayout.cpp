// The text component's whole rebuild over 1,000 characters of rich text
// (tags every few words, a word-wrapped paragraph): the conversion of the
// string, the layout with its tags, glyphs and kerning, the alignment, the
// second texture coordinates and the underlines into the vertex arrays.
// Items are characters, so the rate is the cost per character; the
// baseline copies the same number of glyph quads into arrays of the same
// size, which is the least any mesh output costs.
#include <cstring>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextInputBuffers.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
using namespace Glyx;

GlyphInfo* Glyph(int32_t id, float width, float advance)
{
    GlyphInfo* g = NewObject<GlyphInfo>();
    g->id = id;
    g->x = float((id % 16) * 32);
    g->y = float((id / 16) * 32);
    g->width = width;
    g->height = width > 0.0f ? 24.0f : 0.0f;
    g->yOffset = 20.0f;
    g->xAdvance = advance;
    return g;
}

// Printable ASCII, letters 18 wide advancing 20, with a kerning pair per
// letter.
GlyphwellFont* Font()
{
    auto* font = NewObject<GlyphwellFont>();
    font->Construct();
    font->m_fontInfo = NewObject<FaceInfo>();
    FaceInfo* f = font->m_fontInfo;
    f->Name = ScriptStringNew("Bench Face");
    f->PointSize = 48.0f;
    f->LineHeight = 56.0f;
    f->Ascender = 44.0f;
    f->Descender = -12.0f;
    f->Underline = -6.0f;
    f->AtlasWidth = f->AtlasHeight = 512.0f;
    font->m_glyphInfoList = NewList<GlyphInfo>();
    for (int32_t c = 32; c < 127; ++c)
        ListAdd(font->m_glyphInfoList, Glyph(c, c == 32 ? 0.0f : 18.0f, c == 32 ? 12.0f : 20.0f));
    font->m_kerningInfo = KerningTable::New();
    for (int32_t c = 'a'; c <= 'z'; ++c)
        ListAdd(font->m_kerningInfo->kerningPairs, KerningPair::New('A' + (c - 'a'), c, -1.5f));
    font->ReadFontDefinition();
    return font;
}

std::string RichText()
{
    const char* const pieces[] = {"The <b>quick</b> brown ", "<#FF8000>fox</color> jumps ", "<size=+4>over</size> the ",
        "<i>lazy</i> dog, ", "<color=red>again</color> and ", "<u>again</u>. "};
    std::string text;
    for (int i = 0; text.size() < 1000; ++i)
        text += pieces[i % 6];
    text.resize(1000);
    return text;
}

Glyphwell* Component()
{
    static bool started = [] {
        std::string error;
        const TestScriptAssembly assemblies[] = {{kGlyphwellAssembly, &RegisterGlyphwellClasses}};
        return StartScriptBridgeForTests(assemblies, 1, error) != nullptr;
    }();
    if (!started)
        return nullptr;
    auto* t = NewObject<Glyphwell>();
    t->Construct();
    t->AllocateBuffers();
    t->m_fontAsset = Font();
    t->m_cached_Underline_GlyphInfo = FindGlyph(t->m_fontAsset->m_characterDictionary, '_');
    t->m_enableKerning = true;
    t->m_enableWordWrapping = true;
    t->m_lineLength = 60.0f;
    t->m_lineJustification = kAlignJustified;
    return t;
}

void BM_GlyphwellLayoutAndMesh(benchmark::State& state)
{
    NameBaseline(state, "BM_CopyGlyphQuads");
    Glyphwell* t = Component();
    if (t == nullptr)
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    const std::string text = RichText();
    ScriptString* s = ScriptStringNew(text.c_str());
    for (auto _ : state)
    {
        t->m_text = s;
        t->isInputParsingRequired = true;
        t->isAffectingWordWrapping = true;
        t->havePropertiesChanged = true;
        t->OnWillRenderObject();
        benchmark::DoNotOptimize(t->m_vertices->Data());
    }
    state.counters["lines"] = double(t->m_textInfo->lineCount);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GlyphwellLayoutAndMesh);

void BM_CopyGlyphQuads(benchmark::State& state)
{
    struct Vertex
    {
        float x, y, z, u, v, u2, v2;
        uint8_t color[4];
    };
    std::vector<Vertex> from(4000), to(4000);
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = {float(i), 1, 0, 0.5f, 0.5f, 512.0f, 1.0f, {255, 255, 255, 255}};
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(Vertex));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CopyGlyphQuads);
} // namespace

BENCHMARK_MAIN();
