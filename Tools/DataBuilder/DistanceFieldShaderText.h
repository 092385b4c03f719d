#pragma once
#include <string>

// The distance-field text shader "Glyphwell/Distance Field": the face, an
// outline and, behind keywords, an underlay ("UNDERLAY_ON") and a glow
// ("GLOW_ON"), one ES 2.0 and one ES 3.0 program per keyword set. The
// atlas's alpha holds 0.5 - d / (2 * _GradientScale), d the distance in
// texels (positive outside); the second texture coordinate's y is the
// glyph's scale (mesh units per atlas texel), from which the vertex stage
// finds the screen pixels per texel that set the edge's width (one texel
// when the scale is 0).
constexpr const char* kDistanceFieldShaderName = "Glyphwell/Distance Field";
const std::string& GetDistanceFieldShaderText();

// The GLSL of one keyword set (both stages, selected by VERTEX and
// FRAGMENT), as the shader text above holds it after its "!!GLES" or
// "!!GLES3#version 300 es" line.
std::string GetDistanceFieldProgramText(bool es3, bool underlay, bool glow);
