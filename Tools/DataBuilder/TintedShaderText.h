#pragma once
#include <string>

// The built-in one-pass shaders that draw "_MainTex" tinted by the vertex
// colour: one vertex and one fragment program, written out in the "gles" and
// "gles3" dialects. A shader gives only what sets it apart.
struct TintedShaderParts
{
    // From the leading comment to the pass's state lines, up to its programs.
    const char* head;
    // The vertex program's uniforms after the model-view-projection matrix,
    // one line each.
    const char* vertexUniforms;
    // Whether the programs carry the GUI clip texture and its coordinates.
    bool guiClip;
    // The vertex program's statements before the position is written.
    const char* vertexBody;
    // The fragment program's statements; "TEXTURE(" and "FRAG_COLOR" stand for
    // the dialect's texture lookup and colour output.
    const char* fragmentBody;
};

std::string BuildTintedShaderText(const TintedShaderParts& parts);
