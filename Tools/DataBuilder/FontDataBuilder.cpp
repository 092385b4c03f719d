#include "Tools/DataBuilder/FontDataBuilder.h"

#include <fstream>
#include <iterator>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
constexpr int kBuiltinFontLocalIdentifier = 10102;
constexpr int kBuiltinFontSize = 16;
}

bool ReadFontFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

Font* AddBuiltinFontData(DataFolderBuilder& builder)
{
    std::vector<char> bytes;
    if (!ReadFontFile(kBuiltinFontSourcePath, bytes))
    {
        ErrorString(std::string("The built-in font cannot be read from ") + kBuiltinFontSourcePath);
        return nullptr;
    }
    auto* font = dynamic_cast<Font*>(builder.CreateObjectAt(kDefaultResourcesFileName, Font::kClassID, kBuiltinFontLocalIdentifier));
    if (font == nullptr)
        return nullptr;
    font->Reset();
    font->SetName("Arial.ttf");
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontNames({"Arial"});
    font->SetFontSize(kBuiltinFontSize);
    float ascent = 0.0f;
    if (InitializeFontEngine())
    {
        FontFaceHandle face = OpenFontFaceFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
        ascent = GetFontFaceAscent(face, kBuiltinFontSize);
        CloseFontFace(face);
    }
    font->SetAscent(ascent);
    font->SetFontData(bytes);
    return font;
}
