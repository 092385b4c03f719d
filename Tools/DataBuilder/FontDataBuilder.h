#pragma once
#include <string>
#include <vector>

class DataFolderBuilder;
class Font;

// The file the built-in font's bytes come from (Debian's DejaVu Sans).
constexpr const char* kBuiltinFontSourcePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a whole file; false when it cannot be read.
bool ReadFontFile(const std::string& path, std::vector<char>& bytes);

// The built-in dynamic font "Arial.ttf" in the default resources: DejaVu
// Sans's bytes at 16 pixels, searched under the name "Arial". Null without
// the font class or the font file.
Font* AddBuiltinFontData(DataFolderBuilder& builder);
