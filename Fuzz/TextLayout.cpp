// Fuzzed text through the markup parser and the text layout. Byte 0 picks
// the font (bit 0: the dynamic DejaVu font with its glyph texture, else a
// static font of made-up glyphs), pixel correct (bit 1), rich text (bit 2),
// vertical overflow (bit 3) and the alignment (bits 4-5); bytes 1-4 give the
// wrap width, the maximum height, the tab size and the line spacing. The
// rest is the text as UTF-16 units. Every output is checked: finite
// vertices, indices inside the vertex range, one cursor per character.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/FontDataBuilder.h"

namespace
{
Font* g_Static = nullptr;
Font* g_Dynamic = nullptr;
// Held here so that the leak check sees the texture the font names by ID.
Texture2D* g_Texture = nullptr;

Font* MakeFont()
{
    auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return font;
}

void Start()
{
    StartRuntimeForFuzzing();
    InstallTextureModule();
    InstallRendererModule();
    InstallTextModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    InitializeFontEngine();
    Font::SetTextureKeepsCpuCopy(true);

    g_Static = MakeFont();
    std::vector<CharacterInfo> rects;
    for (int code = 32; code < 300; ++code)
    {
        CharacterInfo info;
        info.index = code;
        info.width = float(code % 13);
        info.vert = Rectf(float(code % 3) - 1.0f, -float(code % 5), float(code % 11), -float(code % 17));
        info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
        info.flipped = code % 7 == 0;
        rects.push_back(info);
    }
    g_Static->SetCharacterRects(rects);
    g_Static->SetFontSize(12);
    g_Static->SetLineSpacing(14.0f);
    g_Static->SetAscent(11.0f);
    g_Static->SetKerningValues({KerningEntry{'A', 'V', -2.0f}, KerningEntry{'T', 'o', -1.5f}});
    g_Static->AwakeFromLoad(kDidLoadFromDisk);

    std::vector<char> bytes;
    if (ReadFontFile(kBuiltinFontSourcePath, bytes))
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        g_Texture = texture;
        g_Dynamic = MakeFont();
        g_Dynamic->SetConvertCase(Font::kDynamicConvertCase);
        g_Dynamic->SetFontNames({"Arial"});
        g_Dynamic->SetFontSize(16);
        g_Dynamic->SetLineSpacing(19.0f);
        g_Dynamic->SetAscent(15.0f);
        g_Dynamic->SetFontData(bytes);
        g_Dynamic->SetTexture(PPtr<Texture>(texture));
        g_Dynamic->AwakeFromLoad(kDidLoadFromDisk);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    std::u16string text;
    for (size_t i = 5; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    // Keep inputs short enough that each one stays quick.
    if (text.size() > 2000)
        text.resize(2000);

    std::vector<FormatChange> changes;
    ParseFormatChanges(text.data(), int(text.size()), changes);
    for (const FormatChange& change : changes)
        if (change.start < 0 || change.start >= int(text.size()) || change.length < 0 || change.start + change.length > int(text.size()) + 1)
            std::abort();

    TextLayoutSettings settings;
    settings.font = (flags & 1) != 0 && g_Dynamic != nullptr ? g_Dynamic : g_Static;
    settings.pixelCorrect = (flags & 2) != 0;
    settings.richText = (flags & 4) != 0;
    settings.allowVerticalOverflow = (flags & 8) != 0;
    settings.alignment = (flags >> 4) & 3;
    settings.maxWidth = float(data[1]) * 2.0f - 40.0f;
    settings.maxHeight = data[2] == 255 ? 3.402823466e+38f : float(data[2]) * 4.0f;
    settings.tabSize = int(data[3] % 9) - 1;
    settings.lineSpacing = float(int(data[4]) - 64) / 32.0f;
    if (settings.font == g_Dynamic)
        Font::SetFrameStamp(Font::GetFrameStamp() + 1);

    TextArray<TextVertex> vertices(text.size() * 4 + 4);
    TextLayout layout(text.data(), int(text.size()), settings, vertices);
    layout.Prepare();
    layout.Layout();
    const int count = layout.GetCharacterCount();
    if (layout.GetCursorPositions().size() != size_t(count) + 1)
        std::abort();
    for (int i = 0; i < layout.GetVertexCount(); ++i)
        if (!std::isfinite(vertices[size_t(i)].position.x) || !std::isfinite(vertices[size_t(i)].position.y))
            std::abort();
    for (int material = 0; material < kTextMaterialCount; ++material)
        for (uint16_t index : layout.GetIndices(material))
            if (index >= layout.GetVertexCount())
                std::abort();
    const Rectf bounds = layout.GetBounds();
    if (!std::isfinite(bounds.width) || !std::isfinite(bounds.height))
        std::abort();
    return 0;
}
