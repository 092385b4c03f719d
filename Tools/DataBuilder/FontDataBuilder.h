#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class DataFolderBuilder;
class Font;

// The file the built-in font's bytes come from (Debian's DejaVu Sans).
constexpr const char* kBuiltinFontSourcePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a whole file; false when it cannot be read or is empty.
inline bool ReadFontFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

// The local identifiers of the built-in font's material, shader and glyph
// texture in the default resources, as the built-in resource table lists
// them.
constexpr int kBuiltinFontMaterialLocalID = 10100;
constexpr int kBuiltinFontObjectLocalID = 10102;
constexpr int kBuiltinFontShaderLocalID = 10101;
constexpr int kBuiltinFontTextureLocalID = 10103;
// "Font.mat": the font shader over the built-in font's glyph texture.
constexpr int kBuiltinFontMatLocalID = 10104;

// The text of the font shader: the vertex colour with the glyph texture's
// coverage as alpha, blended over what is behind.
const std::string& GetFontShaderText();

// The built-in dynamic font "Arial.ttf" in the default resources: DejaVu
// Sans's bytes at 16 pixels, searched under the name "Arial", with its
// metrics from the face, an empty Alpha8 glyph texture, and its material and
// "Font.mat" with the font shader when the shader and material classes are
// there. Null without the font class or the font file.
Font* AddBuiltinFontData(DataFolderBuilder& builder);

// The GUI texture shader "Internal-GUITexture.shader" in the default
// resources: the texture times twice the vertex colour (a tint of 0.5 shows
// the texture as it is), blended by alpha.
constexpr int kGUITextureShaderLocalID = 9002;
const std::string& GetGUITextureShaderText();
void AddGUITextureShaderData(DataFolderBuilder& builder);
