#pragma once
#include <string>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// OpenGL ES has no fixed-function fog: the GLES devices insert it into the
// vertex and fragment GLSL of a program for each fog mode. The per-vertex
// form passes a premultiplied colour and a factor as two vec4 varyings; the
// fragment-mix form passes one float and mixes in the fragment shader.

// True when a vertex text's varyings ("varying " declarations) leave room for
// two more within the device's varying limit.
bool HasRoomForFogVaryings(const std::string& vertexText, int maxVaryingVectors);
bool HasRoomForFogVaryings(const std::string& vertexText);

// Patches both texts for a fog mode (1 linear, 2 exp, 3 exp2; other modes get
// the declarations and the fragment code only). On success both texts are
// replaced; on failure (no gl_Position statement, no fragment output, no main
// with its braces) false is returned and both texts are left as they were.
bool PatchShaderFogGLES(std::string& vertexText, std::string& fragmentText, GfxFogMode fogMode, bool perVertex);

// The number of a "#version" line at the start of the text, else 0.
int GetGLSLVersion(const std::string& text, size_t start);
// The first character after leading white space and leading "#" lines.
size_t FindDeclarationInsertPoint(const std::string& text, size_t start);
// Moves position to just after the next ";" and past the line breaks after
// it; true while the position is still inside the text.
bool FindStatementEnd(const std::string& text, size_t& position);
// Replaces every occurrence from start on, continuing after each replacement.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement, size_t start);
// The name ends with "[0]" (names of 4 or more characters) or the array size
// is above 1.
bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& outEndsWithIndexZero);
